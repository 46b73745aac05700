// Telegram: https://api.telegram.org/botTOKEN/sendMessage?chat_id=CHAT. A text of 4096
// characters, or the preview through sendPhoto (10 MB at most); no mentions; "ok": true on
// success, 429 with parameters.retry_after for too many requests; the bot's token is secret.

#include <string>

#include "cli/MessageParts.h"

namespace tovrenic {
namespace {

constexpr std::string_view kSendMessage = "/sendMessage";

PostRequest Text(const MessageInput& input) {
  Json json = Json::object();
  if (std::optional<std::string> chat = input.parts.QueryValue("chat_id")) json["chat_id"] = *chat;
  json["text"] = input.content;
  return JsonRequest(input.url, json);
}

// The same bot and chat through sendPhoto.
PostRequest Picture(const MessageInput& input) {
  std::string url(input.url);
  const std::size_t at = url.find(kSendMessage);
  if (at != std::string::npos) url.replace(at, kSendMessage.size(), "/sendPhoto");
  const std::string chat = input.parts.QueryValue("chat_id").value_or("");
  return MultipartRequest(
      std::move(url), {{"chat_id", chat}, {"photo", input.content, "briefing.png", "image/png"}});
}

constexpr UrlPattern kUrls[] = {{"api.telegram.org", "/bot", kSendMessage}};

constexpr Shape kShapes[] = {
    {"telegram", "its text message", false, 4096, Measure::Utf16Units, Mentions::None, Text},
    {"telegram-image", "the preview through sendPhoto", true, 10u * 1000 * 1000, Measure::Utf8Bytes,
     Mentions::None, Picture},
};

// /botTOKEN/sendMessage: the token's segment.
bool SecretSegment(std::size_t index, std::string_view segment) {
  return index == 0 && segment.starts_with("bot");
}

}  // namespace

extern const Platform kTelegram{
    .name = "Telegram",
    .urlExample = "https://api.telegram.org/bot…/sendMessage?chat_id=…",
    .urls = kUrls,
    .shapes = kShapes,
    .sign = nullptr,
    .reply = {ReplyKind::OkTrue, {}, {}, false, std::nullopt},
    .secretSegment = SecretSegment,
};

}  // namespace tovrenic
