// WeCom (企业微信): https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=KEY. Text of 2048 bytes,
// markdown of 4096, a picture of 2 MB as base64 with its MD5; mentions in the text message;
// errcode 0 on success, 45009 for too many requests; the key is the query's.

#include "cli/Digest.h"
#include "cli/MessageParts.h"

namespace tovrenic {
namespace {

PostRequest Text(const MessageInput& input) {
  Json text{{"content", input.content}};
  if (input.mention != nullptr && input.mention->everyone) text["mentioned_list"] = {"@all"};
  if (input.mention != nullptr && !input.mention->mobiles.empty()) {
    text["mentioned_mobile_list"] = input.mention->mobiles;
  }
  return JsonRequest(input.url, Json{{"msgtype", "text"}, {"text", std::move(text)}});
}

PostRequest Markdown(const MessageInput& input) {
  return JsonRequest(input.url,
                     Json{{"msgtype", "markdown"}, {"markdown", Json{{"content", input.content}}}});
}

PostRequest Picture(const MessageInput& input) {
  return JsonRequest(
      input.url,
      Json{{"msgtype", "image"},
           {"image", Json{{"base64", Base64(input.content)}, {"md5", Hex(Md5(input.content))}}}});
}

constexpr UrlPattern kUrls[] = {{"qyapi.weixin.qq.com", "/cgi-bin/webhook/send"}};

constexpr Shape kShapes[] = {
    {"wecom", "its text message", false, 2048, Measure::Utf8Bytes, Mentions::EveryoneAndMobiles,
     Text},
    {"wecom-markdown", "its markdown message", false, 4096, Measure::Utf8Bytes, Mentions::None,
     Markdown},
    {"wecom-image", "the preview as its picture message", true, std::size_t{2} << 20,
     Measure::Utf8Bytes, Mentions::None, Picture},
};

}  // namespace

extern const Platform kWeCom{
    .name = "WeCom",
    .urlExample = "https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=…",
    .urls = kUrls,
    .shapes = kShapes,
    .sign = nullptr,
    .reply = {ReplyKind::Code, {"errcode"}, "errcode", true, 45009},
};

}  // namespace tovrenic
