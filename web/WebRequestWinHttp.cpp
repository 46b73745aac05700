// The request routine on WinHttp, as the Windows build makes it: one synchronous request per
// call with its own session, connection and request handles, the steps in the routine's order.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "regex/RegexObject.h"
#include "text/TextConversion.h"
#include "text/TextPrimitives.h"
#include "web/RequestFailure.h"
#include "web/RequestHeaders.h"
#include "web/ResponseDecoding.h"
#include "web/WebRequest.h"
#include "web/WinHttpFunctions.h"

namespace tovrenic {
namespace {

constexpr DWORD kDefaultTimeoutMs = 30000;
// Unknown authority, wrong usage, wrong name and out-of-date certificates are all let through.
constexpr DWORD kIgnoredCertificateErrors = 0x3300;

enum class Leave { kThroughEnd, kAtOnce };

struct StepFailure {
  RequestFailure failure;
  Leave leave = Leave::kThroughEnd;
};
using StepResult = std::optional<StepFailure>;
constexpr StepResult kStepDone = std::nullopt;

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

// While it lives, the request's cancel token ends the blocking calls: a cancel at once, and the
// deadline when it comes, by closing the request handle.
class StopWatch {
 public:
  StopWatch(CancelToken* token, Handles& handles) : handles_(handles) {
    if (token == nullptr) return;
    waker_.emplace(*token, [this] { Stop(); });
    if (token->deadline()) {
      watcher_ = std::thread([this, deadline = *token->deadline()] {
        std::unique_lock lock(mutex_);
        if (!done_.wait_until(lock, deadline, [this] { return finished_; })) Stop();
      });
    }
    if (token->StopRequested()) Stop();
  }
  ~StopWatch() {
    {
      const std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    if (watcher_.joinable()) watcher_.join();
    waker_.reset();
  }
  StopWatch(const StopWatch&) = delete;
  StopWatch& operator=(const StopWatch&) = delete;

  bool stopped() const { return stopped_; }

 private:
  void Stop() {
    stopped_ = true;
    handles_.CloseRequest();
  }

  Handles& handles_;
  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread watcher_;
  std::optional<CancelToken::Waker> waker_;
};

// Everything one request owns while it runs.
struct Request {
  Request(WebRequestCall& c, const RequestControl& r, const WinHttpFunctions& f)
      : call(c), control(r), api(f), handles(f) {}
  WebRequestCall& call;
  const RequestControl& control;
  const WinHttpFunctions& api;
  Handles handles;
  Text host;
  INTERNET_PORT port = 0;
  bool secure = false;
  std::wstring objectPath;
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

// A named proxy (the list itself for an https URL, "http=" and the list for an http one), or a
// direct connection that does not consult the system's proxy settings. No user agent of the
// client's own: the header block brings it.
StepResult OpenSession(Request& request) {
  const Text& proxy = request.call.proxy;
  if (proxy.empty()) {
    request.handles.session = request.api.Open(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY,
                                               WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  } else {
    const std::wstring list = Wide(request.secure ? proxy : Text("http=") + proxy);
    request.handles.session = request.api.Open(nullptr, WINHTTP_ACCESS_TYPE_NAMED_PROXY,
                                               list.c_str(), WINHTTP_NO_PROXY_BYPASS, 0);
  }
  if (request.handles.session == nullptr) return StepFailure{RequestFailure::kSession};
  return kStepDone;
}

StepResult SetTimeouts(Request& request) {
  const int seconds = request.call.timeoutSeconds;
  request.timeoutMs = seconds > 0 ? static_cast<DWORD>(seconds) * 1000 : kDefaultTimeoutMs;
  const int t = static_cast<int>(request.timeoutMs);
  if (!request.api.SetTimeouts(request.handles.session, t, t, t, t)) {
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

// Reads the body: as much as is ready, again and again, until nothing more is. A read that
// fails, or a body past the call's limit, stops it with what was read.
std::optional<RequestFailure> ReadBody(Request& request) {
  const HINTERNET handle = request.handles.request();
  for (;;) {
    DWORD ready = 0;
    if (!request.api.QueryDataAvailable(handle, &ready) || ready < 1) return std::nullopt;
    std::string buffer(ready, '\0');
    DWORD read = 0;
    if (!request.api.ReadData(handle, buffer.data(), ready, &read)) return RequestFailure::kRead;
    const std::size_t room = request.call.bodyLimit - request.body.size();
    request.body.append(buffer.data(), std::min<std::size_t>(read, room));
    if (read > room) return RequestFailure::kRead;
  }
}

// Sends the request, receives the response and reads its body: the blocking part, run where the
// control says.
StepResult SendAndReceive(Request& request) {
  WebRequestCall& call = request.call;
  const std::string postBody =
      call.postBytes.empty() ? BytesFromText(call.postText).str() : call.postBytes.str();
  StepResult failed = kStepDone;
  std::optional<RequestFailure> readFailure;
  DWORD sendError = 0;
  {
    StopWatch watch(request.control.cancel, request.handles);
    request.control.RunTransfer([&] {
      const HINTERNET handle = request.handles.request();
      void* const data =
          postBody.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(postBody.data());
      const auto size = static_cast<DWORD>(postBody.size());
      if (!request.api.SendRequest(handle, WINHTTP_NO_ADDITIONAL_HEADERS, 0, data, size, size, 0)) {
        sendError = GetLastError();
        failed = StepFailure{RequestFailure::kSend};
      } else if (!request.api.ReceiveResponse(handle, nullptr)) {
        failed = StepFailure{RequestFailure::kReceive};
      } else {
        readFailure = ReadBody(request);
      }
    });
    call.givenUp = watch.stopped();
  }
  call.certificateRefused = call.verifyCertificate && RefusedCertificate(sendError);
  if (failed) return failed;
  if (readFailure) {
    call.failure = *readFailure;
    call.statusText = FailureText(*readFailure);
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
  call.responseBytes = Bytes(std::move(request.body));
  result = DecodeResponseBody(call.responseBytes, regex, request.control);
  return true;
}

struct PipelineEnd {
  Leave leave = Leave::kThroughEnd;
  bool answered = false;
};

PipelineEnd Fail(WebRequestCall& call, const StepFailure& failure) {
  call.failure = failure.failure;
  call.statusText = FailureText(failure.failure);
  return {failure.leave, false};
}

PipelineEnd RunPipeline(WebRequestCall& call, const RequestControl& control,
                        const WinHttpFunctions& api, RegexObject& regex, Text& result) {
  Request request(call, control, api);
  for (const Step step : kSetUpSteps) {
    if (const StepResult failed = step(request)) return Fail(call, *failed);
  }
  if (const StepResult failed = SendAndReceive(request)) return Fail(call, *failed);
  if (call.givenUp) return Fail(call, StepFailure{RequestFailure::kRead});
  return {Leave::kThroughEnd, TakeResponse(request, regex, result)};
}

}  // namespace

Text WebRequest(WebRequestCall& call, const RequestControl& control) {
  // The request's own regular-expression object, used by the body decoding.
  RegexObject regex;
  call.failure = RequestFailure::kNone;
  call.statusCode = 0;
  call.givenUp = false;
  const WinHttpFunctions* const api = WinHttp();
  if (api == nullptr || !api->CheckPlatform()) {
    Fail(call, StepFailure{RequestFailure::kPlatform});
    return Text();
  }

  Text result;
  const PipelineEnd end = RunPipeline(call, control, *api, regex, result);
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
