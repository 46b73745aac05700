// DingTalk (钉钉): https://oapi.dingtalk.com/robot/send?access_token=TOKEN. Text and markdown of
// 20000 bytes; mentions in "at", each mobile number written into the text as DingTalk requires;
// a robot made with signing (加签) takes timestamp and sign in the query; errcode 0 on success,
// 130101 for too many requests.

#include <string>

#include "cli/Digest.h"
#include "cli/MessageParts.h"

namespace tovrenic {
namespace {

// The text with the numbers it mentions on a line of their own, and the "at" member.
std::string Mentioned(const MessageInput& input) {
  std::string text(input.content);
  if (input.mention == nullptr || input.mention->mobiles.empty()) return text;
  if (!text.empty() && !text.ends_with('\n')) text += '\n';
  return text + MobilesText(*input.mention);
}

void AddAt(Json& json, const MessageInput& input) {
  if (input.mention == nullptr || input.mention->empty()) return;
  Json at = Json::object();
  if (!input.mention->mobiles.empty()) at["atMobiles"] = input.mention->mobiles;
  at["isAtAll"] = input.mention->everyone;
  json["at"] = std::move(at);
}

PostRequest Text(const MessageInput& input) {
  Json json{{"msgtype", "text"}, {"text", Json{{"content", Mentioned(input)}}}};
  AddAt(json, input);
  return JsonRequest(input.url, json);
}

PostRequest Markdown(const MessageInput& input) {
  Json json{{"msgtype", "markdown"},
            {"markdown", Json{{"title", TitleOf(input.content)}, {"text", Mentioned(input)}}}};
  AddAt(json, input);
  return JsonRequest(input.url, json);
}

std::string PercentEncoded(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0x0F];
    }
  }
  return out;
}

// Base64 of HMAC-SHA256 keyed with the secret over "timestamp\nsecret", URL-encoded, in the query
// beside the timestamp (milliseconds).
void Sign(PostRequest& request, std::string_view secret, std::int64_t milliseconds) {
  const std::string stamp = std::to_string(milliseconds);
  const std::string signature =
      PercentEncoded(Base64(HmacSha256(secret, stamp + "\n" + std::string(secret))));
  request.url += request.url.find('?') == std::string::npos ? "?" : "&";
  request.url += "timestamp=" + stamp + "&sign=" + signature;
}

constexpr UrlPattern kUrls[] = {{"oapi.dingtalk.com", "/robot/send"}};

constexpr Shape kShapes[] = {
    {"dingtalk", "its text message", false, 20000, Measure::Utf8Bytes, Mentions::EveryoneAndMobiles,
     Text},
    {"dingtalk-markdown", "its markdown message, titled with the first line", false, 20000,
     Measure::Utf8Bytes, Mentions::EveryoneAndMobiles, Markdown},
};

}  // namespace

extern const Platform kDingTalk{
    .name = "DingTalk",
    .urlExample = "https://oapi.dingtalk.com/robot/send?access_token=…",
    .urls = kUrls,
    .shapes = kShapes,
    .sign = Sign,
    .reply = {ReplyKind::Code, {"errcode"}, "errcode", true, 130101},
};

}  // namespace tovrenic
