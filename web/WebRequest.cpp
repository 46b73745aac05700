#include "web/WebRequest.h"

// The forms of the request routine that every system shares; the routine itself is written once
// per system (WebRequestCurl.cpp, WebRequestWinHttp.cpp).

namespace tovrenic {

Text DefaultRequest(WebRequestCall& call, const RequestControl& control) {
  return WebRequest(call, control);
}

Text WebRequest(const Text& url, const RequestControl& control) {
  WebRequestCall call;
  call.url = url;
  return WebRequest(call, control);
}

}  // namespace tovrenic
