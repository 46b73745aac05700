#include "cli/Webhook.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "cli/LocaleText.h"
#include "web/RequestControl.h"
#include "web/RequestFailure.h"

namespace tovrenic {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kPlaceholder = kBriefingPlaceholder;

// A platform's reply is a few lines: a larger one is cut there and judged by what came.
constexpr std::size_t kReplyLimit = 64 * 1024;

// text without the robot's signing secret.
std::string WithoutSecret(std::string text, const std::string& secret) {
  if (secret.empty()) return text;
  for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
    text.replace(at, secret.size(), "…");
  }
  return text;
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

}  // namespace

std::optional<std::string> TemplateProblem(const std::string& templateText) {
  const Json json = Json::parse(templateText, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return "is not valid JSON (UTF-8)";
  const std::size_t count = CountPlaceholders(json);
  if (count == 0) return "has no string that holds " + std::string(kPlaceholder);
  if (count > 1) return "holds " + std::string(kPlaceholder) + " more than once";
  return std::nullopt;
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

namespace {

// One attempt, bounded by the settings' attempt limit and the post's deadline.
PostVerdict Attempt(const Destination& destination, const std::string& part,
                    const PostSettings& settings, std::chrono::milliseconds limit) {
  const std::int64_t signingTime = settings.signingTime
                                       ? settings.signingTime()
                                       : std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count();
  const PostRequest request = BuildPostRequest(destination, part, signingTime);
  WebRequestCall call;
  call.url = Text(request.url);
  call.method = RequestMethod::kPost;
  call.postBytes = Bytes(request.body);
  call.extraHeaders = Text(request.headers);
  // A secret goes there: the certificate is checked, and a redirect is an answer, not a way to
  // send the briefing elsewhere.
  call.verifyCertificate = true;
  call.noRedirect = true;
  call.bodyLimit = kReplyLimit;
  std::optional<CancelToken> deadline;
  if (limit.count() > 0) deadline.emplace(CancelToken::Clock::now() + limit);
  RequestControl control;
  control.cancel = deadline ? &*deadline : nullptr;
  settings.request(call, control);
  PostVerdict verdict = JudgeReply(destination, call);
  if (call.givenUp && !verdict.delivered) {
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(limit);
    verdict = {
        false, true, false, {}, "no answer within " + std::to_string(seconds.count()) + " s"};
  }
  return verdict;
}

std::string Seconds(std::chrono::seconds seconds) {
  return std::to_string(seconds.count()) + " s";
}

// A rate-limited post waits as asked, or twice as long each time from 2 s up to 30 s.
std::chrono::seconds RateLimitWait(const PostVerdict& verdict, int rateLimitedBefore) {
  if (verdict.retryAfter.count() > 0) return std::min(verdict.retryAfter, std::chrono::seconds(60));
  return std::chrono::seconds(std::min(30, 2 << std::min(rateLimitedBefore, 4)));
}

// One part of the post, through its attempts, told to the settings' report.
class PartPost {
 public:
  PartPost(const Destination& destination, const PostSettings& settings, std::string partNote)
      : destination_(destination),
        settings_(settings),
        shown_(ShownUrl(destination.url)),
        partNote_(std::move(partNote)),
        what_(partNote_.empty() ? "the briefing" : partNote_ + " of the briefing") {}

  // Nothing when the part was delivered; otherwise why not, as reported.
  std::optional<std::string> Post(const std::string& part) {
    for (int attempt = 1;; ++attempt) {
      std::optional<std::chrono::milliseconds> limit = AttemptLimit();
      if (!limit) return NotPosted("--max-time ran out");
      Started(attempt);
      PostVerdict verdict = Attempt(destination_, part, settings_, *limit);
      // A reply may quote what it was sent to, or the secret.
      verdict.reason = WithoutUrlSecrets(std::move(verdict.reason), destination_.url);
      verdict.reason = WithoutSecret(std::move(verdict.reason), destination_.secret);
      if (verdict.delivered) {
        Report(settings_.label + "posted " + (partNote_.empty() ? "" : partNote_ + " ") + "to " +
               shown_ + ": " + verdict.reason);
        return std::nullopt;
      }
      std::chrono::seconds wait{0};
      std::string note;
      if (verdict.rateLimited) {
        wait = RateLimitWait(verdict, rateLimited_++);
        note = " (too many requests)";
      } else if (verdict.retry && failures_ < Attempts() - 1) {
        wait = settings_.retryWaits[static_cast<std::size_t>(failures_++)];
        note = AttemptNote(failures_);
      } else {
        return NotPosted(verdict.reason +
                         (verdict.retry || failures_ > 0 ? AttemptNote(failures_ + 1) : ""));
      }
      if (settings_.deadline && Now() + wait >= *settings_.deadline) {
        return NotPosted(verdict.reason + note + "; --max-time runs out before another attempt");
      }
      Report(settings_.label + "post to " + shown_ + ": " + verdict.reason + note +
             "; trying again in " + Seconds(wait));
      Pause(wait);
    }
  }

 private:
  PostSettings::Clock::time_point Now() const {
    return settings_.now ? settings_.now() : PostSettings::Clock::now();
  }
  int Attempts() const { return static_cast<int>(settings_.retryWaits.size()) + 1; }
  std::string AttemptNote(int attempt) const {
    return " (attempt " + std::to_string(attempt) + " of " + std::to_string(Attempts()) + ")";
  }

  // The attempt's own limit, and no more than the time left; nothing when none is left.
  std::optional<std::chrono::milliseconds> AttemptLimit() const {
    std::chrono::milliseconds limit = settings_.attemptLimit;
    if (!settings_.deadline) return limit;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*settings_.deadline - Now());
    if (left.count() <= 0) return std::nullopt;
    return limit.count() <= 0 || left < limit ? left : limit;
  }

  void Started(int attempt) const {
    if (!settings_.attemptStarted) return;
    std::string note = partNote_;
    if (attempt > 1) {
      note += (note.empty() ? "" : ", ") + std::string("attempt ") + std::to_string(attempt);
    }
    settings_.attemptStarted(settings_.label + "posting to " + shown_ +
                             (note.empty() ? "" : " (" + note + ")"));
  }

  void Report(const std::string& line) const {
    if (settings_.report) settings_.report(line);
  }

  std::string NotPosted(const std::string& reason) const {
    std::string failure = settings_.label + what_ + " was not posted to " + shown_ + ": " + reason;
    Report("tovrenic-briefing: " + failure);
    return failure;
  }

  void Pause(std::chrono::seconds seconds) const {
    if (settings_.wait) {
      settings_.wait(seconds);
    } else {
      std::this_thread::sleep_for(seconds);
    }
  }

  const Destination& destination_;
  const PostSettings& settings_;
  const std::string shown_;
  const std::string partNote_;
  const std::string what_;
  int failures_ = 0;
  int rateLimited_ = 0;
};

}  // namespace

std::optional<std::string> PostBriefing(const Destination& destination,
                                        const std::string& briefingUtf8,
                                        const PostSettings& settings) {
  const std::vector<std::string> parts = SplitForDestination(destination, briefingUtf8);
  for (std::size_t index = 0; index < parts.size(); ++index) {
    const std::string partNote = parts.size() == 1 ? ""
                                                   : "part " + std::to_string(index + 1) + " of " +
                                                         std::to_string(parts.size());
    if (std::optional<std::string> failure =
            PartPost(destination, settings, partNote).Post(parts[index])) {
      return failure;
    }
  }
  return std::nullopt;
}

}  // namespace tovrenic
