/*
 * Turns a webhook URL and a format into a Destination, checks it before anything is fetched, cuts
 * the briefing into parts its platform's text limit takes, and builds each message's request.
 * MakeDestination fixes the platform and the shape, and DestinationProblem checks them with the
 * secret and the mention. MessagesFor calls SplitForDestination and may add the picture, and
 * BuildPostRequest hands each message to its shape's build, then signs it. Every size is counted
 * character by character in the platform's own Measure, so a part never splits a UTF-8 character.
 */
#include "cli/Destination.h"

#include <algorithm>
#include <utility>

#include "cli/Platforms.h"

namespace tovrenic {
namespace {

// The lead byte gives the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three, else
// four. The result is capped at what is left, so a sequence cut short at the end of the text never
// reads past it.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min(length, text.size() - at);
}

// What one character (UTF-8, at most 4 bytes) counts for.
std::size_t Weight(std::string_view character, Measure measure) {
  // UTF-16 counts a 4-byte character as a surrogate pair (2) and any other character as 1.
  // JsonBytes falls through to count what the character takes inside a JSON string.
  switch (measure) {
    case Measure::Utf8Bytes:
      return character.size();
    case Measure::Utf16Units:
      return character.size() == 4 ? 2 : 1;
    case Measure::JsonBytes:
      break;
  }
  if (character.size() > 1) return character.size();
  const char c = character[0];
  if (c == '"' || c == '\\' || c == '\n' || c == '\r' || c == '\t' || c == '\b' || c == '\f') {
    return 2;
  }
  return static_cast<unsigned char>(c) < 0x20 ? 6 : 1;
}

std::size_t WeightOf(std::string_view text, Measure measure) {
  std::size_t weight = 0;
  // Steps by whole characters, so the sum matches what the split below adds character by
  // character.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = CharacterLength(text, at);
    weight += Weight(text.substr(at, length), measure);
    at += length;
  }
  return weight;
}

// Only a CR followed by LF is dropped: "a\r\nb" becomes "a\nb", while a lone CR stays.
std::string WithLfLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// The text message whose limit the parts keep: the shape when it is the platform's own, else the
// platform's text message (msgtype posted to a DingTalk robot keeps DingTalk's limit).
const Shape& LimitingShape(const Destination& destination) {
  // A shape from another platform's declarations (a generic format on a known robot's URL) falls
  // back to the platform's own text shape for its limit.
  return destination.platform->owns(*destination.shape) ? *destination.shape
                                                        : destination.platform->textShape();
}

// Room kept in the first part for what a mention adds to its text.
std::size_t MentionRoom(const Destination& destination) {
  // Nothing is kept without a mention or when the message takes none; otherwise 64 plus 16 per
  // mobile number, so two mobiles keep 96.
  if (destination.mention.empty() || destination.shape->mentions == Mentions::None) return 0;
  return 64 + 16 * destination.mention.mobiles.size();
}

// "DingTalk and Feishu": the platforms whose robots are signed.
std::string SignedPlatforms() {
  // The names are joined with ", " and " and " before the last: three give "A, B and C", one gives
  // itself, none gives "".
  std::vector<std::string_view> names;
  for (const Platform* platform : Platforms()) {
    if (platform->sign != nullptr) names.push_back(platform->name);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    text.append(i == 0 ? "" : i + 1 == names.size() ? " and " : ", ").append(names[i]);
  }
  return text;
}

// An exact match against any platform's URL pattern; plain http to such a host is refused outright
// below.
bool KnownHost(std::string_view host) {
  for (const Platform* platform : Platforms()) {
    for (const UrlPattern& pattern : platform->urls) {
      if (pattern.host == host) return true;
    }
  }
  return false;
}

// A message that takes no mentions only warns on the generic webhook, dropping the mention. On a
// known platform it is an error that names a format of that platform taking mentions, or says that
// none does. A message that mentions everyone refuses mobile numbers.
std::optional<std::string> MentionProblem(const Destination& destination, std::string& warning) {
  if (destination.mention.empty()) return std::nullopt;
  const Platform& platform = *destination.platform;
  const Shape& shape = *destination.shape;
  if (shape.mentions == Mentions::None) {
    if (&platform == &GenericWebhook()) {
      warning = "mention is left out: the command does not know whose robot " +
                ShownUrl(destination.url) + " is (name its platform with format)";
      return std::nullopt;
    }
    const auto mentioning =
        std::find_if(platform.shapes.begin(), platform.shapes.end(),
                     [](const Shape& s) { return s.mentions != Mentions::None; });
    if (mentioning == platform.shapes.end()) {
      return std::string(platform.name) + "'s robots take no mentions: leave mention out";
    }
    return "the " + std::string(shape.format) + " message takes no mentions; " +
           std::string(mentioning->format) + " does";
  }
  if (shape.mentions == Mentions::Everyone && !destination.mention.mobiles.empty()) {
    return std::string(platform.name) +
           "'s robots mention everyone alone (mention = all): they know the members by " +
           std::string(platform.name) + "'s own ids, not by mobile numbers";
  }
  return std::nullopt;
}

}  // namespace

Destination MakeDestination(std::string url, std::string_view format, std::string secret,
                            std::string templateText) {
  // A URL that SplitUrl rejects leaves empty parts, and its platform comes from those.
  Destination destination;
  destination.parts = SplitUrl(url).value_or(UrlParts());
  const Platform& ofUrl = PlatformOfUrl(destination.parts);
  const std::optional<Format> named = format == "auto" ? std::nullopt : FindFormat(format);
  if (!named) {
    destination.platform = &ofUrl;
    destination.shape = &ofUrl.textShape();
  } else {
    // A named generic format keeps the URL's platform for limits, signature and replies, while the
    // named shape is what gets built.
    destination.platform = named->platform == &GenericWebhook() ? &ofUrl : named->platform;
    destination.shape = named->shape;
  }
  destination.url = std::move(url);
  destination.secret = std::move(secret);
  destination.templateText = std::move(templateText);
  return destination;
}

std::optional<std::string> DestinationProblem(const Destination& destination,
                                              std::string& warning) {
  const std::string shown = ShownUrl(destination.url, destination.platform);
  // The checks run in order: secret without a signer, then the mention, then plain http. The first
  // error wins.
  if (!destination.secret.empty() && destination.platform->sign == nullptr) {
    return "a secret signs the posts to " + SignedPlatforms() + " robots, and the URL " + shown +
           " is neither's: name the platform with post-format (format in a section)";
  }
  if (std::optional<std::string> problem = MentionProblem(destination, warning)) return problem;
  const UrlParts& parts = destination.parts;
  // Plain http to a non-loopback host is an error for a known robot's host or a signed post.
  // Otherwise it is only a warning, and one the mention check already set is kept.
  if (parts.scheme == "http" && !IsLoopbackHost(parts.host)) {
    if (KnownHost(parts.host) || !destination.secret.empty()) {
      return "the URL " + shown + " is plain http: its " +
             (destination.secret.empty() ? "key" : "signature") +
             " would cross the network unencrypted; write https://";
    }
    if (warning.empty()) {
      warning = "the URL " + shown +
                " is plain http: the briefing and the URL cross the network unencrypted";
    }
  }
  return std::nullopt;
}

std::vector<std::string> SplitForDestination(const Destination& destination,
                                             const std::string& briefingUtf8) {
  const std::string text = WithLfLineEnds(briefingUtf8);
  const Shape& limiting = LimitingShape(destination);
  // A limit of 0 means the platform sets none, and the whole text is one part.
  if (limiting.limit == 0) return {text};
  const Measure measure = limiting.measure;
  const std::size_t room = MentionRoom(destination);
  // The mention's room comes off only when the limit is more than twice it: 2000 with room 96
  // gives 1904, while 150 with room 96 stays 150.
  const std::size_t limit = limiting.limit > 2 * room ? limiting.limit - room : limiting.limit;
  if (WeightOf(text, measure) <= limit) return {text};
  std::vector<std::string> parts;
  std::string part;
  std::size_t weight = 0;
  const auto flush = [&] {
    if (!part.empty()) parts.push_back(std::move(part));
    part.clear();
    weight = 0;
  };
  for (std::size_t start = 0; start < text.size();) {
    // End is one past the line's LF. When there is no LF, min turns npos into the last index, so
    // the final line runs to the end of the text.
    const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
    const std::string_view line = std::string_view(text).substr(start, end - start);
    const std::size_t lineWeight = WeightOf(line, measure);
    // The part is closed before a line that would overflow it, so lines that fit stay whole; flush
    // skips an empty part.
    if (weight + lineWeight > limit) flush();
    if (lineWeight <= limit) {
      part += line;
      weight += lineWeight;
    } else {
      // A line longer than a part: as many characters as fit, part after part.
      for (std::size_t at = 0; at < line.size();) {
        const std::size_t length = CharacterLength(line, at);
        const std::size_t characterWeight = Weight(line.substr(at, length), measure);
        // The same per-character weighing as WeightOf, so a part's running weight never exceeds
        // limit.
        if (weight + characterWeight > limit) flush();
        part += line.substr(at, length);
        weight += characterWeight;
        at += length;
      }
    }
    start = end;
  }
  // Sends off the last part; the parts joined give back the LF text exactly.
  flush();
  return parts;
}

std::vector<OutgoingMessage> MessagesFor(const Destination& destination,
                                         const std::string& briefingUtf8, const std::string* png) {
  std::vector<OutgoingMessage> messages;
  // A picture message is one message, the PNG or an empty string, marked first, with no note.
  if (destination.shape->picture) {
    messages.push_back({destination.shape, png != nullptr ? *png : std::string(), true, {}});
    return messages;
  }
  std::vector<std::string> parts = SplitForDestination(destination, briefingUtf8);
  for (std::size_t index = 0; index < parts.size(); ++index) {
    // Notes appear only when the text is split: the second of three is "part 2 of 3".
    std::string note = parts.size() == 1 ? ""
                                         : "part " + std::to_string(index + 1) + " of " +
                                               std::to_string(parts.size());
    messages.push_back({destination.shape, std::move(parts[index]), index == 0, std::move(note)});
  }
  // The picture goes after the text and is never first, so it carries no mention.
  if (destination.picture != nullptr && png != nullptr) {
    messages.push_back({destination.picture, *png, false, "the picture"});
  }
  return messages;
}

PostRequest BuildPostRequest(const Destination& destination, const OutgoingMessage& message,
                             std::int64_t signingTime) {
  // Only the first message carries the mention.
  const MessageInput input{
      message.content, destination.url, destination.parts, destination.templateText,
      message.first && !destination.mention.empty() ? &destination.mention : nullptr};
  PostRequest request = message.shape->build(input);
  // Signing needs both a secret and a platform signer. Each call signs with the time it is given,
  // so a retry builds afresh.
  if (!destination.secret.empty() && destination.platform->sign != nullptr) {
    destination.platform->sign(request, destination.secret, signingTime);
  }
  return request;
}

}  // namespace tovrenic
