/*
 * Keeps the table of every platform, generic webhook last, and answers each lookup by walking it
 * in order, so the first platform and shape that match win: the platform of a parsed webhook URL
 * (the generic webhook when none matches), the shape a format name picks, the format names for
 * help, and whether a path segment is secret.
 */
#include "cli/Platforms.h"

#include <algorithm>

namespace tovrenic {

// One file each in cli/platforms/.
extern const Platform kWeCom;
extern const Platform kDingTalk;
extern const Platform kFeishu;
extern const Platform kSlack;
extern const Platform kDiscord;
extern const Platform kTelegram;
extern const Platform kNtfy;
extern const Platform kGenericWebhook;

namespace {

constexpr const Platform* kPlatforms[] = {
    &kWeCom, &kDingTalk, &kFeishu, &kSlack, &kDiscord, &kTelegram, &kNtfy, &kGenericWebhook,
};

bool Matches(const UrlPattern& pattern, const UrlParts& url) {
  // A pattern's pathEnd defaults to empty, which every path ends with, so then only the exact host
  // and the path's start are compared.
  return url.host == pattern.host && url.path.starts_with(pattern.pathStart) &&
         url.path.ends_with(pattern.pathEnd);
}

// A segment of 16 or more letters, digits and the marks tokens are written with ("-", "_", ".",
// "~", ":", ";", "=", "+", "%"), a digit among them: some webhooks carry their secret there.
bool LooksLikeToken(std::string_view segment) {
  // Example: sixteen letters with one digit among them pass; the same sixteen letters without a
  // digit, or with a space anywhere, do not.
  if (segment.size() < 16) return false;
  bool digit = false;
  for (const char c : segment) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum && std::string_view("-_.~:;=+%").find(c) == std::string_view::npos) return false;
    digit = digit || (c >= '0' && c <= '9');
  }
  return digit;
}

}  // namespace

const Shape* Platform::pictureShape() const {
  const auto found =
      std::find_if(shapes.begin(), shapes.end(), [](const Shape& shape) { return shape.picture; });
  return found == shapes.end() ? nullptr : &*found;
}

bool Platform::owns(const Shape& shape) const {
  // Compares addresses, so only a reference into this platform's own shapes array counts; an equal
  // copy held elsewhere does not.
  return &shape >= shapes.data() && &shape < shapes.data() + shapes.size();
}

std::span<const Platform* const> Platforms() {
  return kPlatforms;
}

const Platform& GenericWebhook() {
  return kGenericWebhook;
}

const Platform& PlatformOfUrl(const UrlParts& url) {
  for (const Platform* platform : kPlatforms) {
    for (const UrlPattern& pattern : platform->urls) {
      if (Matches(pattern, url)) return *platform;
    }
  }
  return kGenericWebhook;
}

std::optional<Format> FindFormat(std::string_view name) {
  for (const Platform* platform : kPlatforms) {
    for (const Shape& shape : platform->shapes) {
      // A format ending in ':' is a prefix that takes a file name: "template:a.txt" gives
      // templateFile "a.txt", while a bare "template:" matches neither this nor any exact format
      // and yields nothing.
      if (shape.format.ends_with(':')) {
        if (name.starts_with(shape.format) && name.size() > shape.format.size()) {
          return Format{platform, &shape, std::string(name.substr(shape.format.size()))};
        }
      } else if (shape.format == name) {
        return Format{platform, &shape, {}};
      }
    }
  }
  return std::nullopt;
}

std::string FormatNames() {
  std::string names;
  for (const Platform* platform : kPlatforms) {
    for (const Shape& shape : platform->shapes) {
      names.append(shape.format).append(shape.format.ends_with(':') ? "FILE, " : ", ");
    }
  }
  return names + "auto";
}

bool IsSecretSegment(const Platform& platform, std::size_t index, std::string_view segment) {
  // The token test applies even when the platform has its own test and that test says no.
  if (platform.secretSegment != nullptr && platform.secretSegment(index, segment)) return true;
  return LooksLikeToken(segment);
}

}  // namespace tovrenic
