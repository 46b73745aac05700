#pragma once

// A URL taken apart as it is written, for deciding whose it is, whether it may travel in clear
// and which of its pieces may be shown. Portable and without a client library: the request
// routines keep their HTTP clients' own parsers for what goes on the wire.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrenic {

struct UrlParts {
  std::string scheme;                   // lower case
  std::string userInfo;                 // as written, without its "@"; empty when none
  std::string host;                     // lower case; an IPv6 literal keeps its brackets
  std::string port;                     // as written; empty when none
  std::string path;                     // as written, from its "/"; may be empty
  std::optional<std::string> query;     // without its "?"
  std::optional<std::string> fragment;  // without its "#"

  // The path's segments between its slashes, empty ones left out.
  std::vector<std::string_view> Segments() const;
  // The value of the query parameter of that name, percent-decoded.
  std::optional<std::string> QueryValue(std::string_view name) const;
};

// "scheme://authority/path?query#fragment". Nothing when there is no scheme or no host, or when a
// client could read the authority in more than one way: more than one "@", a backslash, a blank,
// a control character or a byte outside ASCII anywhere in the URL, a port that is not digits.
std::optional<UrlParts> SplitUrl(std::string_view url);

// A host that names this machine as written: "localhost", 127.0.0.0/8 in dotted decimal, "[::1]".
bool IsLoopbackHost(std::string_view host);

// %XX sequences as their bytes (and, with plusAsSpace, "+" as a blank).
std::string PercentDecoded(std::string_view text, bool plusAsSpace = true);

}  // namespace tovrenic
