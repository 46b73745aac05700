#pragma once

// Where a briefing is posted and in what form: the chat platform a webhook URL belongs to, the
// message shape it takes, how long a message may be, how a signed robot's post is signed, and
// how each platform says that a post arrived.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.h"
#include "web/WebRequest.h"

namespace tovrenic {

// A template's placeholder: the one string that takes the briefing.
inline constexpr char kBriefingPlaceholder[] = "{{briefing}}";

enum class Platform { Generic, WeCom, DingTalk, Feishu, Slack, Discord, Telegram, Ntfy };

// The platform whose robots' webhook URLs look like url; Generic for any other.
Platform PlatformOfUrl(std::string_view url);

// The platform's name as people know it ("WeCom", "DingTalk", ...).
std::string_view PlatformName(Platform platform);

// A destination as the post needs it: the shape named (or the one its URL calls for) and the
// platform whose limits, signature and replies apply.
struct Destination {
  std::string url;
  PostShape shape = PostShape::MsgType;  // never Auto
  Platform platform = Platform::Generic;
  std::string secret;        // empty for an unsigned robot
  std::string templateText;  // with PostShape::Template
};

// The shape named decides the platform where it names one (dingtalk, feishu, ...); otherwise
// the URL does, and Auto becomes the URL's platform's own text shape (msgtype for an unknown URL).
Destination MakeDestination(std::string url, PostShape shape, std::string secret = {},
                            std::string templateText = {});

// The briefing (UTF-8, LF line ends) in parts that the destination takes, in order, their
// concatenation the briefing itself: cut at line ends, and a line longer than a part at a
// character boundary. One part when the platform sets no limit.
std::vector<std::string> SplitForDestination(const Destination& destination,
                                             const std::string& briefingUtf8);

// One request of the post: its URL (signed where the robot wants it), headers and body.
struct PostRequest {
  std::string url;
  std::string headers;  // CR LF between lines
  std::string body;
};

// The request that posts one part (for PostShape::WeComImage, the picture's PNG). signingTime is
// the wall clock in milliseconds since 1970, which a signed robot's signature covers; each attempt
// is signed afresh.
PostRequest BuildPostRequest(const Destination& destination, const std::string& part,
                             std::int64_t signingTime);

// DingTalk's signature of a timestamp (milliseconds): base64 of HMAC-SHA256 keyed with the
// secret over "timestamp\nsecret", URL-encoded.
std::string DingTalkSignature(std::int64_t milliseconds, std::string_view secret);

// Feishu's signature of a timestamp (seconds): base64 of HMAC-SHA256 keyed with
// "timestamp\nsecret" over nothing.
std::string FeishuSignature(std::int64_t seconds, std::string_view secret);

// What one attempt came to. The reason is UTF-8, for standard error.
struct PostVerdict {
  bool delivered = false;
  bool retry = false;        // no connection, no answer in time, 5xx: tried again a few times
  bool rateLimited = false;  // too many requests: tried again while time is left
  std::chrono::seconds retryAfter{0};  // what the platform asked to wait, when it said
  std::string reason;
};

// The reply as the destination's platform reports success: WeCom and DingTalk errcode 0,
// Feishu code 0, Slack "ok", Telegram ok true, Discord and ntfy a 2xx status; anywhere else a
// 2xx status and, in a JSON reply with an errcode (or else a code) member, that member 0.
PostVerdict JudgeReply(const Destination& destination, const WebRequestCall& call);

}  // namespace tovrenic
