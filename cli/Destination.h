#pragma once

// Where a briefing is posted and in what form: the platform a webhook URL belongs to, the
// message its format names, the parts a long briefing goes in, each message's request signed
// where the robot wants it, and how the reply is read. What differs between platforms comes from
// their declarations (Platform.h); this is the work that is the same for all.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Platform.h"
#include "cli/Shown.h"
#include "web/WebRequest.h"

namespace tovrenic {

// A template's placeholder: the one string that takes the briefing.
inline constexpr char kBriefingPlaceholder[] = "{{briefing}}";

// A reply or a template nested deeper than this is refused unread.
inline constexpr int kReplyDepthLimit = 16;
inline constexpr int kTemplateDepthLimit = 64;

// Nothing when a template's text is JSON, nested at most kTemplateDepthLimit deep, with the
// placeholder in exactly one of its string values; otherwise what is wrong with it.
std::optional<std::string> TemplateProblem(const std::string& templateText);

struct Destination {
  std::string url;
  UrlParts parts;
  const Platform* platform = nullptr;  // whose limits, signature and replies apply
  const Shape* shape = nullptr;        // the message posted: a text, or the picture alone
  const Shape* picture = nullptr;      // the picture posted after the text, when there is one
  std::string secret;                  // empty for an unsigned robot
  std::string templateText;            // for the template format
  Mention mention;

  bool postsPicture() const { return shape->picture || picture != nullptr; }
};

// The destination of a URL (one SplitUrl takes) and a format: a name FindFormat knows decides the
// platform where it names one of a platform's own messages; otherwise the URL does, and "auto"
// becomes the URL's platform's text message (msgtype for a URL the command does not know).
Destination MakeDestination(std::string url, std::string_view format = "auto",
                            std::string secret = {}, std::string templateText = {});

// What is wrong with the destination before anything is fetched: a secret for a robot that is not
// signed, a mention the message cannot carry, a secret or a platform's key that would cross the
// network in clear. Nothing when it may be posted; a warning may be set all the same.
std::optional<std::string> DestinationProblem(const Destination& destination, std::string& warning);

// The briefing (UTF-8) in parts that the destination's text message takes, in order, their
// concatenation the briefing with LF line ends: cut at line ends, and a line longer than a part
// at a character boundary. One part when the platform sets no limit.
std::vector<std::string> SplitForDestination(const Destination& destination,
                                             const std::string& briefingUtf8);

// One message of a post.
struct OutgoingMessage {
  const Shape* shape = nullptr;
  std::string content;  // a part of the briefing, or the PNG
  bool first = false;   // the first message, which carries the mention
  std::string note;     // "part 2 of 3", "the picture"; empty when it is the only message
};

// The messages of a post: the briefing's parts, then the picture when the destination posts one
// after the text; the picture alone for a picture message.
std::vector<OutgoingMessage> MessagesFor(const Destination& destination,
                                         const std::string& briefingUtf8, const std::string* png);

// The request of one message, signed at signingTime (milliseconds since 1970) where the robot
// wants it; each attempt is signed afresh.
PostRequest BuildPostRequest(const Destination& destination, const OutgoingMessage& message,
                             std::int64_t signingTime);

// What one attempt came to. The reason is UTF-8, every piece of the reply in it shown as Shown()
// shows text: a code of at most 32 bytes, a message of at most 500.
struct PostVerdict {
  bool delivered = false;
  bool retry = false;        // no connection, no answer in time, 5xx: tried again a few times
  bool rateLimited = false;  // too many requests: tried again while time is left
  std::chrono::seconds retryAfter{0};  // what the platform asked to wait, when it said
  std::string reason;
};

// The reply as the destination's platform reports success.
PostVerdict JudgeReply(const Destination& destination, const WebRequestCall& call,
                       const SecretList& secrets);

}  // namespace tovrenic
