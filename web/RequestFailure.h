#pragma once

#include "text/Text.h"

namespace tovrenic {

// The ways a request can fail, each with one failure text, and "no failure". The failure
// travels typed from where it happens to where it is decided on; only the request's statusText
// carries its text. There is no 706.
enum class RequestFailure {
  kNone,          // the request got its response and read it whole
  kPlatform,      // 700: no HTTP client that speaks http and https
  kUrl,           // 701: the URL cannot be cracked
  kSession,       // 702
  kConnection,    // 703
  kRequest,       // 704
  kTimeouts,      // 705
  kCredentials,   // 707: server or proxy credentials
  kCookies,       // 708
  kRedirects,     // 709
  kHeaders,       // 710
  kSend,          // 711: the request did not go out whole
  kReceive,       // 712: no complete response headers
  kRead,          // 713: the body read stopped early
  kCertificates,  // the certificate leniency could not be set (unnumbered text)
};

// The request came to no response at all: every failure but a body read cut short.
constexpr bool NoResponse(RequestFailure failure) {
  return failure != RequestFailure::kNone && failure != RequestFailure::kRead;
}

// The failure text written into the call's statusText, in GBK; empty for kNone.
const Text& FailureText(RequestFailure failure);

}  // namespace tovrenic
