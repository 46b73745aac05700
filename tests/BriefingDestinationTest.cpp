// Where the briefing is posted and in what form, without a network: the table of platforms, the
// platform a webhook URL belongs to, each format's message and mentions, the signatures against
// known values, the parts a long briefing is cut into, how each platform's reply is read (hostile
// replies too), what may be shown of a URL and of a reply, and what is refused before anything is
// fetched. Built for Linux and Windows, so that both systems' digests answer the same.
//
// A new platform adds its rows to the tables here: its URL, its messages, its replies, its URL's
// secret pieces.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cli/BoundedJson.h"
#include "cli/Destination.h"
#include "cli/Digest.h"
#include "cli/Platforms.h"
#include "cli/Shown.h"

namespace tovrenic {
namespace {

const std::string kPng = "\x89PNG\r\n\x1a\nPICTURE";

TEST(BriefingPlatforms, TheTableHoldsEachFormatOnceAndEachPlatformKnowsItsOwnUrl) {
  std::set<std::string_view> formats;
  for (const Platform* platform : Platforms()) {
    SCOPED_TRACE(platform->name);
    ASSERT_FALSE(platform->shapes.empty());
    EXPECT_FALSE(platform->textShape().picture);
    for (const Shape& shape : platform->shapes) {
      EXPECT_TRUE(formats.insert(shape.format).second) << shape.format;
      EXPECT_NE(shape.build, nullptr);
      EXPECT_FALSE(shape.help.empty());
      const std::optional<Format> found = FindFormat(
          shape.format.ends_with(':') ? std::string(shape.format) + "f.json" : shape.format);
      ASSERT_TRUE(found);
      EXPECT_EQ(found->platform, platform);
      EXPECT_EQ(found->shape, &shape);
    }
    if (platform->urls.empty()) continue;
    // The example the help shows, each "…" a token, is the platform's.
    std::string example(platform->urlExample);
    for (std::size_t at = example.find("…"); at != std::string::npos; at = example.find("…")) {
      example.replace(at, std::string_view("…").size(), "0a1b2c3d4e5f6a7b8c9d");
    }
    const std::optional<UrlParts> parts = SplitUrl(example);
    ASSERT_TRUE(parts) << example;
    EXPECT_EQ(&PlatformOfUrl(*parts), platform) << example;
  }
  EXPECT_FALSE(FindFormat("auto"));
  EXPECT_FALSE(FindFormat("template:"));
  EXPECT_FALSE(FindFormat("https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=abc"));
  EXPECT_EQ(FindFormat("template:t.json")->templateFile, "t.json");
}

TEST(BriefingDestination, TheUrlNamesThePlatformAndTheFormatOverridesIt) {
  const std::pair<const char*, std::string_view> urls[] = {
      {"https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=abc", "WeCom"},
      {"https://oapi.dingtalk.com/robot/send?access_token=abc", "DingTalk"},
      {"https://open.feishu.cn/open-apis/bot/v2/hook/0a1b2c3d", "Feishu"},
      {"https://open.larksuite.com/open-apis/bot/v2/hook/0a1b2c3d", "Feishu"},
      {"https://hooks.slack.com/services/T0/B0/XXXX", "Slack"},
      {"https://discord.com/api/webhooks/1/abc", "Discord"},
      {"https://api.telegram.org/bot123:AAH/sendMessage?chat_id=-100", "Telegram"},
      {"https://ntfy.sh/my-topic", "ntfy"},
      {"HTTPS://QYAPI.WEIXIN.QQ.COM:443/cgi-bin/webhook/send?key=abc", "WeCom"},
      // Look-alikes are not the platform.
      {"https://qyapi.weixin.qq.com.evil.example/cgi-bin/webhook/send", "the webhook"},
      {"https://qyapi.weixin.qq.com@evil.example/cgi-bin/webhook/send", "the webhook"},
      {"https://hook.example/robot/send?access_token=abc", "the webhook"},
      {"https://api.telegram.org/bot123:AAH/getUpdates", "the webhook"},
  };
  for (const auto& [url, platform] : urls) {
    SCOPED_TRACE(url);
    EXPECT_EQ(MakeDestination(url).platform->name, platform);
  }
  const std::string dingTalk = "https://oapi.dingtalk.com/robot/send?access_token=abc";
  EXPECT_EQ(MakeDestination(dingTalk).shape->format, "dingtalk");
  // msgtype keeps its body and the URL still says whose robot it is.
  EXPECT_EQ(MakeDestination(dingTalk, "msgtype").platform->name, "DingTalk");
  EXPECT_EQ(MakeDestination(dingTalk, "msgtype").shape->format, "msgtype");
  EXPECT_EQ(MakeDestination("https://127.0.0.1:8/x", "feishu").platform->name, "Feishu");
  EXPECT_EQ(MakeDestination("https://127.0.0.1:8/x").shape->format, "msgtype");
}

TEST(BriefingDestination, EachFormatIsItsPlatformsMessage) {
  const std::string text = "北京早报\n\"晴\" a\\b\ttab\x01 end\nlast";
  const std::string escaped = R"(北京早报\n\"晴\" a\\b\ttab\u0001 end\nlast)";
  const std::string json = "Content-Type: application/json; charset=utf-8";
  const std::string form =
      "Content-Type: multipart/form-data; boundary=tovrenic-form-boundary-7d3c1f";
  const auto part = [](const std::string& head, const std::string& value) {
    return "--tovrenic-form-boundary-7d3c1f\r\nContent-Disposition: form-data; " + head +
           "\r\n\r\n" + value + "\r\n";
  };
  const std::string photo = "name=\"photo\"; filename=\"briefing.png\"\r\nContent-Type: image/png";
  struct Case {
    const char* format;
    const char* url;
    std::string content;
    std::string requestUrl;
    std::string headers;
    std::string body;
    RequestMethod method = RequestMethod::kPost;
  };
  const Case cases[] = {
      {"msgtype", "https://h/x", text, "https://h/x", json,
       R"({"msgtype":"text","text":{"content":")" + escaped + R"("}})"},
      {"wecom", "https://h/x", text, "https://h/x", json,
       R"({"msgtype":"text","text":{"content":")" + escaped + R"("}})"},
      {"wecom-markdown", "https://h/x", text, "https://h/x", json,
       R"({"msgtype":"markdown","markdown":{"content":")" + escaped + R"("}})"},
      {"wecom-image", "https://h/x", "abc", "https://h/x", json,
       R"({"msgtype":"image","image":{"base64":"YWJj","md5":"900150983cd24fb0d6963f7d28e17f72"}})"},
      {"dingtalk", "https://h/x", text, "https://h/x", json,
       R"({"msgtype":"text","text":{"content":")" + escaped + R"("}})"},
      {"dingtalk-markdown", "https://h/x", text, "https://h/x", json,
       R"({"msgtype":"markdown","markdown":{"title":"北京早报","text":")" + escaped + R"("}})"},
      {"msg_type", "https://h/x", text, "https://h/x", json,
       R"({"msg_type":"text","content":{"text":")" + escaped + R"("}})"},
      {"feishu", "https://h/x", text, "https://h/x", json,
       R"({"msg_type":"text","content":{"text":")" + escaped + R"("}})"},
      {"slack", "https://h/x", text, "https://h/x", json, R"({"text":")" + escaped + R"("})"},
      {"discord", "https://h/x", text, "https://h/x", json, R"({"content":")" + escaped + R"("})"},
      {"discord-image", "https://h/api/webhooks/1/t", kPng, "https://h/api/webhooks/1/t", form,
       part("name=\"files[0]\"; filename=\"briefing.png\"\r\nContent-Type: image/png", kPng) +
           "--tovrenic-form-boundary-7d3c1f--\r\n"},
      {"telegram", "https://h/bot1:A/sendMessage?chat_id=%40news", text,
       "https://h/bot1:A/sendMessage?chat_id=%40news", json,
       R"({"chat_id":"@news","text":")" + escaped + R"("})"},
      {"telegram-image", "https://h/bot1:A/sendMessage?chat_id=%40news", kPng,
       "https://h/bot1:A/sendPhoto?chat_id=%40news", form,
       part("name=\"chat_id\"", "@news") + part(photo, kPng) +
           "--tovrenic-form-boundary-7d3c1f--\r\n"},
      {"ntfy", "https://h/topic", text, "https://h/topic",
       "Content-Type: text/plain; charset=utf-8\r\nTitle: =?UTF-8?B?5YyX5Lqs5pep5oql?=", text},
      {"ntfy-image", "https://h/topic", kPng, "https://h/topic",
       "Content-Type: image/png\r\nFilename: briefing.png", kPng, RequestMethod::kPut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const Destination destination = MakeDestination(c.url, c.format);
    const PostRequest request =
        BuildPostRequest(destination, OutgoingMessage{destination.shape, c.content, true, {}}, 0);
    EXPECT_EQ(request.url, c.requestUrl);
    EXPECT_EQ(request.headers, c.headers);
    EXPECT_EQ(request.body, c.body);
    EXPECT_EQ(request.method, c.method);
  }
  const std::string templateText =
      R"({ "msgtype": "markdown", "markdown": { "content": "# 早报\n{{briefing}}" }, "n": [1, true] })";
  const Destination fromTemplate = MakeDestination("https://h/x", "template:t", "", templateText);
  EXPECT_EQ(
      BuildPostRequest(fromTemplate, {fromTemplate.shape, text, true, {}}, 0).body,
      R"({"msgtype":"markdown","markdown":{"content":"# 早报\n)" + escaped + R"("},"n":[1,true]})");

  // A multipart form's boundary is never a line of what it carries.
  const std::string tricky = "--tovrenic-form-boundary-7d3c1f\r\n" + kPng;
  const Destination discord = MakeDestination("https://h/x", "discord-image");
  const PostRequest request = BuildPostRequest(discord, {discord.shape, tricky, true, {}}, 0);
  const std::string boundary = request.headers.substr(request.headers.find("boundary=") + 9);
  EXPECT_NE(boundary, "tovrenic-form-boundary-7d3c1f");
  EXPECT_NE(request.body.find("\r\n\r\n" + tricky + "\r\n--" + boundary + "--\r\n"),
            std::string::npos);
}

TEST(BriefingDestination, AMentionGoesInTheFirstMessageAsEachPlatformWritesIt) {
  Mention everyone;
  everyone.everyone = true;
  Mention mobiles;
  mobiles.mobiles = {"13800000000", "13900000000"};
  Mention both = mobiles;
  both.everyone = true;
  struct Case {
    const char* format;
    const Mention& mention;
    std::string body;
  };
  const Case cases[] = {
      {"wecom", both,
       R"({"msgtype":"text","text":{"content":"早安","mentioned_list":["@all"],)"
       R"("mentioned_mobile_list":["13800000000","13900000000"]}})"},
      {"dingtalk", mobiles,
       R"({"msgtype":"text","text":{"content":"早安\n@13800000000 @13900000000"},)"
       R"("at":{"atMobiles":["13800000000","13900000000"],"isAtAll":false}})"},
      {"dingtalk", everyone,
       R"({"msgtype":"text","text":{"content":"早安"},"at":{"isAtAll":true}})"},
      {"dingtalk-markdown", mobiles,
       R"({"msgtype":"markdown","markdown":{"title":"早安","text":"早安\n@13800000000 )"
       R"(@13900000000"},"at":{"atMobiles":["13800000000","13900000000"],"isAtAll":false}})"},
      {"feishu", everyone,
       R"({"msg_type":"text","content":{"text":"<at user_id=\"all\">所有人</at> 早安"}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    Destination destination = MakeDestination("https://h/x", c.format);
    destination.mention = c.mention;
    EXPECT_EQ(BuildPostRequest(destination, {destination.shape, "早安", true, {}}, 0).body, c.body);
    // The parts after the first mention no one again.
    const PostRequest later =
        BuildPostRequest(destination, {destination.shape, "早安", false, {}}, 0);
    EXPECT_EQ(later.body.find("13800000000"), std::string::npos);
    EXPECT_EQ(later.body.find("all"), std::string::npos);
  }
}

TEST(BriefingDestination, SignaturesMatchKnownValuesAndGoWhereEachPlatformWantsThem) {
  // RFC 4231 test case 2, and MD5 of "abc" (RFC 1321).
  EXPECT_EQ(Hex(HmacSha256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  EXPECT_EQ(Hex(Md5("abc")), "900150983cd24fb0d6963f7d28e17f72");
  for (const auto& [bytes, base64] :
       std::vector<std::pair<std::string, std::string>>{{"", ""},
                                                        {"f", "Zg=="},
                                                        {"fo", "Zm8="},
                                                        {"foo", "Zm9v"},
                                                        {"\xFF\xFE\xFD\xFC", "//79/A=="}}) {
    EXPECT_EQ(Base64(bytes), base64);
  }
  const Destination dingTalk =
      MakeDestination("https://oapi.dingtalk.com/robot/send?access_token=abc", "auto", "secret");
  EXPECT_EQ(BuildPostRequest(dingTalk, {dingTalk.shape, "x", true, {}}, 1700000000000).url,
            "https://oapi.dingtalk.com/robot/send?access_token=abc&timestamp=1700000000000"
            "&sign=OuzzJR5%2BxZ4%2FEYwqtNt6sMYZQMTa%2FHEGvc9miJe7XzY%3D");
  const Destination feishu =
      MakeDestination("https://open.feishu.cn/open-apis/bot/v2/hook/abc", "auto", "secret");
  const PostRequest signed_ =
      BuildPostRequest(feishu, {feishu.shape, "x", true, {}}, 1700000000123);
  EXPECT_EQ(signed_.url, feishu.url);
  EXPECT_EQ(signed_.body,
            R"({"timestamp":"1700000000","sign":"fiWS2+gh28DOydAv7hzONH/mDn9+b1Y4Y5ivXWXy8vA=",)"
            R"("msg_type":"text","content":{"text":"x"}})");
  // A template's own timestamp and sign give way to the signature's.
  const Destination feishuTemplate =
      MakeDestination("https://open.feishu.cn/open-apis/bot/v2/hook/abc", "template:t", "secret",
                      R"({"sign":"x","timestamp":"1","text":"{{briefing}}"})");
  EXPECT_EQ(
      BuildPostRequest(feishuTemplate, {feishuTemplate.shape, "x", true, {}}, 1700000000123).body,
      R"({"timestamp":"1700000000","sign":"fiWS2+gh28DOydAv7hzONH/mDn9+b1Y4Y5ivXWXy8vA=",)"
      R"("text":"x"})");
  // Without a secret nothing is added.
  const Destination plain = MakeDestination(dingTalk.url);
  EXPECT_EQ(BuildPostRequest(plain, {plain.shape, "x", true, {}}, 1).url, dingTalk.url);
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) joined += part;
  return joined;
}

std::size_t Utf16Units(const std::string& text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

bool WholeCharacters(const std::string& part) {
  return !part.empty() && (static_cast<unsigned char>(part.front()) & 0xC0) != 0x80 &&
         (part.size() < 3 || (static_cast<unsigned char>(part.back()) & 0x80) == 0 ||
          (static_cast<unsigned char>(part.back()) & 0xC0) == 0x80);
}

TEST(BriefingDestination, ALongBriefingGoesInPartsCutAtLineEndsNothingAdded) {
  // 300 lines of 20 ideographs (60 bytes) and a line end: 18 300 bytes, one line of 3 000
  // ideographs in the middle, and an emoji line for the UTF-16 counts.
  std::string line;
  for (int i = 0; i < 20; ++i) line += "晴";
  std::string briefing;
  for (int i = 0; i < 150; ++i) briefing += line + "\r\n";
  std::string longLine;
  for (int i = 0; i < 3000; ++i) longLine += "雨";
  briefing += longLine + "\r\n";
  for (int i = 0; i < 150; ++i) briefing += line + "\r\n";
  for (int i = 0; i < 1500; ++i) briefing += "😀";
  std::string lf = briefing;
  for (std::size_t at = lf.find("\r\n"); at != std::string::npos; at = lf.find("\r\n", at)) {
    lf.erase(at, 1);
  }

  struct Case {
    const char* format;
    std::size_t limit;
    bool utf16;
  };
  const Case cases[] = {
      {"wecom", 2048, false},   {"wecom-markdown", 4096, false}, {"dingtalk", 20000, false},
      {"telegram", 4096, true}, {"discord", 2000, true},         {"ntfy", 4096, false},
      {"slack", 40000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::vector<std::string> parts =
        SplitForDestination(MakeDestination("https://h/x", c.format), briefing);
    if (c.limit < lf.size()) {
      EXPECT_GT(parts.size(), 1u);
    }
    EXPECT_EQ(Joined(parts), lf);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const std::string& part = parts[i];
      EXPECT_LE(c.utf16 ? Utf16Units(part) : part.size(), c.limit);
      EXPECT_TRUE(WholeCharacters(part));
      // Each part but the last ends a line, unless a line longer than a part was cut.
      if (i + 1 < parts.size() && !part.ends_with('\n')) {
        EXPECT_TRUE(part.ends_with("雨") || part.ends_with("😀")) << part.substr(part.size() - 8);
      }
    }
  }
  // A part fills up to its limit: WeCom's first part holds 2048 / 61 = 33 whole lines.
  EXPECT_EQ(SplitForDestination(MakeDestination("https://h/x", "wecom"), briefing)[0], [&] {
    std::string first;
    for (int i = 0; i < 33; ++i) first += line + "\n";
    return first;
  }());
  // A mention's words fit in the first part beside the text.
  Destination mentioning = MakeDestination("https://h/x", "dingtalk");
  mentioning.mention.mobiles = {"13800000000", "13900000000", "13700000000"};
  const std::vector<OutgoingMessage> messages = MessagesFor(mentioning, briefing, nullptr);
  ASSERT_GT(messages.size(), 1u);
  EXPECT_TRUE(messages[0].first);
  EXPECT_LE(
      messages[0].content.size() + std::string("\n@13800000000 @13900000000 @13700000000").size(),
      20000u);

  // Feishu counts the request: the text as a JSON string, quotes and line ends escaped.
  const std::string quotes(30000, '"');
  const std::vector<std::string> feishu =
      SplitForDestination(MakeDestination("https://h/x", "feishu"), quotes);
  ASSERT_EQ(feishu.size(), 4u);
  EXPECT_EQ(Joined(feishu), quotes);
  const Destination signedFeishu = MakeDestination("https://h/x", "feishu", "s");
  for (const std::string& part : feishu) {
    EXPECT_LE(BuildPostRequest(signedFeishu, {signedFeishu.shape, part, true, {}}, 1700000000000)
                  .body.size(),
              20000u);
  }
  // Short briefings, and platforms without a limit, go whole.
  EXPECT_EQ(SplitForDestination(MakeDestination("https://h/x", "wecom"), "a\r\nb"),
            std::vector<std::string>{"a\nb"});
  EXPECT_EQ(SplitForDestination(MakeDestination("https://h/x", "msgtype"), briefing),
            std::vector<std::string>{lf});
  // A picture after the text, and a picture alone.
  Destination withPicture = MakeDestination("https://ntfy.sh/t");
  withPicture.picture = withPicture.platform->pictureShape();
  const std::vector<OutgoingMessage> both = MessagesFor(withPicture, "a\nb", &kPng);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].content, "a\nb");
  EXPECT_EQ(both[1].shape->format, "ntfy-image");
  EXPECT_EQ(both[1].content, kPng);
  EXPECT_EQ(both[1].note, "the picture");
  const std::vector<OutgoingMessage> alone =
      MessagesFor(MakeDestination("https://h/x", "wecom-image"), "a\nb", &kPng);
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0].content, kPng);
}

WebRequestCall Reply(int status, std::string body, std::string headers = {}) {
  WebRequestCall call;
  call.statusCode = status;
  call.statusText = Text(std::to_string(status) + (status == 200   ? " OK"
                                                   : status == 204 ? " No Content"
                                                   : status == 429 ? " Too Many Requests"
                                                                   : " Error"));
  call.responseHeaders = Text("HTTP/1.1 " + std::string(call.statusText.view()) + "\r\n" + headers);
  call.responseBytes = Bytes(std::move(body));
  return call;
}

std::string Nested(int depth, const std::string& inside = "") {
  return std::string(static_cast<std::size_t>(depth), '[') + inside +
         std::string(static_cast<std::size_t>(depth), ']');
}

TEST(BriefingDestination, EachPlatformsReplySaysWhetherThePostArrived) {
  enum Outcome { kDelivered, kFailed, kRetry, kRateLimited };
  struct Case {
    const char* format;
    WebRequestCall call;
    Outcome outcome;
    std::string reason;
    long long retryAfter = 0;
  };
  const Case cases[] = {
      {"wecom", Reply(200, R"({"errcode":0,"errmsg":"ok"})"), kDelivered, "200 OK"},
      {"wecom", Reply(200, R"({"errcode":93000,"errmsg":"invalid webhook url"})"), kFailed,
       "200 OK, errcode 93000: invalid webhook url"},
      {"wecom", Reply(200, R"({"errcode":45009,"errmsg":"api freq out of limit"})"), kRateLimited,
       "200 OK, errcode 45009: api freq out of limit"},
      {"wecom", Reply(200, "<html>"), kFailed, "200 OK, not the reply WeCom gives (no errcode)"},
      {"wecom", Reply(200, R"({"errcode":0)"), kFailed,
       "200 OK, not the reply WeCom gives (no errcode)"},
      {"dingtalk", Reply(200, R"({"errcode":310000,"errmsg":"sign not match"})"), kFailed,
       "200 OK, errcode 310000: sign not match"},
      {"dingtalk", Reply(200, R"({"errcode":130101,"errmsg":"send too fast"})"), kRateLimited,
       "200 OK, errcode 130101: send too fast"},
      {"feishu", Reply(200, R"({"code":0,"msg":"success","data":{}})"), kDelivered, "200 OK"},
      {"feishu", Reply(200, R"({"StatusCode":0,"StatusMessage":"success"})"), kDelivered, "200 OK"},
      {"feishu", Reply(200, R"({"code":19021,"msg":"sign match fail"})"), kFailed,
       "200 OK, code 19021: sign match fail"},
      {"feishu", Reply(200, R"({"code":9499,"msg":"too many request"})"), kRateLimited,
       "200 OK, code 9499: too many request"},
      {"slack", Reply(200, "ok"), kDelivered, "200 OK"},
      {"slack", Reply(404, "no_service"), kFailed, "404 Error: no_service"},
      {"slack", Reply(200, "{}"), kFailed, "200 OK, not the reply Slack gives (no \"ok\")"},
      {"discord", Reply(204, ""), kDelivered, "204 No Content"},
      {"discord", Reply(429, R"({"message":"rate limited","retry_after":1.5})"), kRateLimited,
       "429 Too Many Requests: rate limited", 2},
      {"telegram", Reply(200, R"({"ok":true,"result":{}})"), kDelivered, "200 OK"},
      {"telegram", Reply(400, R"({"ok":false,"error_code":400,"description":"chat not found"})"),
       kFailed, "400 Error: chat not found"},
      {"telegram",
       Reply(429, R"({"ok":false,"description":"Too Many","parameters":{"retry_after":7}})"),
       kRateLimited, "429 Too Many Requests: Too Many", 7},
      {"ntfy", Reply(200, R"({"id":"x"})"), kDelivered, "200 OK"},
      {"ntfy", Reply(429, "", "Retry-After: 12\r\n"), kRateLimited, "429 Too Many Requests", 12},
      {"msgtype", Reply(200, "anything"), kDelivered, "200 OK"},
      {"msgtype", Reply(503, ""), kRetry, "503 Error"},
      {"msgtype", Reply(200, R"({"code":19001,"msg":"param invalid"})"), kFailed,
       "200 OK, errcode 19001: param invalid"},
      // Hostile replies: nested past any platform's reply, escape codes and line breaks, a code
      // of 60 KB, a wait of a day or more than a number holds.
      {"wecom", Reply(200, R"({"errcode":)" + Nested(20000) + "}"), kFailed,
       "200 OK, not the reply WeCom gives (JSON nested deeper than 16 levels)"},
      {"ntfy", Reply(200, Nested(17)), kFailed,
       "200 OK, not the reply ntfy gives (JSON nested deeper than 16 levels)"},
      {"telegram", Reply(200, R"({"ok":true,"result":)" + Nested(15) + "}"), kDelivered, "200 OK"},
      {"wecom",
       Reply(200, R"({"errcode":1,"errmsg":"x\u001b]0;owned\u0007\ntovrenic-briefing: posted\r"})"),
       kFailed, R"(200 OK, errcode 1: x\x1b]0;owned\x07\ntovrenic-briefing: posted\r)"},
      {"wecom", Reply(200, R"({"errcode":")" + std::string(60000, '7') + R"("})"), kFailed,
       "200 OK, errcode \"7777777777777777777777777777…"},
      {"msgtype", Reply(429, "", "Retry-After: 86400\r\n"), kRateLimited, "429 Too Many Requests",
       86400},
      {"msgtype", Reply(429, "", "retry-after:99999999999999999999999\r\n"), kRateLimited,
       "429 Too Many Requests", 2147483647},
  };
  const SecretList none;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const PostVerdict verdict = JudgeReply(MakeDestination("https://h/x", c.format), c.call, none);
    EXPECT_EQ(verdict.delivered, c.outcome == kDelivered);
    EXPECT_EQ(verdict.retry, c.outcome == kRetry);
    EXPECT_EQ(verdict.rateLimited, c.outcome == kRateLimited);
    EXPECT_EQ(verdict.reason, c.reason);
    EXPECT_EQ(verdict.retryAfter.count(), c.retryAfter);
    EXPECT_LT(verdict.reason.size(), 700u);
  }
}

// A reply that quotes the key anywhere, the cut of its message included, never shows any eight
// characters of it: secrets are hidden before the message is cut.
TEST(BriefingDestination, AReplyQuotingTheKeyNearTheCutShowsNoPieceOfIt) {
  const std::string key = "0a1b2c3d4e5f6a7b8c9d0e1f";
  const std::string url = "https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=" + key;
  SecretList secrets;
  secrets.AddUrl(url);
  for (std::size_t at = 440; at <= 520; ++at) {
    SCOPED_TRACE(at);
    const std::string message = std::string(at, 'x') + "key=" + key + " is invalid";
    const PostVerdict verdict =
        JudgeReply(MakeDestination(url),
                   Reply(200, R"({"errcode":93000,"errmsg":")" + message + R"("})"), secrets);
    for (std::size_t from = 0; from + 8 <= key.size(); ++from) {
      ASSERT_EQ(verdict.reason.find(key.substr(from, 8)), std::string::npos) << verdict.reason;
    }
    EXPECT_LE(verdict.reason.size(), std::string("200 OK, errcode 93000: ").size() + 500);
  }
}

TEST(BriefingShown, UrlsShowHostAndPathTheQueryAsNamesAndNoSecretSegment) {
  const std::pair<std::string, std::string> cases[] = {
      {"https://qyapi.example/cgi-bin/webhook/send?key=abc",
       "https://qyapi.example/cgi-bin/webhook/send?key=…"},
      {"https://oapi.example/robot/send?access_token=abc&timestamp=1&sign=x#frag",
       "https://oapi.example/robot/send?access_token=…&timestamp=…&sign=…"},
      {"https://user:pw@hook.example:8443/p?flag", "https://hook.example:8443/p?…"},
      {"https://hook.example/send?S3CRETTOKEN1234&key%3Dabc", "https://hook.example/send?…&…"},
      {"http://hook.example", "http://hook.example"},
      {"https://hook.example/a#key=abc", "https://hook.example/a"},
      {"not a url at all", "(the URL)"},
      // A token in the path is hidden too; ordinary path words stay.
      {"https://open.example/open-apis/bot/v2/hook/0a1b2c3d-4e5f-6789-abcd-ef0123456789",
       "https://open.example/open-apis/bot/v2/hook/…"},
      {"https://hook.example/services/T0000/B0000/XXXXXXXXXXXXXXXX1234/x",
       "https://hook.example/services/T0000/B0000/…/x"},
      // Each platform's own secret segments, whatever they look like.
      {"https://open.feishu.cn/open-apis/bot/v2/hook/abcdefgh",
       "https://open.feishu.cn/open-apis/bot/v2/hook/…"},
      {"https://hooks.slack.com/services/TABC/BDEF/abcdefghijklmnopqrstuvwx",
       "https://hooks.slack.com/services/…/…/…"},
      {"https://discord.com/api/webhooks/123/abcdefghijklmnopqrstuvwxyz",
       "https://discord.com/api/webhooks/…/…"},
      {"https://api.telegram.org/bot123456789:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsaw/sendMessage",
       "https://api.telegram.org/…/sendMessage"},
      {"https://ntfy.sh/morning-news", "https://ntfy.sh/…"},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(ShownUrl(url), shown);
  // A self-hosted ntfy named by its format hides its topic too.
  EXPECT_EQ(ShownUrl("https://push.example/topic-secret",
                     MakeDestination("https://push.example/topic-secret", "ntfy").platform),
            "https://push.example/…");

  // What ShownUrl hides is hidden in other texts too, as written and percent-decoded.
  SecretList secrets;
  secrets.AddUrl(
      "https://me:pa55word@hook.example/hook/"
      "0a1b2c3d4e5f67890a1b?key=abcdef&n=1&TOKENTOKEN&t=a%2Bb%2Bc%2Bd");
  secrets.Add("SEC");
  EXPECT_EQ(secrets.Hidden("bad key abcdef for 0a1b2c3d4e5f67890a1b, TOKENTOKEN, pa55word; n=1, "
                           "a+b+c+d, SEC"),
            "bad key … for …, …, …; n=1, …, …");
  // In text from outside, eight characters of a secret or more are hidden: a key cut short, or
  // with a character changed; not in the command's own lines, where a piece of a topic made of
  // words may be a word.
  const std::string quoted = "key=0a1b2c3d4e5f..., key=0a1b2c3$4e5f67890a1b, 0a1b2c3";
  EXPECT_EQ(secrets.Hidden(quoted, true), "key=…..., key=0a1b2c3$…, 0a1b2c3");
  EXPECT_EQ(Shown(quoted, secrets, 100), "key=…..., key=0a1b2c3$…, 0a1b2c3");
  EXPECT_EQ(secrets.Hidden(quoted), quoted);
}

TEST(BriefingShown, TextFromOutsideIsEscapedBoundedAndHiddenBeforeItIsCut) {
  SecretList secrets;
  secrets.Add("topsecret");
  struct Case {
    std::string text;
    std::size_t limit;
    std::string shown;
  };
  const Case cases[] = {
      {"plain 北京", 40, "plain 北京"},
      {"a\x1b[31mred\x07\n\r\t", 40, R"(a\x1b[31mred\x07\n\r\t)"},
      {"bad \xff\xfe utf-8 \xe5\x8c", 40, R"(bad \xff\xfe utf-8 \xe5\x8c)"},
      {"c1 \xc2\x9b"
       "31m",
       40, R"(c1 \u009b31m)"},
      {"the topsecret here", 40, "the … here"},
      {std::string(20, 'y'), 20, std::string(20, 'y')},
      {std::string(21, 'y'), 20, std::string(17, 'y') + "…"},
      {std::string(19, 'y') + "topsecret", 20, std::string(17, 'y') + "…"},
      {std::string(17, 'y') + "北京", 20, std::string(17, 'y') + "…"},
      {std::string(17, 'y') + "\n\n", 20, std::string(17, 'y') + "…"},
      {std::string(16, 'y') + "\x1b", 20, std::string(16, 'y') + "\\x1b"},
      {std::string(16, 'y') + "\x1b!", 20, std::string(16, 'y') + "…"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Shown(c.text, secrets, c.limit), c.shown);
    EXPECT_LE(Shown(c.text, secrets, c.limit).size(), c.limit);
  }
  EXPECT_EQ(ShownWhole("{\"a\":\"topsecret\"}\nline\x1b", secrets), "{\"a\":\"…\"}\nline\\x1b");
}

TEST(BriefingBoundedJson, NestingIsCountedWithoutRecursionStringsSteppedOver) {
  EXPECT_TRUE(JsonNestsWithin("{}", 1));
  EXPECT_FALSE(JsonNestsWithin("[[]]", 1));
  EXPECT_TRUE(JsonNestsWithin(R"({"a":"[[[[\"]]]]"})", 1));
  EXPECT_TRUE(JsonNestsWithin(Nested(16), 16));
  EXPECT_FALSE(JsonNestsWithin(Nested(17), 16));
  EXPECT_FALSE(JsonNestsWithin(Nested(300000), 64));  // 600 KB, under the 1 MiB file limit
  EXPECT_TRUE(JsonNestsWithin("]]]]}}}{", 1));

  EXPECT_EQ(TemplateProblem(R"({"a":)" + Nested(300000, R"("{{briefing}}")") + "}"),
            "nests deeper than 64 levels");
  EXPECT_EQ(TemplateProblem(Nested(63, R"("{{briefing}}")")), std::nullopt);
  const std::pair<std::string, std::optional<std::string>> templates[] = {
      {R"({ "msgtype": "markdown", "markdown": { "content": "# 早报\n{{briefing}}" }, "n": [1, true] })",
       std::nullopt},
      {R"(["{{briefing}}"])", std::nullopt},
      {R"({"a": "{{briefing}}", )", "is not valid JSON (UTF-8)"},
      {R"({"a": "briefing"})", "has no string that holds {{briefing}}"},
      {R"({"{{briefing}}": 1})", "has no string that holds {{briefing}}"},
      {R"({"a": "{{briefing}}", "b": "{{briefing}}"})", "holds {{briefing}} more than once"},
  };
  for (const auto& [text, problem] : templates) {
    SCOPED_TRACE(text);
    EXPECT_EQ(TemplateProblem(text), problem);
  }
}

TEST(BriefingDestination, WhatCannotBePostedIsRefusedBeforeAnythingIsFetched) {
  struct Case {
    std::string url;
    const char* format;
    const char* secret;
    bool everyone;
    std::vector<std::string> mobiles;
    std::string problem;  // empty: none
    std::string warning;  // empty: none
  };
  const Case cases[] = {
      // A secret or a platform's key never crosses the network in clear; this machine may.
      {"http://oapi.dingtalk.com/robot/send?access_token=abc",
       "auto",
       "SECabc",
       false,
       {},
       "the URL http://oapi.dingtalk.com/robot/send?access_token=… is plain http: its signature "
       "would cross the network unencrypted; write https://",
       ""},
      {"http://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=abc",
       "auto",
       "",
       false,
       {},
       "the URL http://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=… is plain http: its key "
       "would cross the network unencrypted; write https://",
       ""},
      {"http://QYAPI.weixin.qq.com/other?key=abc", "msgtype", "", false, {}, "is plain http", ""},
      {"http://127.0.0.1.evil.example/x", "dingtalk", "SECabc", false, {}, "is plain http", ""},
      {"http://hook.example/x?key=abc",
       "auto",
       "",
       false,
       {},
       "",
       "the URL http://hook.example/x?key=… is plain http: the briefing and the URL cross the "
       "network unencrypted"},
      {"http://127.0.0.1:8/x", "dingtalk", "SECabc", false, {}, "", ""},
      {"http://127.9.8.7:8/x", "feishu", "SECabc", false, {}, "", ""},
      {"http://localhost/x", "dingtalk", "SECabc", false, {}, "", ""},
      {"http://[::1]:8/x", "dingtalk", "SECabc", false, {}, "", ""},
      {"https://oapi.dingtalk.com/robot/send?access_token=abc",
       "auto",
       "SECabc",
       false,
       {},
       "",
       ""},
      // A secret only a signed robot uses.
      {"https://hook.example/x",
       "auto",
       "SECabc",
       false,
       {},
       "a secret signs the posts to DingTalk and Feishu robots, and the URL https://hook.example/x "
       "is neither's: name the platform with post-format (format in a section)",
       ""},
      // Whom each message can mention.
      {"https://hooks.slack.com/services/a/b/c",
       "auto",
       "",
       true,
       {},
       "Slack's robots take no mentions: leave mention out",
       ""},
      {"https://h/x",
       "wecom-markdown",
       "",
       true,
       {},
       "the wecom-markdown message takes no mentions; wecom does",
       ""},
      {"https://h/x",
       "feishu",
       "",
       false,
       {"13800000000"},
       "Feishu's robots mention everyone alone (mention = all): they know the members by "
       "Feishu's own ids, not by mobile numbers",
       ""},
      {"https://h/x", "feishu", "", true, {}, "", ""},
      {"https://h/x",
       "auto",
       "",
       true,
       {},
       "",
       "mention is left out: the command does not know whose robot https://h/x is (name its "
       "platform with format)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Destination destination = MakeDestination(c.url, c.format, c.secret);
    destination.mention.everyone = c.everyone;
    destination.mention.mobiles = c.mobiles;
    std::string warning;
    const std::optional<std::string> problem = DestinationProblem(destination, warning);
    if (c.problem.empty()) {
      EXPECT_FALSE(problem) << *problem;
    } else {
      ASSERT_TRUE(problem);
      EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    }
    EXPECT_EQ(warning, c.warning);
  }
}

}  // namespace
}  // namespace tovrenic
