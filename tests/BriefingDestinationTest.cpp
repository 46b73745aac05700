// Where the briefing is posted and in what form, without a network: the platform a webhook URL
// belongs to, each platform's message, the signatures against known values, the parts a long
// briefing is cut into, and how each platform's reply is read. Built for Linux and Windows,
// so that both systems' digests answer the same.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/Destination.h"
#include "cli/Digest.h"

namespace tovrenic {
namespace {

TEST(BriefingDestination, TheUrlNamesThePlatformAndTheFormatOverridesIt) {
  const std::pair<const char*, Platform> urls[] = {
      {"https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=abc", Platform::WeCom},
      {"https://oapi.dingtalk.com/robot/send?access_token=abc", Platform::DingTalk},
      {"https://open.feishu.cn/open-apis/bot/v2/hook/0a1b2c3d", Platform::Feishu},
      {"https://open.larksuite.com/open-apis/bot/v2/hook/0a1b2c3d", Platform::Feishu},
      {"https://hooks.slack.com/services/T0/B0/XXXX", Platform::Slack},
      {"https://discord.com/api/webhooks/1/abc", Platform::Discord},
      {"https://api.telegram.org/bot123:AAH/sendMessage?chat_id=-100", Platform::Telegram},
      {"https://ntfy.sh/my-topic", Platform::Ntfy},
      {"HTTPS://QYAPI.WEIXIN.QQ.COM:443/cgi-bin/webhook/send?key=abc", Platform::WeCom},
      // Look-alikes are not the platform.
      {"https://qyapi.weixin.qq.com.evil.example/cgi-bin/webhook/send", Platform::Generic},
      {"https://hook.example/robot/send?access_token=abc", Platform::Generic},
      {"https://api.telegram.org/bot123:AAH/getUpdates", Platform::Generic},
  };
  for (const auto& [url, platform] : urls) {
    SCOPED_TRACE(url);
    EXPECT_EQ(PlatformOfUrl(url), platform);
  }
  const std::string dingTalk = "https://oapi.dingtalk.com/robot/send?access_token=abc";
  EXPECT_EQ(MakeDestination(dingTalk, PostShape::Auto).shape, PostShape::DingTalk);
  // msgtype keeps its body and the URL still says whose robot it is.
  EXPECT_EQ(MakeDestination(dingTalk, PostShape::MsgType).platform, Platform::DingTalk);
  EXPECT_EQ(MakeDestination(dingTalk, PostShape::MsgType).shape, PostShape::MsgType);
  EXPECT_EQ(MakeDestination("https://127.0.0.1:8/x", PostShape::Feishu).platform, Platform::Feishu);
  EXPECT_EQ(MakeDestination("https://127.0.0.1:8/x", PostShape::Auto).shape, PostShape::MsgType);
}

TEST(BriefingDestination, EachShapeIsItsPlatformsMessage) {
  const std::string text = "北京早报\n\"晴\" a\\b\ttab\x01 end\nlast";
  const std::string escaped = R"(北京早报\n\"晴\" a\\b\ttab\u0001 end\nlast)";
  struct Case {
    PostShape shape;
    const char* url;
    std::string headers;
    std::string body;
  };
  const std::string json = "Content-Type: application/json; charset=utf-8";
  const Case cases[] = {
      {PostShape::MsgType, "https://h/x", json,
       R"({"msgtype":"text","text":{"content":")" + escaped + R"("}})"},
      {PostShape::WeCom, "https://h/x", json,
       R"({"msgtype":"text","text":{"content":")" + escaped + R"("}})"},
      {PostShape::WeComMarkdown, "https://h/x", json,
       R"({"msgtype":"markdown","markdown":{"content":")" + escaped + R"("}})"},
      {PostShape::DingTalkMarkdown, "https://h/x", json,
       R"({"msgtype":"markdown","markdown":{"title":"北京早报","text":")" + escaped + R"("}})"},
      {PostShape::MsgUnderscoreType, "https://h/x", json,
       R"({"msg_type":"text","content":{"text":")" + escaped + R"("}})"},
      {PostShape::Feishu, "https://h/x", json,
       R"({"msg_type":"text","content":{"text":")" + escaped + R"("}})"},
      {PostShape::Slack, "https://h/x", json, R"({"text":")" + escaped + R"("})"},
      {PostShape::Discord, "https://h/x", json, R"({"content":")" + escaped + R"("})"},
      {PostShape::Telegram, "https://h/bot1:A/sendMessage?chat_id=%40news", json,
       R"({"chat_id":"@news","text":")" + escaped + R"("})"},
      {PostShape::Ntfy, "https://h/topic",
       "Content-Type: text/plain; charset=utf-8\r\nTitle: =?UTF-8?B?5YyX5Lqs5pep5oql?=", text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const PostRequest request = BuildPostRequest(MakeDestination(c.url, c.shape), text, 0);
    EXPECT_EQ(request.url, c.url);
    EXPECT_EQ(request.headers, c.headers);
    EXPECT_EQ(request.body, c.body);
  }
  const std::string templateText =
      R"({ "msgtype": "markdown", "markdown": { "content": "# 早报\n{{briefing}}" }, "n": [1, true] })";
  EXPECT_EQ(
      BuildPostRequest(MakeDestination("https://h/x", PostShape::Template, "", templateText), text,
                       0)
          .body,
      R"({"msgtype":"markdown","markdown":{"content":"# 早报\n)" + escaped + R"("},"n":[1,true]})");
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
  EXPECT_EQ(DingTalkSignature(1700000000000, "secret"),
            "OuzzJR5%2BxZ4%2FEYwqtNt6sMYZQMTa%2FHEGvc9miJe7XzY%3D");
  EXPECT_EQ(FeishuSignature(1700000000, "secret"), "fiWS2+gh28DOydAv7hzONH/mDn9+b1Y4Y5ivXWXy8vA=");

  const Destination dingTalk = MakeDestination(
      "https://oapi.dingtalk.com/robot/send?access_token=abc", PostShape::Auto, "secret");
  EXPECT_EQ(BuildPostRequest(dingTalk, "x", 1700000000000).url,
            "https://oapi.dingtalk.com/robot/send?access_token=abc&timestamp=1700000000000"
            "&sign=OuzzJR5%2BxZ4%2FEYwqtNt6sMYZQMTa%2FHEGvc9miJe7XzY%3D");
  const Destination feishu = MakeDestination("https://open.feishu.cn/open-apis/bot/v2/hook/abc",
                                             PostShape::Auto, "secret");
  const PostRequest signed_ = BuildPostRequest(feishu, "x", 1700000000123);
  EXPECT_EQ(signed_.url, feishu.url);
  EXPECT_EQ(signed_.body,
            R"({"timestamp":"1700000000","sign":"fiWS2+gh28DOydAv7hzONH/mDn9+b1Y4Y5ivXWXy8vA=",)"
            R"("msg_type":"text","content":{"text":"x"}})");
  // Without a secret nothing is added.
  EXPECT_EQ(BuildPostRequest(MakeDestination(dingTalk.url, PostShape::Auto), "x", 1).url,
            dingTalk.url);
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
    PostShape shape;
    std::size_t limit;
    bool utf16;
  };
  const Case cases[] = {
      {PostShape::WeCom, 2048, false},     {PostShape::WeComMarkdown, 4096, false},
      {PostShape::DingTalk, 20000, false}, {PostShape::Telegram, 4096, true},
      {PostShape::Discord, 2000, true},    {PostShape::Ntfy, 4096, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shape));
    const std::vector<std::string> parts =
        SplitForDestination(MakeDestination("https://h/x", c.shape), briefing);
    EXPECT_GT(parts.size(), 1u);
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
  EXPECT_EQ(SplitForDestination(MakeDestination("https://h/x", PostShape::WeCom), briefing)[0],
            [&] {
              std::string first;
              for (int i = 0; i < 33; ++i) first += line + "\n";
              return first;
            }());

  // Feishu counts the request: the text as a JSON string, quotes and line ends escaped.
  const std::string quotes(30000, '"');
  const std::vector<std::string> feishu =
      SplitForDestination(MakeDestination("https://h/x", PostShape::Feishu), quotes);
  ASSERT_EQ(feishu.size(), 4u);
  EXPECT_EQ(Joined(feishu), quotes);
  for (const std::string& part : feishu) {
    EXPECT_LE(BuildPostRequest(MakeDestination("https://h/x", PostShape::Feishu, "s"), part,
                               1700000000000)
                  .body.size(),
              20000u);
  }
  // Short briefings, and platforms without a limit, go whole.
  EXPECT_EQ(SplitForDestination(MakeDestination("https://h/x", PostShape::WeCom), "a\r\nb"),
            std::vector<std::string>{"a\nb"});
  EXPECT_EQ(SplitForDestination(MakeDestination("https://h/x", PostShape::MsgType), briefing),
            std::vector<std::string>{lf});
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

TEST(BriefingDestination, EachPlatformsReplySaysWhetherThePostArrived) {
  enum Outcome { kDelivered, kFailed, kRetry, kRateLimited };
  struct Case {
    PostShape shape;
    WebRequestCall call;
    Outcome outcome;
    std::string reason;
    int retryAfter = 0;
  };
  const Case cases[] = {
      {PostShape::WeCom, Reply(200, R"({"errcode":0,"errmsg":"ok"})"), kDelivered, "200 OK"},
      {PostShape::WeCom, Reply(200, R"({"errcode":93000,"errmsg":"invalid webhook url"})"), kFailed,
       "200 OK, errcode 93000: invalid webhook url"},
      {PostShape::WeCom, Reply(200, R"({"errcode":45009,"errmsg":"api freq out of limit"})"),
       kRateLimited, "200 OK, errcode 45009: api freq out of limit"},
      {PostShape::WeCom, Reply(200, "<html>"), kFailed,
       "200 OK, not the reply WeCom gives (no errcode)"},
      {PostShape::WeCom, Reply(200, R"({"errcode":0)"), kFailed,
       "200 OK, not the reply WeCom gives (no errcode)"},
      {PostShape::DingTalk, Reply(200, R"({"errcode":310000,"errmsg":"sign not match"})"), kFailed,
       "200 OK, errcode 310000: sign not match"},
      {PostShape::DingTalk, Reply(200, R"({"errcode":130101,"errmsg":"send too fast"})"),
       kRateLimited, "200 OK, errcode 130101: send too fast"},
      {PostShape::Feishu, Reply(200, R"({"code":0,"msg":"success","data":{}})"), kDelivered,
       "200 OK"},
      {PostShape::Feishu, Reply(200, R"({"StatusCode":0,"StatusMessage":"success"})"), kDelivered,
       "200 OK"},
      {PostShape::Feishu, Reply(200, R"({"code":19021,"msg":"sign match fail"})"), kFailed,
       "200 OK, code 19021: sign match fail"},
      {PostShape::Feishu, Reply(200, R"({"code":9499,"msg":"too many request"})"), kRateLimited,
       "200 OK, code 9499: too many request"},
      {PostShape::Slack, Reply(200, "ok"), kDelivered, "200 OK"},
      {PostShape::Slack, Reply(404, "no_service"), kFailed, "404 Error: no_service"},
      {PostShape::Slack, Reply(200, "{}"), kFailed,
       "200 OK, not the reply Slack gives (no \"ok\")"},
      {PostShape::Discord, Reply(204, ""), kDelivered, "204 No Content"},
      {PostShape::Discord, Reply(429, R"({"message":"rate limited","retry_after":1.5})"),
       kRateLimited, "429 Too Many Requests: rate limited", 2},
      {PostShape::Telegram, Reply(200, R"({"ok":true,"result":{}})"), kDelivered, "200 OK"},
      {PostShape::Telegram,
       Reply(400, R"({"ok":false,"error_code":400,"description":"chat not found"})"), kFailed,
       "400 Error: chat not found"},
      {PostShape::Telegram,
       Reply(429, R"({"ok":false,"description":"Too Many","parameters":{"retry_after":7}})"),
       kRateLimited, "429 Too Many Requests: Too Many", 7},
      {PostShape::Ntfy, Reply(200, R"({"id":"x"})"), kDelivered, "200 OK"},
      {PostShape::Ntfy, Reply(429, "", "Retry-After: 12\r\n"), kRateLimited,
       "429 Too Many Requests", 12},
      {PostShape::MsgType, Reply(200, "anything"), kDelivered, "200 OK"},
      {PostShape::MsgType, Reply(503, ""), kRetry, "503 Error"},
      {PostShape::MsgType, Reply(200, R"({"code":19001,"msg":"param invalid"})"), kFailed,
       "200 OK, errcode 19001: param invalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const PostVerdict verdict = JudgeReply(MakeDestination("https://h/x", c.shape), c.call);
    EXPECT_EQ(verdict.delivered, c.outcome == kDelivered);
    EXPECT_EQ(verdict.retry, c.outcome == kRetry);
    EXPECT_EQ(verdict.rateLimited, c.outcome == kRateLimited);
    EXPECT_EQ(verdict.reason, c.reason);
    EXPECT_EQ(verdict.retryAfter.count(), c.retryAfter);
  }
}

}  // namespace
}  // namespace tovrenic
