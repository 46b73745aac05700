#pragma once

// Posting the briefing to a chat platform's group-robot webhook: part after part, each attempt
// signed afresh, a few retries, the platform's rate limit waited out, and the URL shown without
// its secret.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Destination.h"
#include "web/RequestControl.h"
#include "web/WebRequest.h"

namespace tovrenic {

// Nothing when templateText is a JSON document with the placeholder in exactly one of its string
// values; otherwise what is wrong with it.
std::optional<std::string> TemplateProblem(const std::string& templateText);

// The URL as it may be shown: scheme, host (without user and password), port and path (a token
// in it as "…"), and each query parameter as its name and "=…" (one without a "=" as "…"), e.g.
// https://qyapi.example/cgi-bin/send?key=…
std::string ShownUrl(const std::string& url);

// text with every piece of url that ShownUrl hides replaced by "…".
std::string WithoutUrlSecrets(std::string text, const std::string& url);

// The post with its retries, part after part. The waits, the clocks and the request are given by
// the caller so that tests neither sleep nor leave the machine; report gets one line per attempt
// (UTF-8, URL shown).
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
};

// Posts the briefing (UTF-8) to the destination in as many parts as it takes, in order; a part
// that is not delivered ends the post. Nothing when every part was delivered; otherwise why
// not, as the report's last line says it ("[post NAME] the briefing was not posted to URL: ...").
std::optional<std::string> PostBriefing(const Destination& destination,
                                        const std::string& briefingUtf8,
                                        const PostSettings& settings);

}  // namespace tovrenic
