// How a reply is read, for every platform alike: no answer, too many requests, a refusal by
// status, and a 2xx reply judged by the platform's rule. The reply is JSON from outside: it is
// parsed only when shallow, and every piece of it is shown through Shown().

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <limits>

#include "cli/BoundedJson.h"
#include "cli/Destination.h"
#include "cli/LocaleText.h"
#include "web/RequestFailure.h"

namespace tovrenic {
namespace {

using Json = nlohmann::json;

// Lengths given to Shown for the status text, the platform's code and its message.
constexpr std::size_t kShownStatus = 100;
constexpr std::size_t kShownCode = 32;
constexpr std::size_t kShownMessage = 500;

// What the reply says about itself.
struct Reply {
  // Stays null when the body is too deep, not JSON or not an object.
  Json json;             // an object, or null
  bool tooDeep = false;  // JSON nested past kReplyDepthLimit, left unread
  // Points into json at the first code member found, whatever its type; null when none is present.
  const Json* code = nullptr;
  std::string message;  // the platform's own words, or a short plain-text reply
};

// A short plain-text reply (Slack answers "ok" or the error's name) as it may be shown.
std::string PlainReply(std::string_view text) {
  // Example: "ok\r\n" becomes "ok"; a body with a tab, a non-ASCII byte or more than 200
  // characters gives an empty string, which callers read as no message.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.remove_suffix(1);
  }
  const bool printable = std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
  });
  return printable && text.size() <= 200 ? std::string(text) : std::string();
}

Reply ReadReply(const Bytes& body, const ReplyRule& rule) {
  Reply reply;
  // The depth is checked before parsing, so a deeply nested body is never handed to the parser.
  if (!JsonNestsWithin(body.view(), kReplyDepthLimit)) {
    reply.tooDeep = true;
    return reply;
  }
  // Without exceptions, a body that is not JSON parses to a discarded value, which is not an
  // object and so takes the plain-text path.
  Json json = Json::parse(body.view(), nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) {
    reply.message = PlainReply(body.view());
    return reply;
  }
  reply.json = std::move(json);
  const auto member = [&reply](std::string_view name) -> const Json* {
    const auto found = reply.json.find(name);
    return found == reply.json.end() ? nullptr : &*found;
  };
  std::array<std::string_view, 3> codes = rule.codeMembers;
  // Other kinds ignore the rule's members and look for errcode, then code, so a failure code can
  // still be reported.
  if (rule.kind != ReplyKind::Code) codes = {"errcode", "code"};
  for (const std::string_view name : codes) {
    // Empty names, such as an unused third slot, are skipped.
    if (!name.empty() && (reply.code = member(name)) != nullptr) break;
  }
  // The first of these that is a string is the message; a member of another type is passed over
  // for the next.
  for (const char* name : {"errmsg", "msg", "description", "message", "error", "StatusMessage"}) {
    const Json* found = member(name);
    if (found != nullptr && found->is_string()) {
      reply.message = found->get_ref<const std::string&>();
      break;
    }
  }
  return reply;
}

bool IsInteger(const Json* code, long long value) {
  // A string "0" or a floating 0.0 does not match.
  return code != nullptr && code->is_number_integer() && code->get<long long>() == value;
}

// The wait a rate-limited reply asks for: a Retry-After header of seconds, or a retry_after
// member (Telegram's in its parameters). A number too large to hold is as long as can be.
std::chrono::seconds AskedWait(const WebRequestCall& call, const Reply& reply) {
  constexpr long long kLongest = std::numeric_limits<int>::max();
  std::string headers(call.responseHeaders.view());
  std::transform(headers.begin(), headers.end(), headers.begin(), [](char c) {
    // Lower-cased so the header name matches whatever case the server used.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  // The leading LF makes the name match only at the start of a header line, not inside another
  // name such as x-retry-after.
  constexpr std::string_view kHeader = "\nretry-after:";
  if (const std::size_t at = headers.find(kHeader); at != std::string::npos) {
    std::size_t from = at + kHeader.size();
    while (from < headers.size() && headers[from] == ' ') ++from;
    long long seconds = 0;
    const auto [end, error] =
        std::from_chars(headers.data() + from, headers.data() + headers.size(), seconds);
    // A value too large for long long becomes kLongest; zero, a negative number or a non-number
    // such as an HTTP date falls through to the body.
    if (error == std::errc::result_out_of_range) return std::chrono::seconds(kLongest);
    if (error == std::errc() && seconds > 0) {
      return std::chrono::seconds(std::min(seconds, kLongest));
    }
  }
  const Json* after = nullptr;
  if (reply.json.is_object()) {
    const auto parameters = reply.json.find("parameters");
    // A retry_after inside parameters wins; the top-level retry_after is read only when parameters
    // lacks one.
    if (parameters != reply.json.end() && parameters->is_object() &&
        parameters->contains("retry_after")) {
      after = &parameters->at("retry_after");
    } else if (reply.json.contains("retry_after")) {
      after = &reply.json.at("retry_after");
    }
  }
  if (after != nullptr && after->is_number() && after->get<double>() > 0) {
    // Adding 0.999 before truncation rounds up: 1.5 seconds asks for 2, while 2 stays 2.
    const double seconds = after->get<double>() + 0.999;
    return std::chrono::seconds(
        seconds >= static_cast<double>(kLongest) ? kLongest : static_cast<long long>(seconds));
  }
  // Zero means no wait was asked for.
  return std::chrono::seconds(0);
}

PostVerdict Verdict(bool delivered, std::string reason) {
  PostVerdict verdict;
  verdict.delivered = delivered;
  verdict.reason = std::move(reason);
  return verdict;
}

// A 2xx reply that is no "too many requests", as the platform's rule reads it.
PostVerdict JudgeSuccess(const Platform& platform, const WebRequestCall& call, const Reply& reply,
                         const std::string& status, const std::string& said,
                         const std::string& withCode) {
  const ReplyRule& rule = platform.reply;
  const std::string notTheReply =
      status + ", not the reply " + std::string(platform.name) + " gives";
  if (reply.tooDeep) {
    return Verdict(false, notTheReply + " (JSON nested deeper than " +
                              std::to_string(kReplyDepthLimit) + " levels)");
  }
  switch (rule.kind) {
    case ReplyKind::Code:
      // A Code reply without any code member passes on its status alone unless the rule requires
      // the code.
      if (reply.code == nullptr) {
        return rule.codeRequired
                   ? Verdict(false, notTheReply + " (no " + std::string(rule.codeName) + ")")
                   : Verdict(true, status);
      }
      return IsInteger(reply.code, 0) ? Verdict(true, status) : Verdict(false, withCode);
    case ReplyKind::PlainOk:
      // Read from the raw body, not from reply.message, which for JSON holds a member's text.
      if (PlainReply(call.responseBytes.view()) == "ok") return Verdict(true, status);
      return Verdict(false, reply.message.empty() ? notTheReply + " (no \"ok\")" : status + said);
    case ReplyKind::OkTrue: {
      if (!reply.json.is_object()) return Verdict(false, notTheReply + " (no \"ok\")");
      const auto ok = reply.json.find("ok");
      // Anything but a present ok equal to true fails, with the platform's message if it gave one.
      return ok != reply.json.end() && *ok == true ? Verdict(true, status)
                                                   : Verdict(false, status + said);
    }
    case ReplyKind::Status:
      break;
  }
  return Verdict(true, status);
}

}  // namespace

PostVerdict JudgeReply(const Destination& destination, const WebRequestCall& call,
                       const SecretList& secrets) {
  const std::string status = Shown(TextToUtf8(call.statusText), secrets, kShownStatus);
  const int code = call.statusCode;
  // No reply to judge: the transport failed, the call was abandoned, or there is no status.
  if (NoResponse(call.failure) || call.givenUp || code == 0) {
    PostVerdict verdict;
    // Every no-answer case is retried except a refused certificate.
    verdict.retry = !call.certificateRefused;
    verdict.reason = call.certificateRefused
                         ? status +
                               ": the server's certificate was not accepted (it must be "
                               "valid for the host and signed by an authority the system "
                               "trusts)"
                     : status.empty() ? std::string("no answer")
                                      : status;
    return verdict;
  }
  const Platform& platform = *destination.platform;
  const ReplyRule& rule = platform.reply;
  const Reply reply = ReadReply(call.responseBytes, rule);
  const std::string said =
      reply.message.empty() ? "" : ": " + Shown(reply.message, secrets, kShownMessage);
  // Non-Code kinds read errcode or code, so the reason calls it errcode.
  const std::string codeName(rule.kind == ReplyKind::Code ? rule.codeName : "errcode");
  // Example: status text S, code 7 and message "bad" give "S, errcode 7: bad"; without a code it
  // is "S: bad".
  const std::string withCode =
      reply.code != nullptr
          ? status + ", " + codeName + " " +
                Shown(reply.code->dump(-1, ' ', false, Json::error_handler_t::replace), secrets,
                      kShownCode) +
                said
          : status + said;
  const bool success = code >= 200 && code <= 299;
  // HTTP 429 is rate limiting on every platform; a platform's too-many code counts only inside a
  // 2xx reply.
  if (code == 429 ||
      (success && rule.tooManyRequests && IsInteger(reply.code, *rule.tooManyRequests))) {
    PostVerdict verdict;
    verdict.rateLimited = true;
    verdict.retryAfter = AskedWait(call, reply);
    verdict.reason = withCode;
    return verdict;
  }
  if (!success) {
    PostVerdict verdict = Verdict(false, status + said);
    // Only 5xx refusals are retried; a 4xx other than 429 is final.
    verdict.retry = code >= 500;
    return verdict;
  }
  return JudgeSuccess(platform, call, reply, status, said, withCode);
}

}  // namespace tovrenic
