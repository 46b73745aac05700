#pragma once

// The blocking part of a request: sending it, receiving the response and reading its body, with
// the callbacks that collect what comes back and the poll loop that keeps the idle limit and
// notices when the request's cancel token tells it to give up.

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "web/RequestControl.h"
#include "web/WebRequest.h"

namespace tovrenic {

using Clock = std::chrono::steady_clock;

// What the callbacks learn while the transfer runs. It lives in the request's frame and only the
// transfer touches it until the transfer has ended.
struct Exchange {
  CURL* easy = nullptr;
  bool followRedirects = false;
  bool tunnels = false;  // through a proxy, where a CONNECT may open a tunnel
  std::size_t bodyLimit = kResponseBodyLimit;
  curl_off_t bodySize = 0;  // the request body's size
  // A HEAD sent with a body is a custom request to the client, which would then wait for the
  // body that a response's length announces; the headers of the final response, and of each
  // redirect (which the request then follows itself), end the transfer instead.
  bool endAtHeaders = false;
  bool endedAtHeaders = false;

  // The response block under way: its header lines, each ending in CR LF.
  std::string headers;
  bool headersDone = false;      // its empty line has arrived
  bool connectResponse = false;  // it answers a proxy's CONNECT
  bool sawLocation = false;
  bool redirectPending = false;  // a 3xx with a Location that the client goes on to follow
  int statusCode = 0;
  std::string body;

  bool connectSent = false;  // a CONNECT went out; the next block answers it
  bool requestOut = false;   // the request line and headers went out
  curl_off_t bodySent = 0;
  bool requestSent = false;  // request line, headers and the whole body went out
  Clock::time_point lastActivity = Clock::now();
};

// Points the client's header, body and trace callbacks at exchange; false when the client
// refuses one of them.
bool CollectInto(CURL* easy, Exchange& exchange);

struct TransferEnd {
  CURLcode result = CURLE_OK;
  bool stopped = false;  // ended here: idle limit, giving up, or the multi handle failed
  bool gaveUp = false;
};

// Runs the transfer to its end. It touches nothing but its arguments, so it may run on another
// thread. It ends when the client is done, when nothing moved for idleLimit (the send and
// receive time-outs), or when the token tells it to stop: a cancel wakes the poll at once, and
// the poll never sleeps past the token's deadline. Without a token it never gives up.
TransferEnd Transfer(CURL* easy, Exchange& exchange, Clock::duration idleLimit,
                     CancelToken* cancel);

enum class Phase { kComplete, kSend, kReceive, kRead };

// Where the transfer stood when it ended. A failure before the request went out whole is the
// send's (resolve, connect, TLS handshake, proxy tunnel, send); after that, until the final
// response's headers are complete, the receive's (redirects the client follows are part of
// receiving); after that, the body read's.
Phase TransferPhase(const Exchange& exchange, const TransferEnd& end);

}  // namespace tovrenic
