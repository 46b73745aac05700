/*
 * Splits URLs into scheme, user info, host, port, path, query and fragment, and answers questions
 * about those parts. SplitUrl rejects the whole URL unless every byte is printable ASCII other
 * than a backslash and a run of scheme characters comes before "://". It then cuts the authority
 * into user info, host and port, and cuts the remainder into fragment, query and path, in that
 * order. Segments and QueryValue work on the strings SplitUrl stored, and QueryValue decodes names
 * and values through PercentDecoded. IsLoopbackHost compares hosts in the lower case SplitUrl
 * produces.
 */
#include "web/UrlParts.h"

#include <algorithm>

namespace tovrenic {
namespace {

// Lowers ASCII letters only; any other byte passes through unchanged.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsSchemeCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '+' || c == '-' ||
         c == '.';
}

// Returns -1 for a non-hex character, which PercentDecoded tests before using any value.
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A dotted-decimal octet: 1 to 3 digits, at most 255.
bool IsOctet(std::string_view text) {
  // The length check comes before the sum, so the value never exceeds 999; "256" and "0255" both
  // fail.
  if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), IsDigit)) {
    return false;
  }
  int value = 0;
  for (const char c : text) value = value * 10 + (c - '0');
  return value <= 255;
}

}  // namespace

// Views point into path, so they stay valid only while this object lives and path is unchanged.
// For example, "/a//b/" gives "a" and "b".
std::vector<std::string_view> UrlParts::Segments() const {
  std::vector<std::string_view> segments;
  const std::string_view rest = path;
  for (std::size_t start = 0; start < rest.size();) {
    const std::size_t end = std::min(rest.find('/', start), rest.size());
    if (end > start) segments.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  return segments;
}

std::optional<std::string> UrlParts::QueryValue(std::string_view name) const {
  if (!query) return std::nullopt;
  const std::string_view text = *query;
  // The `<=` visits an empty last parameter after a trailing "&", and visits an empty query once;
  // the loop ends when start reaches size + 1.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('&', start), text.size());
    const std::string_view parameter = text.substr(start, end - start);
    const std::size_t equals = parameter.find('=');
    // A parameter without "=" never matches, and the first match wins among duplicates.
    if (equals != std::string_view::npos && PercentDecoded(parameter.substr(0, equals)) == name) {
      return PercentDecoded(parameter.substr(equals + 1));
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<UrlParts> SplitUrl(std::string_view url) {
  // Rejects blanks, control bytes, DEL, bytes outside ASCII and backslashes.
  const bool plain = std::all_of(url.begin(), url.end(), [](char c) {
    return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F &&
           c != '\\';
  });
  const std::size_t schemeEnd = url.find("://");
  if (!plain || schemeEnd == std::string_view::npos || schemeEnd == 0 ||
      !std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(schemeEnd),
                   IsSchemeCharacter)) {
    return std::nullopt;
  }
  UrlParts parts;
  parts.scheme = Lower(url.substr(0, schemeEnd));
  const std::size_t authorityAt = schemeEnd + 3;
  // The authority runs to the first "/", "?" or "#", or to the end of the URL.
  const std::size_t authorityEnd = std::min(url.find_first_of("/?#", authorityAt), url.size());
  std::string_view authority = url.substr(authorityAt, authorityEnd - authorityAt);
  if (std::count(authority.begin(), authority.end(), '@') > 1) return std::nullopt;
  if (const std::size_t at = authority.find('@'); at != std::string_view::npos) {
    parts.userInfo = std::string(authority.substr(0, at));
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  // A bracketed host keeps its brackets; after "]" only a ":port" or nothing may follow.
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    authority.remove_prefix(close + 1);
    if (!authority.empty() && !authority.starts_with(':')) return std::nullopt;
  } else {
    // With no colon, find returns npos and the whole authority becomes the host; removing it
    // leaves ":port" or nothing.
    host = authority.substr(0, authority.find(':'));
    authority.remove_prefix(host.size());
  }
  if (authority.starts_with(':')) {
    // "host:" leaves an empty port, which passes the digit test.
    parts.port = std::string(authority.substr(1));
    if (!std::all_of(parts.port.begin(), parts.port.end(), IsDigit)) return std::nullopt;
  }
  if (host.empty()) return std::nullopt;
  parts.host = Lower(host);

  std::string_view rest = url.substr(authorityEnd);
  // The fragment is cut first, so "/p#x?y" gives the fragment "x?y" and no query.
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    parts.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
    parts.query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  parts.path = std::string(rest);
  return parts;
}

bool IsLoopbackHost(std::string_view host) {
  // Compared exactly, so the host must already be lower case, as SplitUrl leaves it.
  if (host == "localhost" || host == "[::1]") return true;
  // 127.x.y.z, exactly four decimal octets.
  if (!host.starts_with("127.")) return false;
  int octets = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(host.find('.', start), host.size());
    if (!IsOctet(host.substr(start, end - start))) return false;
    ++octets;
    if (end == host.size()) return octets == 4;
    start = end + 1;
  }
}

std::string PercentDecoded(std::string_view text, bool plusAsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "%41" decodes to "A"; a "%" without two hex digits after it is kept as written.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += plusAsSpace && text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

}  // namespace tovrenic
