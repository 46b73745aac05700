#include "web/WebRequest.h"

#include <memory>
#include <new>
#include <string>
#include <utility>

#include "web/RequestPipeline.h"
#include "web/ResponseDecoding.h"

// The forms of the request routine and its frame, which every system shares; the pipeline
// itself is written once per system (WebRequestCurl.cpp, WebRequestWinHttp.cpp).

namespace tovrenic {

Text DefaultRequest(WebRequestCall& call, const RequestControl& control) {
  return WebRequest(call, control);
}

Text WebRequest(const Text& url, const RequestControl& control) {
  WebRequestCall call;
  call.url = url;
  return WebRequest(call, control);
}

PipelineEnd Fail(WebRequestCall& call, const StepFailure& failure) {
  call.failure = failure.failure;
  call.statusText = FailureText(failure.failure);
  return {failure.leave, false};
}

void TakeBody(WebRequestCall& call, std::string body, RegexObject& regex,
              const RequestControl& control, Text& result) {
  call.responseBytes = Bytes(std::make_shared<const std::string>(std::move(body)));
  bool outOfMemory = false;
  result = DecodeResponseBody(call.responseBytes, regex, control, &outOfMemory);
  if (outOfMemory) {
    call.failure = RequestFailure::kRead;
    call.statusText = FailureText(RequestFailure::kRead);
  }
}

Text RunRequest(WebRequestCall& call, const RequestControl& control, bool clientReady,
                const Pipeline& pipeline) {
  call.failure = RequestFailure::kNone;
  call.statusCode = 0;
  call.givenUp = false;
  call.failureReason.clear();
  call.certificateRefused = false;
  if (!clientReady) {
    Fail(call, StepFailure{RequestFailure::kPlatform});
    return Text();
  }

  RegexObject regex;
  Text result;
  PipelineEnd end;
  try {
    end = pipeline(regex, result);
  } catch (const std::bad_alloc&) {
    // The page the call was taking is let go with the pipeline; the query goes on without it.
    result = Text();
    call.responseBytes = Bytes();
    end = Fail(call, StepFailure{RequestFailure::kRead});
  }
  if (end.leave == Leave::kAtOnce) return Text();

  // The handles are closed. On the way out the front end may handle its pending messages; if
  // the request is to give up (also when that was asked for after the response headers were
  // taken), the call ends as a failed read with no text.
  if (!control.HandlePendingMessages()) {
    call.givenUp = true;
    if (end.answered) Fail(call, StepFailure{RequestFailure::kRead});
    return Text();
  }
  return result;
}

}  // namespace tovrenic
