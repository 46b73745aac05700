#pragma once

// Posting the briefing to a chat platform's group-robot webhook: the JSON body in one of the
// shapes such webhooks take, the judgement of the reply, a few retries, and the URL shown
// without its secret.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "web/WebRequest.h"

namespace tovrenic {

// The template's placeholder: the one string that takes the briefing.
inline constexpr char kBriefingPlaceholder[] = "{{briefing}}";

// Nothing when templateText is a JSON document with the placeholder in exactly one of its string
// values; otherwise what is wrong with it.
std::optional<std::string> TemplateProblem(const std::string& templateText);

// The body posted: the briefing (UTF-8) with its CR LF line ends as LF, escaped as a JSON string
// in the chosen shape; for a template, the template with its placeholder replaced.
std::string PostBody(PostShape shape, const std::string& briefingUtf8,
                     const std::string& templateText = {});

// The URL as it may be shown: scheme, host (without user and password), port and path (a token
// in it as "…"), and each query parameter as its name and "=…" (one without a "=" as "…"), e.g.
// https://qyapi.example/cgi-bin/send?key=…
std::string ShownUrl(const std::string& url);

// text with every piece of url that ShownUrl hides replaced by "…".
std::string WithoutUrlSecrets(std::string text, const std::string& url);

// What one attempt came to. The reason is UTF-8, for standard error.
struct PostVerdict {
  bool delivered = false;
  bool retry = false;  // no connection, no answer in time, 5xx or 429
  std::string reason;
};

// Success is a 2xx status and, when the reply is a JSON object with an errcode (or else a code)
// member, that member being 0. No response, or one given up, is tried again.
PostVerdict JudgeReply(const WebRequestCall& call);

// The post with its retries. The waits and the request are given by the caller so that tests
// neither sleep nor leave the machine; report gets one line per attempt (UTF-8, URL shown).
struct PostSettings {
  RequestRoutine request = DefaultRequest;
  std::vector<std::chrono::seconds> retryWaits = {std::chrono::seconds(2),
                                                  std::chrono::seconds(10)};
  std::function<void(std::chrono::seconds)> wait;                     // sleeps when not given
  std::chrono::milliseconds attemptLimit = std::chrono::seconds(60);  // each attempt; 0: none
  std::function<void(int attempt, int attempts)> attemptStarted;
  std::function<void(const std::string& line)> report;
};

// True when the briefing was delivered.
bool PostBriefing(const std::string& url, const std::string& body, const PostSettings& settings);

}  // namespace tovrenic
