#pragma once

// What may be shown of a post: the webhook URL without its secret pieces, and any text from
// outside (a reply's status, code and message) with every secret of the run hidden first, then its
// control characters escaped, then shortened. Standard error, the progress line, the dry run and
// the alert all show text through these.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Platform.h"

namespace tovrenic {

// The URL as it may be shown: scheme, host and port, the path with each secret segment as "…",
// and each query parameter as its name and "=…" (one without a "=" as "…"), e.g.
// https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=…, cut at 300 bytes. "(the URL)" for what
// is no URL. The platform decides which segments are secret; by default the URL's own.
std::string ShownUrl(std::string_view url, const Platform* platform = nullptr);

// Everything a run must never show.
class SecretList {
 public:
  // The pieces of the URL that ShownUrl hides, as written and percent-decoded.
  void AddUrl(std::string_view url, const Platform* platform = nullptr);
  // A signing secret, hidden whatever its length.
  void Add(std::string_view secret);

  // The text with each secret replaced by "…"; with pieces, each run of eight or more
  // characters of one too, as text from outside may quote a key cut short.
  std::string Hidden(std::string text, bool pieces = false) const;

 private:
  std::vector<std::string> secrets_;  // the longer first, so that each is hidden whole
};

// Text from outside as it may be shown: the secrets and their pieces hidden, then each control
// character and each byte that is not UTF-8 escaped ("\x1b", "\n", "\xff"), then cut at a
// character to at most limit bytes, "…" marking the cut.
std::string Shown(std::string_view text, const SecretList& secrets, std::size_t limit);

// The same for a line of the command's own, whose pieces from outside were shown already: whole
// secrets hidden (a piece of a topic may be a word of the line), control characters escaped, cut.
std::string ShownLine(std::string_view text, const SecretList& secrets, std::size_t limit);

// The same for the bytes the command prints whole (the dry run's messages): secrets hidden, control
// characters but line ends and tabs escaped, nothing cut.
std::string ShownWhole(std::string_view text, const SecretList& secrets);

}  // namespace tovrenic
