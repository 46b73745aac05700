#pragma once

#include <cstddef>
#include <functional>

#include "text/Text.h"
#include "web/RequestControl.h"
#include "web/RequestFailure.h"
#include "web/RequestMethod.h"

namespace tovrenic {

// A body is read into memory up to this size; a larger one ends as a failed read that keeps what
// was read.
inline constexpr std::size_t kResponseBodyLimit = std::size_t{256} << 20;

// The parameters of one request, in calling order, named as the request routine knows them.
// in: read only; in/out: read, and written at the steps that say so; out: written only at the
// steps that say so, otherwise left as the caller set them.
struct WebRequestCall {
  Text url;                                    // in: http or https URL
  RequestMethod method = RequestMethod::kGet;  // in: a number outside the enum is sent as GET
  Text postText;                               // in: body when postBytes is empty
  Text sendCookies;                            // in/out
  Text receivedCookies;                        // in/out: appended to, never cleared
  Text extraHeaders;                           // in: header lines joined by CR LF
  Text responseHeaders;                        // out: raw headers, status line first
  bool noRedirect = false;                     // in
  Text userName;                               // in: Basic credentials, used only with password
  Text password;                               // in
  Text proxy;                                  // in: host:port, empty for a direct connection
  Text proxyUser;                              // in: used only with proxyPassword
  Text proxyPassword;                          // in
  int timeoutSeconds = 0;                      // in: 0 or less means 30 s
  Text redirectLocation;                       // out
  Text statusText;                             // out: status code and reason, or the failure text
  Bytes responseBytes;                         // out: the raw body
  bool mergeCookies = true;                    // in
  bool completeHeaders = true;                 // in
  Bytes postBytes;                             // in: body, used instead of postText when not empty
  bool normalizeHeaderNames = true;            // in
  // Beyond the routine's own parameters. Off, certificate errors are ignored as on every page
  // fetch; on, the server's certificate and host name are verified against the system's trusted
  // authorities, or against the bundle that SSL_CERT_FILE (and the folder SSL_CERT_DIR) names,
  // as OpenSSL's own tools take them.
  bool verifyCertificate = false;              // in
  bool certificateRefused = false;             // out: the verification refused the server
  std::size_t bodyLimit = kResponseBodyLimit;  // in: tests lower it to reach it
  // What callers decide on, never by comparing statusText with a failure text:
  // the failure whose text went into statusText, or kNone; kRead also when the body read stopped
  // early and statusText was then overwritten with the status text, as the routine does.
  RequestFailure failure = RequestFailure::kNone;  // out
  int statusCode = 0;    // out: the final response's status code; 0 when none came
  bool givenUp = false;  // out: the request's control stopped it (cancelled, or its deadline)
  // The system's word for why no response came, beside the failure text, in English:
  // "www.tianqi.com: the name could not be resolved"; empty when it has none.
  std::string failureReason;  // out
};

// Fetches one URL and returns the body decoded into GBK text; empty text after a failure (the
// part read so far after a failed body read), with the failure text in call.statusText. The
// control says how the transfer waits, where pending messages are handled, and when to give up.
Text WebRequest(WebRequestCall& call, const RequestControl& control = {});

// The scrapers' form: the URL alone, every other parameter left out.
Text WebRequest(const Text& url, const RequestControl& control = {});

// The request routine as its callers take it: WebRequest, or a stand-in in tests and benchmarks
// (one that sends the sites' URLs to local servers, say).
using RequestRoutine = std::function<Text(WebRequestCall&, const RequestControl&)>;
Text DefaultRequest(WebRequestCall& call, const RequestControl& control);

}  // namespace tovrenic
