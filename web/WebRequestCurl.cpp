#include "web/WebRequest.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "regex/RegexObject.h"
#include "text/TextPrimitives.h"
#include "web/CurlHandles.h"
#include "web/RedirectsByHand.h"
#include "web/RequestFailure.h"
#include "web/RequestHeaders.h"
#include "web/RequestPipeline.h"
#include "web/ResponseDecoding.h"
#include "web/SharedCaches.h"
#include "web/Transfer.h"
#include "web/UnresolvedNames.h"
#include "web/UrlCracking.h"

namespace tovrenic {
namespace {

constexpr long long kDefaultTimeoutMs = 30000;
constexpr int kMaxRedirects = 10;

// Everything one request owns while it is set up and runs; it stays in the request's frame, so
// its handles are closed before the call returns, on every path.
struct Request {
  Request(WebRequestCall& c, const RequestControl& r) : call(c), control(r) {}
  WebRequestCall& call;
  const RequestControl& control;
  CrackedUrl target;
  CURL* easy = nullptr;
  long long timeoutMs = kDefaultTimeoutMs;
  Bytes body;
  bool sendsBody = false;
  bool followsByHand = false;  // a HEAD with a body follows its redirects itself
  HeaderList headerList;
  Exchange exchange;
  // Last, so that it is cleaned up first, while what it was given still lives.
  EasyHandle handle;
};

StepResult CrackTarget(Request& request) {
  std::optional<CrackedUrl> target = CrackUrl(request.call.url);
  if (!target) return StepFailure{RequestFailure::kUrl};
  request.target = std::move(*target);
  return kStepDone;
}

// A named proxy, which carries http and https alike; without one, the proxies the user's
// environment names (http_proxy, https_proxy, all_proxy, with no_proxy's exceptions), as the
// system's own programs take them, or a direct connection. No user agent of the client's own:
// the header block brings it.
StepResult OpenSession(Request& request) {
  request.handle.reset(curl_easy_init());
  CURL* const easy = request.easy = request.handle.get();
  const Text& proxy = request.call.proxy;
  if (!easy || !Ok(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L)) ||
      (!proxy.empty() && (!Ok(curl_easy_setopt(easy, CURLOPT_PROXY, proxy.data())) ||
                          !Ok(curl_easy_setopt(easy, CURLOPT_NOPROXY, "")))) ||
      !Ok(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"))) {
    return StepFailure{RequestFailure::kSession};
  }
  // The process-wide TLS sessions and name lookups; a request without them only takes longer.
  if (CURLSH* const caches = SharedCaches::Handle()) curl_easy_setopt(easy, CURLOPT_SHARE, caches);
  return kStepDone;
}

// The time-out bounds resolving and connecting here; sending and receiving get the same time
// without progress in the transfer loop.
StepResult SetTimeouts(Request& request) {
  const int seconds = request.call.timeoutSeconds;
  request.timeoutMs = seconds > 0 ? static_cast<long long>(seconds) * 1000 : kDefaultTimeoutMs;
  if (!Ok(curl_easy_setopt(request.easy, CURLOPT_CONNECTTIMEOUT_MS,
                           static_cast<long>(request.timeoutMs)))) {
    return StepFailure{RequestFailure::kTimeouts};
  }
  return kStepDone;
}

StepResult Connect(Request& request) {
  if (!Ok(curl_easy_setopt(request.easy, CURLOPT_URL, request.target.requestUrl.c_str())) ||
      !Ok(curl_easy_setopt(request.easy, CURLOPT_PATH_AS_IS, 1L))) {
    return StepFailure{RequestFailure::kConnection};
  }
  return kStepDone;
}

// The verb over HTTP/1.1, and the callbacks that collect the response. A POST is the client's
// own POST, so that a 301, 302 or 303 turns it into a GET; other verbs that carry a body are
// named outright. A HEAD reads no response body, but sends its own when it has one.
StepResult OpenRequest(Request& request) {
  const WebRequestCall& call = request.call;
  CURL* const easy = request.easy;
  request.body = call.postBytes.empty() ? BytesFromText(call.postText) : call.postBytes;
  request.sendsBody = !request.body.empty() || call.method == RequestMethod::kPost;
  Exchange& exchange = request.exchange;
  exchange.followRedirects = !call.noRedirect;
  // Any proxy may tunnel, the environment's too: a CONNECT the client sends is its own.
  exchange.tunnels = call.method != RequestMethod::kConnect;
  exchange.bodyLimit = call.bodyLimit;
  exchange.bodySize = request.sendsBody ? static_cast<curl_off_t>(request.body.size()) : 0;
  bool ok =
      Ok(curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1))) &&
      CollectInto(easy, exchange);
  const char* const verb = Verb(call.method);
  if (call.method == RequestMethod::kHead) {
    // The client's own HEAD never sends a body, so one with a body is named outright.
    ok = ok && Ok(request.sendsBody ? curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb)
                                    : curl_easy_setopt(easy, CURLOPT_NOBODY, 1L));
    exchange.endAtHeaders = request.sendsBody;
    request.followsByHand = request.sendsBody && !call.noRedirect;
  } else if (call.method == RequestMethod::kPost) {
    ok = ok && Ok(curl_easy_setopt(easy, CURLOPT_POST, 1L));
  } else if (request.sendsBody || std::string_view(verb) != "GET") {
    ok = ok && Ok(curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb));
  }
  if (!ok) return StepFailure{RequestFailure::kRequest};
  return kStepDone;
}

// Basic credentials for the server and for the proxy, each only with both halves.
StepResult SetCredentials(Request& request) {
  const WebRequestCall& call = request.call;
  CURL* const easy = request.easy;
  const StepFailure failure{RequestFailure::kCredentials, Leave::kAtOnce};
  if (!call.userName.empty() && !call.password.empty() &&
      (!Ok(curl_easy_setopt(easy, CURLOPT_USERNAME, call.userName.data())) ||
       !Ok(curl_easy_setopt(easy, CURLOPT_PASSWORD, call.password.data())) ||
       !Ok(curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC))))) {
    return failure;
  }
  if (!call.proxyUser.empty() && !call.proxyPassword.empty() &&
      (!Ok(curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, call.proxyUser.data())) ||
       !Ok(curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, call.proxyPassword.data())) ||
       !Ok(curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC))))) {
    return failure;
  }
  return kStepDone;
}

// Certificate errors are ignored unless the call asks for verification: unknown authority,
// wrong usage, wrong name and expired or not yet valid certificates all pass.
StepResult IgnoreCertificateErrors(Request& request) {
  const StepFailure failure{RequestFailure::kCertificates, Leave::kAtOnce};
  CURL* const easy = request.easy;
  if (!request.call.verifyCertificate) {
    if (!Ok(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L)) ||
        !Ok(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L))) {
      return failure;
    }
    return kStepDone;
  }
  // The library's own default is the system's bundle; like OpenSSL's tools, the environment
  // may name another one.
  const char* const file = std::getenv("SSL_CERT_FILE");
  const char* const folder = std::getenv("SSL_CERT_DIR");
  if (!Ok(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L)) ||
      !Ok(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L)) ||
      (file != nullptr && *file != '\0' && !Ok(curl_easy_setopt(easy, CURLOPT_CAINFO, file))) ||
      (folder != nullptr && *folder != '\0' &&
       !Ok(curl_easy_setopt(easy, CURLOPT_CAPATH, folder)))) {
    return failure;
  }
  return kStepDone;
}

// Without cookies to send the client keeps no cookies at all, not even across the redirects it
// follows. With them, an in-memory cookie store lives for this call, so cookies set on the way
// through redirects are sent on.
StepResult SetCookieFeature(Request& request) {
  if (!request.call.sendCookies.empty() &&
      !Ok(curl_easy_setopt(request.easy, CURLOPT_COOKIEFILE, ""))) {
    return StepFailure{RequestFailure::kCookies, Leave::kAtOnce};
  }
  return kStepDone;
}

// At most 10 redirects, over http and https only, and never from https down to http.
StepResult SetRedirects(Request& request) {
  CURL* const easy = request.easy;
  const bool ok =
      request.call.noRedirect || request.followsByHand
          ? Ok(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L))
          : Ok(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L)) &&
                Ok(curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects))) &&
                Ok(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR,
                                    request.target.secure ? "https" : "http,https"));
  if (!ok) return StepFailure{RequestFailure::kRedirects, Leave::kAtOnce};
  return kStepDone;
}

// Splits the header block into the client's header list, line by line as built. The entries
// with an empty value after them keep the client from adding lines of its own (Accept, Expect,
// a form Content-Type, Proxy-Connection); where the block has such a line, its own comes first
// and wins. A line whose value is empty is passed in the client's "Name;" form so that it is
// still sent. A line without a colon cannot be added.
std::optional<HeaderList> HeaderListFromBlock(const Text& block) {
  HeaderList list;
  auto append = [&list](const std::string& entry) {
    curl_slist* head = curl_slist_append(list.get(), entry.c_str());
    if (head == nullptr) return false;
    (void)list.release();
    list.reset(head);
    return true;
  };
  for (const Text& line : SplitText(block, Text("\r\n"))) {
    if (line.empty()) continue;
    const std::size_t colon = line.view().find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string entry = line.str();
    if (line.view().find_first_not_of(" \t", colon + 1) == std::string_view::npos) {
      entry = entry.substr(0, colon) + ";";
    }
    if (!append(entry)) return std::nullopt;
  }
  for (const char* suppressed : {"Accept:", "Expect:", "Content-Type:", "Proxy-Connection:"}) {
    if (!append(suppressed)) return std::nullopt;
  }
  return list;
}

StepResult AddRequestHeaders(Request& request) {
  const WebRequestCall& call = request.call;
  const Text block = BuildRequestHeaders(call.extraHeaders, call.sendCookies, call.method,
                                         call.completeHeaders, call.normalizeHeaderNames);
  std::optional<HeaderList> list = HeaderListFromBlock(block);
  if (!list || !Ok(curl_easy_setopt(request.easy, CURLOPT_HTTPHEADER, list->get()))) {
    return StepFailure{RequestFailure::kHeaders};
  }
  request.headerList = std::move(*list);
  return kStepDone;
}

StepResult SetRequestBody(Request& request) {
  if (request.sendsBody &&
      (!Ok(curl_easy_setopt(request.easy, CURLOPT_POSTFIELDSIZE_LARGE,
                            request.exchange.bodySize)) ||
       !Ok(curl_easy_setopt(request.easy, CURLOPT_POSTFIELDS, request.body.data())))) {
    return StepFailure{RequestFailure::kSend};
  }
  return kStepDone;
}

using Step = StepResult (*)(Request&);
// Setting the request up, in this order.
constexpr Step kSetUpSteps[] = {
    CrackTarget,
    OpenSession,
    SetTimeouts,
    Connect,
    OpenRequest,
    SetCredentials,
    IgnoreCertificateErrors,
    SetCookieFeature,
    SetRedirects,
    AddRequestHeaders,
    SetRequestBody,
};

// The system's words for why no response came, where the client says.
std::string FailureReason(const CrackedUrl& target, CURLcode result) {
  switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return UnresolvedReason(target.host);
    case CURLE_COULDNT_CONNECT:
      return target.host + ": no connection could be made";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
      return target.host + ": the secure connection failed";
    default:
      return {};
  }
}

// Sends the request, receives the response and reads its body. A body read that stopped early
// is written down, and the response is still taken. A name that could not be resolved a moment
// ago is not asked again.
StepResult SendAndReceive(Request& request) {
  if (UnresolvedNames::Recent(request.target.host)) {
    request.call.failureReason = UnresolvedReason(request.target.host);
    return StepFailure{RequestFailure::kSend};
  }
  Exchange& exchange = request.exchange;
  CURL* const easy = request.easy;
  const Clock::duration idleLimit = std::chrono::milliseconds(request.timeoutMs);
  const WebRequestCall& call = request.call;
  RedirectsByHand redirects(easy, request.target, request.headerList.get(), call.userName,
                            call.password);
  const bool byHand = request.followsByHand;
  CancelToken* const cancel = request.control.cancel;
  TransferEnd end;
  request.control.RunTransfer([&end, easy, &exchange, idleLimit, &redirects, byHand, cancel] {
    end = Transfer(easy, exchange, idleLimit, cancel);
    while (byHand && !end.stopped && exchange.endedAtHeaders && exchange.redirectPending &&
           redirects.Aim(exchange, kMaxRedirects)) {
      end = Transfer(easy, exchange, idleLimit, cancel);
    }
  });
  request.call.givenUp = end.gaveUp;

  request.call.certificateRefused =
      request.call.verifyCertificate &&
      (end.result == CURLE_PEER_FAILED_VERIFICATION || end.result == CURLE_SSL_CACERT_BADFILE);
  request.call.failureReason = FailureReason(request.target, end.result);
  if (end.result == CURLE_COULDNT_RESOLVE_HOST) UnresolvedNames::Remember(request.target.host);
  const Phase phase = TransferPhase(exchange, end);
  if (phase == Phase::kSend) return StepFailure{RequestFailure::kSend};
  if (phase == Phase::kReceive) return StepFailure{RequestFailure::kReceive};
  if (end.gaveUp) return StepFailure{RequestFailure::kRead};
  if (phase == Phase::kRead) {
    request.call.failure = RequestFailure::kRead;
    request.call.statusText = FailureText(RequestFailure::kRead);
  }
  return kStepDone;
}

// The final response: its raw headers, the status text behind "HTTP/1.1 ", the cookies and the
// redirect target, then the body bytes and the text decoded from them. Without complete headers
// nothing is written. True when the headers were taken.
bool TakeResponse(Request& request, RegexObject& regex, Text& result) {
  WebRequestCall& call = request.call;
  Exchange& exchange = request.exchange;
  if (!exchange.headersDone) return false;

  call.responseHeaders = Text(std::move(exchange.headers));
  call.statusCode = exchange.statusCode;
  const int lineEnd = FindText(call.responseHeaders, Text("\r\n"), 10);
  call.statusText = lineEnd == -1 ? Text() : TextMid(call.responseHeaders, 10, lineEnd - 10);
  ProcessResponseHeaders(call.responseHeaders, call.mergeCookies, call.receivedCookies,
                         call.redirectLocation, call.sendCookies, request.control);
  if (request.control.StopRequested()) return true;

  TakeBody(call, std::move(exchange.body), regex, request.control, result);
  return true;
}

PipelineEnd RunPipeline(WebRequestCall& call, const RequestControl& control, RegexObject& regex,
                        Text& result) {
  Request request(call, control);
  for (const Step step : kSetUpSteps) {
    if (const StepResult failed = step(request)) return Fail(call, *failed);
  }
  if (const StepResult failed = SendAndReceive(request)) return Fail(call, *failed);
  return {Leave::kThroughEnd, TakeResponse(request, regex, result)};
}

}  // namespace

Text WebRequest(WebRequestCall& call, const RequestControl& control) {
  return RunRequest(call, control, HttpClientReady(), [&](RegexObject& regex, Text& result) {
    return RunPipeline(call, control, regex, result);
  });
}

}  // namespace tovrenic
