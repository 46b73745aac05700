#pragma once

// What the command knows of one chat platform's group robots, each platform declared whole in a
// file of its own (cli/platforms/): how its webhook URL is recognised and which pieces of it are
// secret, the messages it takes and the names `format` gives them, how long a message may be and
// how that is measured, whom a message can mention, where a secret goes and how it signs, and how
// its reply says that a post arrived or came too fast. The table (Platforms.h) lists them; the
// generic work of a post (parts, retries and waits, hiding, the request) reads nothing else.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "web/RequestMethod.h"
#include "web/UrlParts.h"

namespace tovrenic {

// How a message's size is counted against its platform's limit.
enum class Measure {
  Utf8Bytes,
  Utf16Units,  // characters as JavaScript counts them
  JsonBytes,   // the text as a JSON string, its escapes counted
};

// Whom a post mentions: everyone, or the members with these mobile numbers.
struct Mention {
  bool everyone = false;
  std::vector<std::string> mobiles;
  bool empty() const { return !everyone && mobiles.empty(); }
};

// Whom a message can mention.
enum class Mentions { None, Everyone, EveryoneAndMobiles };

// One request of a post.
struct PostRequest {
  std::string url;
  std::string headers;  // CR LF between lines
  std::string body;
  RequestMethod method = RequestMethod::kPost;
};

// What one message is made from.
struct MessageInput {
  std::string_view content;          // a part of the briefing (UTF-8, LF line ends), or the PNG
  std::string_view url;              // the webhook URL as given
  const UrlParts& parts;             // and taken apart
  std::string_view templateText;     // the user's template, for the template format
  const Mention* mention = nullptr;  // on the post's first message only
};

// One message a platform takes, by the name `format` gives it.
struct Shape {
  std::string_view format;  // "wecom-markdown"; "template:" takes a file's name behind it
  std::string_view help;    // what it is, in a few words, for --help
  bool picture = false;     // the message is the preview's PNG
  std::size_t limit = 0;    // the most a message holds (a picture: bytes); 0 for no limit
  Measure measure = Measure::Utf8Bytes;
  Mentions mentions = Mentions::None;
  PostRequest (*build)(const MessageInput& input) = nullptr;  // unsigned
};

// How a platform's reply with a 2xx status tells whether the post arrived.
enum class ReplyKind {
  Code,     // a JSON object whose code member is 0
  PlainOk,  // the text "ok"
  OkTrue,   // a JSON object whose "ok" is true
  Status,   // the status alone
};

struct ReplyRule {
  ReplyKind kind = ReplyKind::Status;
  // The members that may hold the code, the first present counting; and the message beside it.
  std::array<std::string_view, 3> codeMembers{};
  std::string_view codeName;  // how a reason calls the code: "errcode"
  bool codeRequired = false;  // a 2xx reply without a code is none of this platform's
  std::optional<long long> tooManyRequests;  // the code that says "too many requests"
};

// A webhook URL of the platform: its host and the start (and, where given, the end) of its path.
struct UrlPattern {
  std::string_view host;
  std::string_view pathStart;
  std::string_view pathEnd = {};
};

struct Platform {
  std::string_view name;  // as people know it: "WeCom"
  std::string_view
      urlExample;  // for --help: "https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=…"
  std::span<const UrlPattern> urls;  // empty for the webhooks the command does not know
  std::span<const Shape> shapes;     // the first is the platform's text message
  // Signs a request with the robot's secret at a time (milliseconds since 1970); null when the
  // platform's robots are not signed.
  void (*sign)(PostRequest& request, std::string_view secret, std::int64_t milliseconds) = nullptr;
  ReplyRule reply;
  // Whether the path's segment at index (0 for the first) is secret; null: those that look like
  // tokens. The userinfo, every query value and the fragment are secret on every platform.
  bool (*secretSegment)(std::size_t index, std::string_view segment) = nullptr;

  const Shape& textShape() const { return shapes.front(); }
  // The platform's picture message, or null.
  const Shape* pictureShape() const;
  bool owns(const Shape& shape) const;
};

}  // namespace tovrenic
