// The request routine on WinHttp, as the Windows build makes it: one synchronous request per
// call with its own session, connection and request handles, the steps in the routine's order.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "regex/RegexObject.h"
#include "text/TextConversion.h"
#include "text/TextPrimitives.h"
#include "web/RequestFailure.h"
#include "web/RequestHeaders.h"
#include "web/RequestPipeline.h"
#include "web/ResponseDecoding.h"
#include "web/UnresolvedNames.h"
#include "web/UserProxy.h"
#include "web/WebRequest.h"
#include "web/WinHttpFunctions.h"

namespace tovrenic {
namespace {

constexpr DWORD kDefaultTimeoutMs = 30000;
// The response's headers at most, libcurl's own bound: 100 KiB.
constexpr DWORD kResponseHeaderLimit = 100 * 1024;
// Unknown authority, wrong usage, wrong name and out-of-date certificates are all let through.
constexpr DWORD kIgnoredCertificateErrors = 0x3300;

std::wstring Wide(const Text& text) {
  const std::u16string units = TextToUtf16String(text);
  return std::wstring(units.begin(), units.end());
}

Text FromWide(const wchar_t* units, std::size_t count) {
  return Utf16StringToText(std::u16string_view(reinterpret_cast<const char16_t*>(units), count));
}

// The request's three handles, closed request first on every path. The request handle may also
// be closed from another thread, to end a blocking call on it at once: WinHttp lets a request be
// abandoned that way.
class Handles {
 public:
  explicit Handles(const WinHttpFunctions& api) : api_(api) {}
  ~Handles() {
    CloseRequest();
    if (connection != nullptr) api_.CloseHandle(connection);
    if (session != nullptr) api_.CloseHandle(session);
  }
  Handles(const Handles&) = delete;
  Handles& operator=(const Handles&) = delete;

  HINTERNET request() const { return request_.load(); }
  void SetRequest(HINTERNET handle) { request_.store(handle); }
  void CloseRequest() {
    if (HINTERNET handle = request_.exchange(nullptr)) api_.CloseHandle(handle);
  }

  HINTERNET session = nullptr;
  HINTERNET connection = nullptr;

 private:
  const WinHttpFunctions& api_;
  std::atomic<HINTERNET> request_{nullptr};
};

// The blocking part of a request: sending it, receiving the response and reading its body, on a
// thread of its own. The caller waits for it to end, or for the query's token to stop it: a
// cancel, or the deadline. Stopped, the caller goes on as after a failure and leaves the transfer
// behind with all it needs (the handles, the body), to end by itself; its request handle is
// closed, which ends a blocking call at once where the system lets it, and at the latest when
// the call's own time-out comes.
struct Transfer {
  enum Phase { kSending, kReceiving, kReading };

  Transfer(const WinHttpFunctions& f, std::shared_ptr<Handles> h, std::string post,
           std::size_t limit)
      : api(f), handles(std::move(h)), postBody(std::move(post)), bodyLimit(limit) {}

  void Run();
  std::optional<RequestFailure> ReadBody(HINTERNET handle);
  void ReserveDeclaredLength(HINTERNET handle);
  // Waits until the transfer has ended (true) or the token stops it (false).
  bool Wait(CancelToken* token);

  const WinHttpFunctions& api;
  std::shared_ptr<Handles> handles;  // let go once the transfer ends
  const std::string postBody;
  const std::size_t bodyLimit;

  std::atomic<Phase> phase{kSending};
  std::optional<RequestFailure> failure;
  DWORD sendError = 0;
  std::string body;

  // Set once the transfer has ended, and once the token asks it to stop: the system's own
  // events, which the waiting thread waits for together.
  const HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ~Transfer() {
    if (ended != nullptr) CloseHandle(ended);
    if (stop != nullptr) CloseHandle(stop);
  }
};

// The transfer lets go of the handles before it says it has ended, so that the caller, which
// goes on with them, closes them on its own thread; WinHttp under Wine has been seen to hang
// when one thread closes a session while another opens the next.
void Transfer::Run() {
  const HINTERNET handle = handles->request();
  void* const data =
      postBody.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(postBody.data());
  const auto size = static_cast<DWORD>(postBody.size());
  if (!api.SendRequest(handle, WINHTTP_NO_ADDITIONAL_HEADERS, 0, data, size, size, 0)) {
    sendError = GetLastError();
    failure = RequestFailure::kSend;
  } else {
    phase = kReceiving;
    if (!api.ReceiveResponse(handle, nullptr)) {
      failure = RequestFailure::kReceive;
    } else {
      phase = kReading;
      failure = ReadBody(handle);
    }
  }
  handles.reset();
  SetEvent(ended);
}

// Reads the body: as much as is ready, again and again, until nothing more is. A read that
// fails, a body that would pass the call's limit, or memory that runs out, stops it with what was
// read. The body never holds more than the limit: it is reserved from the Content-Length up to
// the limit, grows by doubling up to the limit, and of what is ready only what fits is read.
std::optional<RequestFailure> Transfer::ReadBody(HINTERNET handle) {
  try {
    ReserveDeclaredLength(handle);
    for (;;) {
      DWORD ready = 0;
      if (!api.QueryDataAvailable(handle, &ready) || ready < 1) return std::nullopt;
      const std::size_t at = body.size();
      if (at >= bodyLimit) return RequestFailure::kRead;
      const std::size_t wanted = std::min<std::size_t>(ready, bodyLimit - at);
      if (at + wanted > body.capacity()) {
        body.reserve(std::min(std::max(at + wanted, 2 * body.capacity()), bodyLimit));
      }
      // Straight into the body: what is ready is what WinHttp holds in its buffer already.
      body.resize(at + wanted);
      DWORD read = 0;
      const BOOL done = api.ReadData(handle, body.data() + at, static_cast<DWORD>(wanted), &read);
      body.resize(at + (done ? read : 0));
      if (!done) return RequestFailure::kRead;
      if (wanted < ready) return RequestFailure::kRead;  // the rest would pass the limit
    }
  } catch (const std::bad_alloc&) {
    return RequestFailure::kRead;  // the body keeps what it held: growing it changed nothing
  }
}

// Room for the body the response declares, up to the limit; none for a response without a
// Content-Length, or one compressed in transfer.
void Transfer::ReserveDeclaredLength(HINTERNET handle) {
  DWORD length = 0;
  DWORD size = sizeof length;
  if (api.QueryHeaders(handle, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                       WINHTTP_HEADER_NAME_BY_INDEX, &length, &size, WINHTTP_NO_HEADER_INDEX) &&
      length > 0) {
    body.reserve(std::min<std::size_t>(length, bodyLimit));
  }
}

bool Transfer::Wait(CancelToken* token) {
  std::optional<CancelToken::Waker> waker;
  if (token != nullptr) waker.emplace(*token, [this] { SetEvent(stop); });
  const HANDLE events[] = {ended, stop};
  for (;;) {
    if (WaitForSingleObject(ended, 0) == WAIT_OBJECT_0) return true;
    if (token != nullptr && token->StopRequested()) return false;
    DWORD timeout = INFINITE;
    if (token != nullptr && token->deadline()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*token->deadline() -
                                                                     CancelToken::Clock::now());
      timeout = static_cast<DWORD>(std::clamp<long long>(left.count(), 0, 24 * 3600 * 1000));
    }
    if (WaitForMultipleObjects(2, events, FALSE, timeout) == WAIT_FAILED) return false;
  }
}

// Everything one request owns while it runs.
struct Request {
  Request(WebRequestCall& c, const RequestControl& r, const WinHttpFunctions& f)
      : call(c), control(r), api(f), shared(std::make_shared<Handles>(f)), handles(*shared) {}
  WebRequestCall& call;
  const RequestControl& control;
  const WinHttpFunctions& api;
  // Shared with the transfer, which may outlive the call when the query stops it.
  const std::shared_ptr<Handles> shared;
  Handles& handles;
  Text host;
  INTERNET_PORT port = 0;
  bool secure = false;
  std::wstring objectPath;
  bool direct = true;  // no proxy between: a name that cannot be resolved is the host's own
  DWORD timeoutMs = kDefaultTimeoutMs;
  std::string body;
  std::wstring rawHeaders;
};

StepResult CrackTarget(Request& request) {
  const std::wstring url = Wide(request.call.url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // Lengths of -1 ask for the scheme, host, path and extra info as pointers into url.
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength =
      static_cast<DWORD>(-1);
  if (url.empty() ||
      !request.api.CrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) {
    return StepFailure{RequestFailure::kUrl};
  }
  request.host = FromWide(parts.lpszHostName, parts.dwHostNameLength);
  request.port = parts.nPort;
  request.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  if (parts.dwUrlPathLength == 0) {
    request.objectPath = L"/";
  } else {
    request.objectPath.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.lpszExtraInfo != nullptr) {
      request.objectPath.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    }
  }
  return kStepDone;
}

// A named proxy (the list itself for an https URL, "http=" and the list for an http one); without
// one, the proxy the user's settings name (UserProxy), or a direct connection. No user agent of the
// client's own: the header block brings it.
StepResult OpenSession(Request& request) {
  const Text& proxy = request.call.proxy;
  if (!proxy.empty()) {
    const std::wstring list = Wide(request.secure ? proxy : Text("http=") + proxy);
    request.handles.session = request.api.Open(nullptr, WINHTTP_ACCESS_TYPE_NAMED_PROXY,
                                               list.c_str(), WINHTTP_NO_PROXY_BYPASS, 0);
    request.direct = false;
  } else {
    // Finding the user's proxy may run a script's discovery, seconds on a network without one:
    // it waits as the transfer does, the window handling its messages meanwhile.
    std::optional<ProxySetting> user;
    const std::wstring origin = (request.secure ? L"https://" : L"http://") + Wide(request.host) +
                                L":" + std::to_wstring(request.port);
    request.control.RunTransfer(
        [&] { user = UserProxy(request.api, Wide(request.call.url), origin); });
    if (user) {
      request.handles.session = request.api.Open(
          nullptr, WINHTTP_ACCESS_TYPE_NAMED_PROXY, user->list.c_str(),
          user->bypass.empty() ? WINHTTP_NO_PROXY_BYPASS : user->bypass.c_str(), 0);
      request.direct = false;
    } else {
      request.handles.session = request.api.Open(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY,
                                                 WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    }
  }
  if (request.handles.session == nullptr) return StepFailure{RequestFailure::kSession};
  return kStepDone;
}

StepResult SetTimeouts(Request& request) {
  const int seconds = request.call.timeoutSeconds;
  request.timeoutMs = seconds > 0 ? static_cast<DWORD>(seconds) * 1000 : kDefaultTimeoutMs;
  const int t = static_cast<int>(request.timeoutMs);
  // The receive time-out also bounds the wait for the response's headers, which WinHttp keeps
  // apart (as Wine's WinHttp does alone): a server that never answers is given up after t too.
  DWORD responseTimeout = request.timeoutMs;
  if (!request.api.SetTimeouts(request.handles.session, t, t, t, t) ||
      !request.api.SetOption(request.handles.session, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT,
                             &responseTimeout, sizeof responseTimeout)) {
    return StepFailure{RequestFailure::kTimeouts};
  }
  return kStepDone;
}

StepResult Connect(Request& request) {
  const std::wstring host = Wide(request.host);
  request.handles.connection =
      request.api.Connect(request.handles.session, host.c_str(), request.port, 0);
  if (request.handles.connection == nullptr) return StepFailure{RequestFailure::kConnection};
  return kStepDone;
}

StepResult OpenRequest(Request& request) {
  const std::wstring verb = Wide(Text(Verb(request.call.method)));
  HINTERNET handle = request.api.OpenRequest(
      request.handles.connection, verb.c_str(), request.objectPath.c_str(), nullptr,
      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, request.secure ? WINHTTP_FLAG_SECURE : 0);
  if (handle == nullptr) return StepFailure{RequestFailure::kRequest};
  request.handles.SetRequest(handle);
  // The response's headers are bounded as libcurl bounds them, so that a server sending endless
  // headers is refused at once: a failed receive. A system that does not know the option goes
  // on without it.
  DWORD headerLimit = kResponseHeaderLimit;
  (void)request.api.SetOption(handle, WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE, &headerLimit,
                              sizeof headerLimit);
  return kStepDone;
}

bool SetOption(Request& request, DWORD option, DWORD value) {
  return request.api.SetOption(request.handles.request(), option, &value, sizeof value) != FALSE;
}

// Basic credentials for the server and for the proxy, each only with both halves.
StepResult SetCredentials(Request& request) {
  const WebRequestCall& call = request.call;
  const auto set = [&request](DWORD target, const Text& user, const Text& password) {
    if (user.empty() || password.empty()) return true;
    const std::wstring u = Wide(user);
    const std::wstring p = Wide(password);
    return request.api.SetCredentials(request.handles.request(), target, WINHTTP_AUTH_SCHEME_BASIC,
                                      u.c_str(), p.c_str(), nullptr) != FALSE;
  };
  if (!set(WINHTTP_AUTH_TARGET_SERVER, call.userName, call.password) ||
      !set(WINHTTP_AUTH_TARGET_PROXY, call.proxyUser, call.proxyPassword)) {
    return StepFailure{RequestFailure::kCredentials, Leave::kAtOnce};
  }
  return kStepDone;
}

// Certificate errors are ignored on every request, http ones included, unless the call asks
// for the system's own verification.
StepResult IgnoreCertificateErrors(Request& request) {
  if (request.call.verifyCertificate) return kStepDone;
  if (!SetOption(request, WINHTTP_OPTION_SECURITY_FLAGS, kIgnoredCertificateErrors)) {
    return StepFailure{RequestFailure::kCertificates, Leave::kAtOnce};
  }
  return kStepDone;
}

// Without cookies to send the client neither stores nor replays cookies, not even across the
// redirects it follows; with them its own cookie handling stays on, its default.
StepResult SetCookieFeature(Request& request) {
  if (request.call.sendCookies.empty() &&
      !SetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, WINHTTP_DISABLE_COOKIES)) {
    return StepFailure{RequestFailure::kCookies, Leave::kAtOnce};
  }
  return kStepDone;
}

// Followed by the client's own policy (at most 10, never from https down to http) unless the
// call says not to.
StepResult SetRedirects(Request& request) {
  if (request.call.noRedirect &&
      !SetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, WINHTTP_DISABLE_REDIRECTS)) {
    return StepFailure{RequestFailure::kRedirects, Leave::kAtOnce};
  }
  return kStepDone;
}

// An empty block adds no headers at all.
StepResult AddRequestHeaders(Request& request) {
  const WebRequestCall& call = request.call;
  const Text block = BuildRequestHeaders(call.extraHeaders, call.sendCookies, call.method,
                                         call.completeHeaders, call.normalizeHeaderNames);
  if (block.empty()) return kStepDone;
  const std::wstring wide = Wide(block);
  if (!request.api.AddRequestHeaders(request.handles.request(), wide.c_str(),
                                     static_cast<DWORD>(wide.size()), WINHTTP_ADDREQ_FLAG_ADD)) {
    return StepFailure{RequestFailure::kHeaders};
  }
  return kStepDone;
}

using Step = StepResult (*)(Request&);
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
};

bool RefusedCertificate(DWORD error) {
  return error == ERROR_WINHTTP_SECURE_FAILURE || error == ERROR_WINHTTP_SECURE_INVALID_CA ||
         error == ERROR_WINHTTP_SECURE_CERT_CN_INVALID ||
         error == ERROR_WINHTTP_SECURE_CERT_DATE_INVALID ||
         error == ERROR_WINHTTP_SECURE_INVALID_CERT;
}

DWORD WINAPI TransferThread(void* parameter) {
  const std::unique_ptr<std::shared_ptr<Transfer>> transfer(
      static_cast<std::shared_ptr<Transfer>*>(parameter));
  (*transfer)->Run();
  return 0;
}

// The transfer on a thread of the system's thread pool, which holds a share of it until it ends;
// false when no work item could be queued. The pool keeps its threads for the next requests (a
// new thread per request costs a millisecond under Wine); a long one, since a transfer that a
// query leaves behind may wait for its server until the time-out.
bool StartTransferThread(const std::shared_ptr<Transfer>& transfer) {
  auto share = std::make_unique<std::shared_ptr<Transfer>>(transfer);
  if (!QueueUserWorkItem(TransferThread, share.get(), WT_EXECUTELONGFUNCTION)) return false;
  (void)share.release();
  return true;
}

// The system's words for why no response came, where WinHttp says.
std::string FailureReason(const std::string& host, DWORD error) {
  switch (error) {
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return UnresolvedReason(host);
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return host + ": no connection could be made";
    case ERROR_WINHTTP_TIMEOUT:
      return host + ": no answer in time";
    case ERROR_WINHTTP_SECURE_FAILURE:
      return host + ": the secure connection failed";
    default:
      return {};
  }
}

// Sends the request, receives the response and reads its body: the transfer, waited for where
// the control says. A name that could not be resolved a moment ago is not asked again. Through
// a proxy, the names and connections that fail are the proxy's, and the host's name is not
// looked up here at all.
StepResult SendAndReceive(Request& request) {
  WebRequestCall& call = request.call;
  std::string host = request.host.str();
  for (char& c : host) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (request.direct && UnresolvedNames::Recent(host)) {
    call.failureReason = UnresolvedReason(host);
    return StepFailure{RequestFailure::kSend};
  }
  auto transfer = std::make_shared<Transfer>(
      request.api, request.shared,
      call.postBytes.empty() ? BytesFromText(call.postText).str() : call.postBytes.str(),
      call.bodyLimit);
  if (!StartTransferThread(transfer)) transfer->Run();
  bool ended = true;
  request.control.RunTransfer([&] { ended = transfer->Wait(request.control.cancel); });
  if (!ended) {
    request.handles.CloseRequest();
    call.givenUp = true;
    switch (transfer->phase.load()) {
      case Transfer::kSending:
        return StepFailure{RequestFailure::kSend};
      case Transfer::kReceiving:
        return StepFailure{RequestFailure::kReceive};
      case Transfer::kReading:
        break;
    }
    return StepFailure{RequestFailure::kRead};
  }
  call.certificateRefused = call.verifyCertificate && RefusedCertificate(transfer->sendError);
  call.failureReason = FailureReason(request.direct ? host : "the proxy", transfer->sendError);
  if (request.direct && transfer->sendError == ERROR_WINHTTP_NAME_NOT_RESOLVED) {
    UnresolvedNames::Remember(host);
  }
  if (transfer->failure == RequestFailure::kSend || transfer->failure == RequestFailure::kReceive) {
    return StepFailure{*transfer->failure};
  }
  request.body = std::move(transfer->body);
  if (transfer->failure) {
    call.failure = *transfer->failure;
    call.statusText = FailureText(*transfer->failure);
  }
  return kStepDone;
}

// The raw headers: their size first, then the headers into a buffer of that size. False when the
// second query fails: nothing of the response is taken then.
bool QueryRawHeaders(Request& request) {
  const HINTERNET handle = request.handles.request();
  DWORD size = 0;
  request.api.QueryHeaders(handle, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                           nullptr, &size, WINHTTP_NO_HEADER_INDEX);
  std::wstring raw(size / sizeof(wchar_t) + 1, L'\0');
  if (!request.api.QueryHeaders(handle, WINHTTP_QUERY_RAW_HEADERS_CRLF,
                                WINHTTP_HEADER_NAME_BY_INDEX, raw.data(), &size,
                                WINHTTP_NO_HEADER_INDEX)) {
    return false;
  }
  raw.resize(size / sizeof(wchar_t));
  request.rawHeaders = std::move(raw);
  return true;
}

// The final response: its raw headers, the status text behind "HTTP/1.1 ", the cookies and the
// redirect target, then the body bytes and the text decoded from them. True when the headers
// were taken.
bool TakeResponse(Request& request, RegexObject& regex, Text& result) {
  WebRequestCall& call = request.call;
  if (!QueryRawHeaders(request)) return false;
  call.responseHeaders = FromWide(request.rawHeaders.data(), request.rawHeaders.size());
  const int lineEnd = FindText(call.responseHeaders, Text("\r\n"), 10);
  call.statusText = lineEnd == -1 ? Text() : TextMid(call.responseHeaders, 10, lineEnd - 10);
  call.statusCode =
      StatusCodeOf(TextLeft(call.responseHeaders, lineEnd == -1 ? 0 : lineEnd).view());
  ProcessResponseHeaders(call.responseHeaders, call.mergeCookies, call.receivedCookies,
                         call.redirectLocation, call.sendCookies, request.control);
  if (request.control.StopRequested()) return true;
  TakeBody(call, std::move(request.body), regex, request.control, result);
  return true;
}

PipelineEnd RunPipeline(WebRequestCall& call, const RequestControl& control,
                        const WinHttpFunctions& api, RegexObject& regex, Text& result) {
  Request request(call, control, api);
  for (const Step step : kSetUpSteps) {
    if (const StepResult failed = step(request)) return Fail(call, *failed);
  }
  if (const StepResult failed = SendAndReceive(request)) return Fail(call, *failed);
  return {Leave::kThroughEnd, TakeResponse(request, regex, result)};
}

}  // namespace

Text WebRequest(WebRequestCall& call, const RequestControl& control) {
  const WinHttpFunctions* const api = WinHttp();
  return RunRequest(call, control, api != nullptr && api->CheckPlatform(),
                    [&](RegexObject& regex, Text& result) {
                      return RunPipeline(call, control, *api, regex, result);
                    });
}

}  // namespace tovrenic
