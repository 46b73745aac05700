#pragma once

// What the request routines of both systems share (WebRequestCurl.cpp, WebRequestWinHttp.cpp):
// how a step of the pipeline fails, and the frame around the pipeline, from resetting the call's
// results to the way out.

#include <functional>
#include <optional>
#include <string>

#include "regex/RegexObject.h"
#include "text/Text.h"
#include "web/RequestControl.h"
#include "web/RequestFailure.h"
#include "web/WebRequest.h"

namespace tovrenic {

// How a failed step leaves the request: through its way out, where the window may handle
// pending messages, or at once.
enum class Leave { kThroughEnd, kAtOnce };

struct StepFailure {
  RequestFailure failure;
  Leave leave = Leave::kThroughEnd;
};
using StepResult = std::optional<StepFailure>;
inline constexpr StepResult kStepDone = std::nullopt;

struct PipelineEnd {
  Leave leave = Leave::kThroughEnd;
  bool answered = false;  // the response headers were taken
};

// The call fails with that step's failure and its text.
PipelineEnd Fail(WebRequestCall& call, const StepFailure& failure);

// Sets up, sends and receives, and takes the response, decoding the body with the request's own
// regular-expression object into the result.
using Pipeline = std::function<PipelineEnd(RegexObject& regex, Text& result)>;

// The body, whole or as far as it was read, handed back as the call's bytes and decoded into
// result: one buffer serves both unless the page is converted. Memory that runs out in the
// conversion makes the call a failed read that keeps the page unconverted.
void TakeBody(WebRequestCall& call, std::string body, RegexObject& regex,
              const RequestControl& control, Text& result);

// One request: the call's typed results reset, the pipeline run (failure 700 instead when the
// system's HTTP client is not ready), then the way out, where the front end may handle its
// pending messages; a request asked to give up by then ends as a failed read with no text. Memory
// that runs out anywhere in the pipeline ends it as a failed read with no text too.
Text RunRequest(WebRequestCall& call, const RequestControl& control, bool clientReady,
                const Pipeline& pipeline);

}  // namespace tovrenic
