// Feishu (飞书) and Lark: https://open.feishu.cn/open-apis/bot/v2/hook/ID (open.larksuite.com for
// Lark). A text in a request of 20 KB; mentions everyone only (its members are known by Feishu's
// own ids); a robot made with signing (签名校验) takes timestamp and sign in the JSON; code 0 on
// success (StatusCode in older replies), 9499 for too many requests; the hook's id is secret.

#include <string>

#include "cli/Digest.h"
#include "cli/MessageParts.h"

namespace tovrenic {
namespace {

// The request is at most 20 KB: the text as a JSON string, within the envelope (timestamp,
// signature, message type) and some room to spare.
constexpr std::size_t kRequestLimit = 20 * 1000;
constexpr std::size_t kEnvelope = 200;

PostRequest Text(const MessageInput& input) {
  std::string text(input.content);
  if (input.mention != nullptr && input.mention->everyone) {
    text = "<at user_id=\"all\">所有人</at> " + text;
  }
  return JsonRequest(input.url,
                     Json{{"msg_type", "text"}, {"content", Json{{"text", std::move(text)}}}});
}

// Base64 of HMAC-SHA256 keyed with "timestamp\nsecret" over nothing; timestamp (seconds) and
// sign lead the JSON object's members, in place of any of that name.
void Sign(PostRequest& request, std::string_view secret, std::int64_t milliseconds) {
  Json json = Json::parse(request.body, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return;
  const std::string stamp = std::to_string(milliseconds / 1000);
  Json signed_{{"timestamp", stamp},
               {"sign", Base64(HmacSha256(stamp + "\n" + std::string(secret), ""))}};
  for (auto& [name, value] : json.items()) {
    if (name != "timestamp" && name != "sign") signed_[name] = std::move(value);
  }
  request.body = JsonText(signed_);
}

constexpr UrlPattern kUrls[] = {{"open.feishu.cn", "/open-apis/bot/"},
                                {"open.larksuite.com", "/open-apis/bot/"}};

constexpr Shape kShapes[] = {
    {"feishu", "its text message", false, kRequestLimit - kEnvelope, Measure::JsonBytes,
     Mentions::Everyone, Text},
};

// .../open-apis/bot/v2/hook/ID: what follows "hook".
bool SecretSegment(std::size_t index, std::string_view) {
  return index >= 4;
}

}  // namespace

extern const Platform kFeishu{
    .name = "Feishu",
    .urlExample = "https://open.feishu.cn/open-apis/bot/v2/hook/…",
    .urls = kUrls,
    .shapes = kShapes,
    .sign = Sign,
    .reply = {ReplyKind::Code, {"code", "StatusCode"}, "code", true, 9499},
    .secretSegment = SecretSegment,
};

}  // namespace tovrenic
