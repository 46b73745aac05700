// Discord: https://discord.com/api/webhooks/ID/TOKEN. A text of 2000 characters, or the preview
// as a file attached to the message (8 MiB at most); no mentions; a 2xx status on success, 429
// with retry_after for too many requests; the webhook's id and token are secret.

#include "cli/MessageParts.h"

namespace tovrenic {
namespace {

PostRequest Text(const MessageInput& input) {
  return JsonRequest(input.url, Json{{"content", input.content}});
}

PostRequest Picture(const MessageInput& input) {
  return MultipartRequest(std::string(input.url),
                          {{"files[0]", input.content, "briefing.png", "image/png"}});
}

constexpr UrlPattern kUrls[] = {{"discord.com", "/api/webhooks/"},
                                {"discordapp.com", "/api/webhooks/"}};

constexpr Shape kShapes[] = {
    {"discord", "its text message", false, 2000, Measure::Utf16Units, Mentions::None, Text},
    {"discord-image", "the preview as a file of its message", true, std::size_t{8} << 20,
     Measure::Utf8Bytes, Mentions::None, Picture},
};

bool SecretSegment(std::size_t index, std::string_view) {
  return index >= 2;
}

}  // namespace

extern const Platform kDiscord{
    .name = "Discord",
    .urlExample = "https://discord.com/api/webhooks/…",
    .urls = kUrls,
    .shapes = kShapes,
    .sign = nullptr,
    .reply = {ReplyKind::Status, {}, {}, false, std::nullopt},
    .secretSegment = SecretSegment,
};

}  // namespace tovrenic
