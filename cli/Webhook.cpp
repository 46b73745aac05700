/*
 * Posts each message in order until one is not delivered. For each message, a MessagePost loops
 * over attempts: it works out the attempt's time limit from attemptLimit and the deadline, and
 * Attempt signs and sends one request through settings.request, then judges the reply. A "too many
 * requests" reply is waited out, or refused when the wait is too long or comes too often. Another
 * retryable failure uses the next of settings.retryWaits, and anything else ends the post. Every
 * line reported and every failure returned passes through ShownUrl and the secret list.
 */
#include "cli/Webhook.h"

#include <algorithm>
#include <string_view>
#include <thread>
#include <utility>

#include "web/RequestControl.h"

namespace tovrenic {
namespace {

// A platform's reply is a few lines: a larger one is cut there and judged by what came.
constexpr std::size_t kReplyLimit = 64 * 1024;

// One attempt, bounded by the settings' attempt limit and the post's deadline.
PostVerdict Attempt(const Destination& destination, const OutgoingMessage& message,
                    const PostSettings& settings, const SecretList& secrets,
                    std::chrono::milliseconds limit) {
  // Read anew for each attempt, so a retry is signed with its own time; settings.signingTime lets
  // a caller fix it.
  const std::int64_t signingTime = settings.signingTime
                                       ? settings.signingTime()
                                       : std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count();
  const PostRequest request = BuildPostRequest(destination, message, signingTime);
  WebRequestCall call;
  call.url = Text(request.url);
  call.method = request.method;
  call.postBytes = Bytes(request.body);
  call.extraHeaders = Text(request.headers);
  // A secret goes there: the certificate is checked, and a redirect is an answer, not a way to
  // send the briefing elsewhere.
  call.verifyCertificate = true;
  call.noRedirect = true;
  call.bodyLimit = kReplyLimit;
  std::optional<CancelToken> deadline;
  // A zero limit builds no token, and the request then runs without a deadline of its own.
  if (limit.count() > 0) deadline.emplace(CancelToken::Clock::now() + limit);
  RequestControl control;
  // The pointer is into the local optional, so it is good only for the settings.request call
  // below.
  control.cancel = deadline ? &*deadline : nullptr;
  settings.request(call, control);
  PostVerdict verdict = JudgeReply(destination, call, secrets);
  if (call.givenUp && !verdict.delivered) {
    // Rounded up, so a limit of 1500 ms is reported as "no answer within 2 s".
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(limit);
    verdict = {
        false, true, false, {}, "no answer within " + std::to_string(seconds.count()) + " s"};
  }
  return verdict;
}

std::string Seconds(std::chrono::seconds seconds) {
  return std::to_string(seconds.count()) + " s";
}

// One message of the post, through its attempts, told to the settings' report.
class MessagePost {
 public:
  MessagePost(const Destination& destination, const PostSettings& settings,
              const SecretList& secrets, const OutgoingMessage& message)
      : destination_(destination),
        settings_(settings),
        secrets_(secrets),
        message_(message),
        shown_(ShownUrl(destination.url, destination.platform)),
        what_(message.note.empty() ? "the briefing" : message.note + " of the briefing") {}

  // Nothing when the message was delivered; otherwise why not, as reported.
  std::optional<std::string> Post() {
    // attempt counts every attempt, rate-limited ones included, for Started. failures_ counts only
    // failures that were retried, for AttemptNote.
    for (int attempt = 1;; ++attempt) {
      std::optional<std::chrono::milliseconds> limit = AttemptLimit();
      // The deadline has already passed, so not even a first attempt is made.
      if (!limit) return NotPosted("--max-time ran out");
      Started(attempt);
      const PostVerdict verdict = Attempt(destination_, message_, settings_, secrets_, *limit);
      if (verdict.delivered) {
        Report(settings_.label + "posted " + (message_.note.empty() ? "" : message_.note + " ") +
               "to " + shown_ + ": " + verdict.reason);
        return std::nullopt;
      }
      std::chrono::seconds wait{0};
      std::string note;
      if (verdict.rateLimited) {
        if (std::optional<std::string> refused = RateLimitRefused(verdict)) {
          return NotPosted(verdict.reason + " (too many requests); " + *refused);
        }
        wait = RateLimitWait(verdict);
        note = " (too many requests)";
      } else if (verdict.retry && failures_ < Attempts() - 1) {
        wait = settings_.retryWaits[static_cast<std::size_t>(failures_++)];
        note = AttemptNote(failures_);
      } else {
        return NotPosted(verdict.reason +
                         (verdict.retry || failures_ > 0 ? AttemptNote(failures_ + 1) : ""));
      }
      // The wait must end before the deadline for another attempt to start; ending exactly at it
      // counts as too late.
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

  // Why "too many requests" ends the post rather than being waited out: the platform asks for
  // longer than the time left, or, with no --max-time, for longer than a post waits or once too
  // often.
  std::optional<std::string> RateLimitRefused(const PostVerdict& verdict) {
    const std::chrono::seconds asked = verdict.retryAfter;
    const std::string askedText = "the platform asked to wait " + Seconds(asked);
    if (settings_.deadline) {
      // The time left is rounded down. An ask of 0 s (no retry time given) is never refused while
      // a deadline is set.
      const auto left = std::chrono::floor<std::chrono::seconds>(*settings_.deadline - Now());
      if (asked.count() > 0 && asked >= left) {
        return askedText + ", more than --max-time leaves (" + Seconds(left) + ")";
      }
      return std::nullopt;
    }
    if (asked > kLongestRateLimitWait) {
      return askedText + ", longer than a post waits (" + Seconds(kLongestRateLimitWait) + ")";
    }
    // Counted only when there is no deadline: the eleventh rate-limited reply ends the post.
    if (++rateLimitWaits_ > kMostRateLimitWaits) {
      return "still so after " + std::to_string(kMostRateLimitWaits) + " waits";
    }
    return std::nullopt;
  }

  // As long as the platform asked, or twice as long each time from 2 s up to 30 s.
  std::chrono::seconds RateLimitWait(const PostVerdict& verdict) {
    const int before = rateLimited_++;
    if (verdict.retryAfter.count() > 0) return verdict.retryAfter;
    // With no time asked, the waits run 2, 4, 8, 16, 30, 30… s, because 2 << 4 = 32 is capped at
    // 30.
    return std::chrono::seconds(std::min(30, 2 << std::min(before, 4)));
  }

  // The attempt's own limit, and no more than the time left; nothing when none is left.
  std::optional<std::chrono::milliseconds> AttemptLimit() const {
    std::chrono::milliseconds limit = settings_.attemptLimit;
    if (!settings_.deadline) return limit;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*settings_.deadline - Now());
    if (left.count() <= 0) return std::nullopt;
    // For example, a limit of 60 s with 12.5 s left gives 12500 ms. A limit of 0 means none, so
    // all the time left is given.
    return limit.count() <= 0 || left < limit ? left : limit;
  }

  void Started(int attempt) const {
    if (!settings_.attemptStarted) return;
    std::string note = message_.note;
    if (attempt > 1) {
      // Only for a later attempt, so the first is shown with the message's note alone.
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
    // The report's line carries the program's name, while the returned failure does not.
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

  // References to the caller's objects: a MessagePost must not outlive them, and PostBriefing
  // makes and uses each one within one statement.
  const Destination& destination_;
  const PostSettings& settings_;
  const SecretList& secrets_;
  const OutgoingMessage& message_;
  const std::string shown_;
  const std::string what_;
  int failures_ = 0;
  int rateLimited_ = 0;
  // Counted across the whole message, so the backoff and the limit of waits carry over between
  // attempts.
  int rateLimitWaits_ = 0;
};

}  // namespace

std::optional<std::string> PostBriefing(const Destination& destination,
                                        const std::vector<OutgoingMessage>& messages,
                                        const PostSettings& settings) {
  // Used only when the caller gives no list: it hides the destination URL's secret pieces and its
  // secret.
  SecretList own;
  if (settings.secrets == nullptr) {
    own.AddUrl(destination.url, destination.platform);
    own.Add(destination.secret);
  }
  const SecretList& secrets = settings.secrets != nullptr ? *settings.secrets : own;
  // Messages after the first that fails are not tried.
  for (const OutgoingMessage& message : messages) {
    if (std::optional<std::string> failure =
            MessagePost(destination, settings, secrets, message).Post()) {
      return failure;
    }
  }
  return std::nullopt;
}

}  // namespace tovrenic
