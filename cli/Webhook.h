#pragma once

// Posting the briefing to a chat platform's group-robot webhook: message after message, each
// attempt signed afresh, a few retries, the platform's rate limit waited out within the time
// left, and everything shown without a secret.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/Destination.h"
#include "cli/Shown.h"
#include "web/RequestControl.h"
#include "web/WebRequest.h"

namespace tovrenic {

// A post waits out "too many requests" at most this often when no --max-time bounds it, and never
// longer than this at a time.
inline constexpr int kMostRateLimitWaits = 10;
inline constexpr std::chrono::seconds kLongestRateLimitWait{600};

// The post with its retries. The waits, the clocks and the request are given by the caller so
// that tests neither sleep nor leave the machine; report gets one line per attempt (UTF-8, URL
// shown).
struct PostSettings {
  using Clock = CancelToken::Clock;
  RequestRoutine request = DefaultRequest;
  // After no answer or a 5xx: the waits before the second and third attempts.
  std::vector<std::chrono::seconds> retryWaits = {std::chrono::seconds(2),
                                                  std::chrono::seconds(10)};
  std::function<void(std::chrono::seconds)> wait;  // sleeps when not given
  std::function<Clock::time_point()> now;          // Clock::now when not given
  std::function<std::int64_t()> signingTime;       // milliseconds since 1970; the system's clock
  std::chrono::milliseconds attemptLimit = std::chrono::seconds(60);  // each attempt; 0: none
  // Every attempt and wait of the post ends by then; a platform that keeps answering "too many
  // requests" is tried again until then.
  std::optional<Clock::time_point> deadline;
  std::string label;  // before every line of the post: "[post NAME] ", say
  std::function<void(const std::string& what)> attemptStarted;  // "posting to URL (attempt 1 of 3)"
  std::function<void(const std::string& line)> report;
  const SecretList* secrets = nullptr;  // hidden in every line; the destination's alone if null
};

// Posts the messages to the destination in order; a message that is not delivered ends the post.
// Nothing when every one was delivered; otherwise why not, as the report's last line says it
// ("[post NAME] the briefing was not posted to URL: ...").
std::optional<std::string> PostBriefing(const Destination& destination,
                                        const std::vector<OutgoingMessage>& messages,
                                        const PostSettings& settings);

}  // namespace tovrenic
