/*
 * Turns webhook URLs and text from outside into what may be printed. ViewOf splits a URL into a
 * shown form and its secret pieces: ShownUrl prints the shown form, and SecretList::AddUrl records
 * the pieces both raw and percent-decoded. Hidden replaces each recorded secret, longest first,
 * with an ellipsis, and on request any run of kShownPiece characters of one. Escaped then renders
 * control characters and invalid UTF-8 as escapes and cuts at a character boundary within a byte
 * limit. Shown, ShownLine and ShownWhole differ only in hiding pieces, keeping line ends and
 * cutting.
 */
#include "cli/Shown.h"

#include <algorithm>
#include <optional>

#include "cli/Platforms.h"

namespace tovrenic {
namespace {

// Every length calculation uses kEllipsis.size(), never one, since the ellipsis is a multibyte
// character.
constexpr std::string_view kEllipsis = "…";

// A URL of hundreds of parameters still leaves room in a line for why its post failed.
constexpr std::size_t kLongestShownUrl = 300;

// No run of this many characters of a secret is ever shown.
constexpr std::size_t kShownPiece = 8;

// Pieces this short are no secret and could stand in a text by chance.
constexpr std::size_t kShortestUrlSecret = 6;

// The URL's pieces that may be shown, and those that may not.
struct UrlView {
  std::string shown;
  std::vector<std::string> secrets;
};

// Text that does not split as a URL is treated as one whole secret. User info is split at its
// first colon into a user and a password, both secret.
UrlView ViewOf(std::string_view url, const Platform* platform) {
  UrlView view;
  const std::optional<UrlParts> parts = SplitUrl(url);
  if (!parts) {
    view.shown = "(the URL)";
    view.secrets.emplace_back(url);
    return view;
  }
  if (platform == nullptr) platform = &PlatformOfUrl(*parts);
  if (!parts->userInfo.empty()) {
    const std::size_t colon = parts->userInfo.find(':');
    view.secrets.push_back(parts->userInfo.substr(0, colon));
    if (colon != std::string::npos) view.secrets.push_back(parts->userInfo.substr(colon + 1));
  }
  view.shown = parts->scheme + "://" + parts->host + (parts->port.empty() ? "" : ":" + parts->port);
  std::size_t index = 0;
  const std::string_view path = parts->path;
  for (std::size_t start = 0; start < path.size();) {
    // Each segment runs from just after a '/' to the next one. For "/cgi-bin/webhook/abc" the
    // indices are 0, 1 and 2; an empty segment from "//" is copied and does not advance index,
    // because && stops before index++.
    const std::size_t end = std::min(path.find('/', start + 1), path.size());
    const std::string_view segment = path.substr(start + 1, end - start - 1);  // without its "/"
    if (!segment.empty() && IsSecretSegment(*platform, index++, segment)) {
      view.shown += "/…";
      view.secrets.emplace_back(segment);
    } else {
      view.shown.append(path.substr(start, end - start));
    }
    start = end;
  }
  if (parts->query) {
    char separator = '?';
    const std::string_view query = *parts->query;
    // The <= lets the last parameter after the final '&' be read, and end + 1 past the size ends
    // the loop. For "key=abc&x" the shown form is "?key=…&…" and the secrets are "abc" and "x";
    // empty parameters from "&&" are skipped without using up the '?'.
    for (std::size_t start = 0; start <= query.size();) {
      const std::size_t end = std::min(query.find('&', start), query.size());
      const std::string_view parameter = query.substr(start, end - start);
      if (!parameter.empty()) {
        const std::size_t equals = parameter.find('=');
        view.shown += separator;
        view.shown += equals == std::string_view::npos
                          ? std::string(kEllipsis)
                          : std::string(parameter.substr(0, equals)) + "=…";
        view.secrets.emplace_back(equals == std::string_view::npos ? parameter
                                                                   : parameter.substr(equals + 1));
        separator = '&';
      }
      start = end + 1;
    }
  }
  // The fragment is never shown and counts as a secret.
  if (parts->fragment) view.secrets.push_back(*parts->fragment);
  return view;
}

// Gives the byte length of the UTF-8 sequence at at, or 0 for a continuation lead byte, C0/C1 or
// F5 and above, a sequence cut off by the end, or a byte after the lead that is not a
// continuation.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead < 0x80                   ? 1
                       : lead >= 0xC2 && lead < 0xE0 ? 2
                       : lead >= 0xE0 && lead < 0xF0 ? 3
                       : lead >= 0xF0 && lead < 0xF5 ? 4
                                                     : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

std::string Hex(unsigned value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // Example: 0x1b gives "\x1b", two lowercase digits after \x.
  return std::string("\\x") + kDigits[(value >> 4) & 0xF] + kDigits[value & 0xF];
}

// The character at the front of text as it may be shown, and how many bytes it took.
std::pair<std::string, std::size_t> ShownCharacter(std::string_view text, bool keepLines) {
  const auto byte = static_cast<unsigned char>(text.front());
  const std::size_t length = CharacterLength(text, 0);
  // An invalid byte uses up only itself, so decoding picks up again at the next byte.
  if (length == 0) return {Hex(byte), 1};
  if (length == 1) {
    if (byte >= 0x20 && byte != 0x7F) return {std::string(1, text.front()), 1};
    if (keepLines && (byte == '\n' || byte == '\t' || byte == '\r')) {
      return {std::string(1, text.front()), 1};
    }
    switch (byte) {
      case '\n':
        return {"\\n", 1};
      case '\r':
        return {"\\r", 1};
      case '\t':
        return {"\\t", 1};
      default:
        return {Hex(byte), 1};
    }
  }
  // The C1 controls, U+0080 to U+009F, which terminals obey as well.
  if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0) {
    return {"\\u00" + Hex(static_cast<unsigned char>(text[1])).substr(2), 2};
  }
  return {std::string(text.substr(0, length)), length};
}

}  // namespace

std::string ShownUrl(std::string_view url, const Platform* platform) {
  // The shown form already lacks the secrets, so an empty list is enough; the form is only escaped
  // and cut at kLongestShownUrl.
  return Shown(ViewOf(url, platform).shown, SecretList(), kLongestShownUrl);
}

void SecretList::AddUrl(std::string_view url, const Platform* platform) {
  for (const std::string& secret : ViewOf(url, platform).secrets) {
    // Forms shorter than kShortestUrlSecret are not added, so a short value such as "1" is not
    // hidden everywhere; Add ignores a decoded form equal to the raw one.
    for (const std::string& form : {secret, PercentDecoded(secret)}) {
      if (form.size() >= kShortestUrlSecret) Add(form);
    }
  }
}

void SecretList::Add(std::string_view secret) {
  if (secret.empty() || std::find(secrets_.begin(), secrets_.end(), secret) != secrets_.end()) {
    return;
  }
  // The new secret goes before the first shorter one, keeping the list longest first and equal
  // lengths in insertion order, so that a secret that contains another is replaced whole before
  // the shorter one can split it.
  const auto at = std::find_if(secrets_.begin(), secrets_.end(), [&](const std::string& other) {
    return other.size() < secret.size();
  });
  secrets_.emplace(at, secret);
}

std::string SecretList::Hidden(std::string text, bool pieces) const {
  for (const std::string& secret : secrets_) {
    for (std::size_t at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + kEllipsis.size())) {
      text.replace(at, secret.size(), kEllipsis);
    }
    // A piece of a longer secret (a key cut short, or with a character changed) is hidden as well:
    // every run of kShownPiece or more characters that the secret holds.
    if (!pieces || secret.size() < kShownPiece) continue;
    // A window of kShownPiece bytes slides over the secret, and each match in the text grows left
    // and right while the text keeps following the secret. Secret "ABCDEFGHIJ" in "xCDEFGHIJy":
    // the window at 2 matches at 1, 'x' stops the left side and the secret's end stops the right,
    // so "CDEFGHIJ" becomes "…".
    for (std::size_t from = 0; from + kShownPiece <= secret.size(); ++from) {
      const std::string_view piece = std::string_view(secret).substr(from, kShownPiece);
      for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at)) {
        std::size_t start = at;
        std::size_t first = from;
        while (start > 0 && first > 0 && text[start - 1] == secret[first - 1]) {
          --start;
          --first;
        }
        std::size_t end = at + kShownPiece;
        std::size_t last = from + kShownPiece;
        while (end < text.size() && last < secret.size() && text[end] == secret[last]) {
          ++end;
          ++last;
        }
        text.replace(start, end - start, kEllipsis);
        // The scan resumes just past the ellipsis, in the text as it now is after shrinking.
        at = start + kEllipsis.size();
      }
    }
  }
  return text;
}

namespace {

// Characters are escaped and their bytes counted until the total passes limit plus the ellipsis,
// which is enough to know a cut is needed. For limit 10 and "abcdefghijklmno", seven letters fit
// beside the three-byte ellipsis, giving "abcdefg…", ten bytes; an escape is never split.
std::string Escaped(const std::string& hidden, std::size_t limit) {
  std::vector<std::string> characters;
  std::size_t size = 0;
  for (std::string_view rest = hidden; !rest.empty();) {
    auto [character, length] = ShownCharacter(rest, false);
    size += character.size();
    characters.push_back(std::move(character));
    rest.remove_prefix(length);
    if (size > limit + kEllipsis.size()) break;  // enough to know it is cut
  }
  std::string shown;
  if (size <= limit) {
    for (const std::string& character : characters) shown += character;
    return shown;
  }
  for (const std::string& character : characters) {
    if (shown.size() + character.size() + kEllipsis.size() > limit) break;
    shown += character;
  }
  return shown.append(kEllipsis);
}

}  // namespace

std::string Shown(std::string_view text, const SecretList& secrets, std::size_t limit) {
  // Pieces are hidden too, since text from outside may quote a key cut short.
  return Escaped(secrets.Hidden(std::string(text), true), limit);
}

std::string ShownLine(std::string_view text, const SecretList& secrets, std::size_t limit) {
  return Escaped(secrets.Hidden(std::string(text)), limit);
}

std::string ShownWhole(std::string_view text, const SecretList& secrets) {
  // Only whole secrets are hidden; line ends and tabs are kept, and nothing is cut.
  const std::string hidden = secrets.Hidden(std::string(text));
  std::string shown;
  shown.reserve(hidden.size());
  for (std::string_view rest = hidden; !rest.empty();) {
    const auto [character, length] = ShownCharacter(rest, true);
    shown += character;
    rest.remove_prefix(length);
  }
  return shown;
}

}  // namespace tovrenic
