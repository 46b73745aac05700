#include "cli/Webhook.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "cli/LocaleText.h"
#include "web/RequestControl.h"
#include "web/RequestFailure.h"

namespace tovrenic {
namespace {

// Keeps the members in the template's order.
using Json = nlohmann::ordered_json;

constexpr std::string_view kPlaceholder = kBriefingPlaceholder;
constexpr std::size_t kShownMessageLimit = 500;

std::string Dump(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::size_t CountPlaceholders(const Json& json) {
  if (json.is_string()) {
    const std::string& text = json.get_ref<const std::string&>();
    std::size_t count = 0;
    for (std::size_t at = text.find(kPlaceholder); at != std::string::npos;
         at = text.find(kPlaceholder, at + kPlaceholder.size())) {
      ++count;
    }
    return count;
  }
  std::size_t count = 0;
  if (json.is_structured()) {
    for (const Json& item : json) count += CountPlaceholders(item);
  }
  return count;
}

void FillPlaceholder(Json& json, const std::string& briefing) {
  if (json.is_string()) {
    std::string& text = json.get_ref<std::string&>();
    const std::size_t at = text.find(kPlaceholder);
    if (at != std::string::npos) text.replace(at, kPlaceholder.size(), briefing);
  } else if (json.is_structured()) {
    for (Json& item : json) FillPlaceholder(item, briefing);
  }
}

std::string WithLfLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// What the reply says about itself: errcode (or code) and errmsg (or msg), when it is JSON.
struct ReplyMembers {
  std::optional<Json> code;
  std::string message;
};

ReplyMembers ReadReply(const Bytes& body) {
  ReplyMembers members;
  const Json reply = Json::parse(body.view(), nullptr, /*allow_exceptions=*/false);
  if (!reply.is_object()) return members;
  for (const char* name : {"errcode", "code"}) {
    if (reply.contains(name)) {
      members.code = reply.at(name);
      break;
    }
  }
  for (const char* name : {"errmsg", "msg"}) {
    const auto found = reply.find(name);
    if (found != reply.end() && found->is_string()) {
      members.message = found->get<std::string>();
      break;
    }
  }
  if (members.message.size() > kShownMessageLimit) {
    std::size_t cut = kShownMessageLimit;
    while (cut > 0 && (static_cast<unsigned char>(members.message[cut]) & 0xC0) == 0x80) --cut;
    members.message = members.message.substr(0, cut) + "…";
  }
  return members;
}

bool IsZero(const Json& code) {
  return code.is_number_integer() && code.get<long long>() == 0;
}

}  // namespace

std::optional<std::string> TemplateProblem(const std::string& templateText) {
  const Json json = Json::parse(templateText, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return "is not valid JSON (UTF-8)";
  const std::size_t count = CountPlaceholders(json);
  if (count == 0) return "has no string that holds " + std::string(kPlaceholder);
  if (count > 1) return "holds " + std::string(kPlaceholder) + " more than once";
  return std::nullopt;
}

std::string PostBody(PostShape shape, const std::string& briefingUtf8,
                     const std::string& templateText) {
  const std::string text = WithLfLineEnds(briefingUtf8);
  switch (shape) {
    case PostShape::MsgType:
      return Dump(Json{{"msgtype", "text"}, {"text", Json{{"content", text}}}});
    case PostShape::MsgUnderscoreType:
      return Dump(Json{{"msg_type", "text"}, {"content", Json{{"text", text}}}});
    case PostShape::Template:
      break;
  }
  Json json = Json::parse(templateText, nullptr, /*allow_exceptions=*/false);
  FillPlaceholder(json, text);
  return Dump(json);
}

namespace {

// A path segment that looks like a token: 16 characters or more of letters, digits and the
// marks tokens are written with ("-", "_", ".", "~", ":", ";", "=", "+", "%"), a digit among
// them. Some webhooks carry their secret there instead of in the query.
bool LooksLikeToken(std::string_view segment) {
  if (segment.size() < 16) return false;
  bool digit = false;
  for (const char c : segment) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum && std::string_view("-_.~:;=+%").find(c) == std::string_view::npos) return false;
    digit = digit || (c >= '0' && c <= '9');
  }
  return digit;
}

// A URL taken apart as far as showing it needs: what may be shown, and the pieces that may be
// secret (user and password, query values, tokens in the path), for hiding them elsewhere too.
struct UrlParts {
  std::string shown;
  std::vector<std::string> secrets;
};

void AddPath(UrlParts& parts, std::string_view path) {
  for (std::size_t start = 0; start < path.size();) {
    const std::size_t end = std::min(path.find('/', start + 1), path.size());
    const std::string_view segment = path.substr(start, end - start);  // with its "/"
    if (LooksLikeToken(segment.substr(1))) {
      parts.shown += "/…";
      parts.secrets.emplace_back(segment.substr(1));
    } else {
      parts.shown += segment;
    }
    start = end;
  }
}

// Each parameter as its name and "=…"; one without a "=" may be the secret itself: "…".
void AddQuery(UrlParts& parts, std::string_view query) {
  char separator = '?';
  for (std::size_t start = 0; start <= query.size();) {
    const std::size_t end = std::min(query.find('&', start), query.size());
    const std::string_view parameter = query.substr(start, end - start);
    const std::size_t equals = parameter.find('=');
    if (!parameter.empty()) {
      parts.shown += separator;
      parts.shown += equals == std::string_view::npos
                         ? std::string("…")
                         : std::string(parameter.substr(0, equals)) + "=…";
      parts.secrets.emplace_back(equals == std::string_view::npos ? parameter
                                                                  : parameter.substr(equals + 1));
      separator = '&';
    }
    start = end + 1;
  }
}

UrlParts TakeApart(const std::string& url) {
  UrlParts parts;
  const std::size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) {
    parts.shown = "(the URL)";
    parts.secrets.push_back(url);
    return parts;
  }
  const std::size_t hostAt = schemeEnd + 3;
  const std::size_t pathAt = std::min(url.find_first_of("/?#", hostAt), url.size());
  std::string authority = url.substr(hostAt, pathAt - hostAt);
  const std::size_t at = authority.rfind('@');
  if (at != std::string::npos) {
    const std::string user = authority.substr(0, at);
    const std::size_t colon = user.find(':');
    parts.secrets.push_back(user.substr(0, colon));
    if (colon != std::string::npos) parts.secrets.push_back(user.substr(colon + 1));
    authority.erase(0, at + 1);
  }
  parts.shown = url.substr(0, hostAt) + authority;
  const std::size_t queryAt = std::min(url.find_first_of("?#", pathAt), url.size());
  AddPath(parts, std::string_view(url).substr(pathAt, queryAt - pathAt));
  if (queryAt < url.size() && url[queryAt] == '?') {
    const std::size_t queryEnd = std::min(url.find('#', queryAt), url.size());
    AddQuery(parts, std::string_view(url).substr(queryAt + 1, queryEnd - queryAt - 1));
  }
  if (const std::size_t hash = url.find('#', pathAt); hash != std::string::npos) {
    parts.secrets.push_back(url.substr(hash + 1));
  }
  return parts;
}

}  // namespace

std::string ShownUrl(const std::string& url) {
  return TakeApart(url).shown;
}

std::string WithoutUrlSecrets(std::string text, const std::string& url) {
  // Shorter pieces are no secret and could stand in the text by chance.
  constexpr std::size_t kShortestSecret = 6;
  for (const std::string& secret : TakeApart(url).secrets) {
    if (secret.size() < kShortestSecret) continue;
    for (std::size_t at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + 3)) {
      text.replace(at, secret.size(), "…");
    }
  }
  return text;
}

PostVerdict JudgeReply(const WebRequestCall& call) {
  PostVerdict verdict;
  const std::string status = TextToUtf8(call.statusText);
  const int code = call.statusCode;
  if (NoResponse(call.failure) || call.givenUp || code == 0) {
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
  const ReplyMembers reply = ReadReply(call.responseBytes);
  const std::string message = reply.message.empty() ? "" : ": " + reply.message;
  if (code < 200 || code > 299) {
    verdict.retry = code >= 500 || code == 429;
    verdict.reason = status + message;
    return verdict;
  }
  if (reply.code && !IsZero(*reply.code)) {
    verdict.reason = status + ", errcode " + Dump(*reply.code) + message;
    return verdict;
  }
  verdict.delivered = true;
  verdict.reason = status;
  return verdict;
}

namespace {

// One attempt, bounded in all by the settings' attempt limit.
PostVerdict Attempt(const std::string& url, const std::string& body, const PostSettings& settings) {
  WebRequestCall call;
  call.url = Text(url);
  call.method = RequestMethod::kPost;
  call.postBytes = Bytes(body);
  call.extraHeaders = Text("Content-Type: application/json; charset=utf-8");
  // A secret goes there: the certificate is checked, and a redirect is an answer, not a way to
  // send the briefing elsewhere.
  call.verifyCertificate = true;
  call.noRedirect = true;
  // A limit of zero sets none.
  std::optional<CancelToken> deadline;
  if (settings.attemptLimit.count() > 0) {
    deadline.emplace(CancelToken::Clock::now() + settings.attemptLimit);
  }
  RequestControl control;
  control.cancel = deadline ? &*deadline : nullptr;
  settings.request(call, control);
  PostVerdict verdict = JudgeReply(call);
  if (call.givenUp && !verdict.delivered) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(settings.attemptLimit);
    verdict = {false, true, "no answer within " + std::to_string(seconds.count()) + " s"};
  }
  return verdict;
}

}  // namespace

bool PostBriefing(const std::string& url, const std::string& body, const PostSettings& settings) {
  const std::string shown = ShownUrl(url);
  const int attempts = static_cast<int>(settings.retryWaits.size()) + 1;
  const auto report = [&](const std::string& line) {
    if (settings.report) settings.report(line);
  };
  for (int attempt = 1;; ++attempt) {
    if (settings.attemptStarted) settings.attemptStarted(attempt, attempts);
    PostVerdict verdict = Attempt(url, body, settings);
    // A reply may quote what it was sent to.
    verdict.reason = WithoutUrlSecrets(std::move(verdict.reason), url);
    if (verdict.delivered) {
      report("posted to " + shown + ": " + verdict.reason);
      return true;
    }
    const bool again = verdict.retry && attempt < attempts;
    const std::string note = attempt > 1 || again ? " (attempt " + std::to_string(attempt) +
                                                        " of " + std::to_string(attempts) + ")"
                                                  : "";
    if (!again) {
      report("tovrenic-briefing: the briefing was not posted to " + shown + ": " + verdict.reason +
             note);
      return false;
    }
    const std::chrono::seconds pause = settings.retryWaits[static_cast<std::size_t>(attempt - 1)];
    report("post to " + shown + ": " + verdict.reason + note + "; trying again in " +
           std::to_string(pause.count()) + " s");
    if (settings.wait) {
      settings.wait(pause);
    } else {
      std::this_thread::sleep_for(pause);
    }
  }
}

}  // namespace tovrenic
