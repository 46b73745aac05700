#pragma once

// What the request routines of both systems share (WebRequestCurl.cpp, WebRequestWinHttp.cpp):
// how a step of the pipeline fails, and the frame around the pipeline, from resetting the call's
// results to the way out.

#include <functional>
#include <optional>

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

// One request: the call's typed results reset, the pipeline run (failure 700 instead when the
// system's HTTP client is not ready), then the way out, where the front end may handle its
// pending messages; a request asked to give up by then ends as a failed read with no text.
Text RunRequest(WebRequestCall& call, const RequestControl& control, bool clientReady,
                const Pipeline& pipeline);

}  // namespace tovrenic
