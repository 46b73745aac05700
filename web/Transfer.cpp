#include "web/Transfer.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string_view>

#include "text/TextPrimitives.h"
#include "web/CurlHandles.h"
#include "web/RequestHeaders.h"

namespace tovrenic {
namespace {

// The transfer loop looks at its token at least this often, even if a wake-up were lost.
constexpr Clock::duration kLongestPoll = std::chrono::milliseconds(250);

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         CompareText(Text(text.substr(0, prefix.size())), Text(prefix), false) == 0;
}

bool HasValue(std::string_view headerLine) {
  const std::size_t colon = headerLine.find(':');
  return colon != std::string_view::npos &&
         headerLine.find_first_not_of(" \t", colon + 1) != std::string_view::npos;
}

// A status line after a finished block starts a new block: a 1xx, a CONNECT answer or a
// redirect came before.
void StartBlock(Exchange& exchange, std::string_view statusLine) {
  exchange.headers.clear();
  exchange.body.clear();
  exchange.headersDone = false;
  exchange.sawLocation = false;
  exchange.redirectPending = false;
  exchange.connectResponse = exchange.connectSent;
  exchange.connectSent = false;
  exchange.statusCode = StatusCodeOf(statusLine);
}

// The block's empty line: is it the final response, and how large will its body be?
void FinishBlock(Exchange& exchange) {
  exchange.headersDone = true;
  const int code = exchange.statusCode;
  exchange.redirectPending = exchange.followRedirects && !exchange.connectResponse && code >= 300 &&
                             code < 400 && exchange.sawLocation;
  const bool final = code >= 200 && !exchange.connectResponse && !exchange.redirectPending;
  exchange.endedAtHeaders = (final || exchange.redirectPending) && exchange.endAtHeaders;
  curl_off_t length = -1;
  if (final && !exchange.endedAtHeaders &&
      Ok(curl_easy_getinfo(exchange.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length)) &&
      length > 0) {
    exchange.body.reserve(std::min(static_cast<std::size_t>(length), exchange.bodyLimit));
  }
}

// One header line as the client gives it, line end included; kept with a CR LF line end. Lines
// after a finished block that are no status line are trailers: not kept.
void TakeHeaderLine(Exchange& exchange, std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  const bool statusLine = line.substr(0, 5) == "HTTP/";
  if (exchange.headersDone || exchange.headers.empty()) {
    if (exchange.headersDone && !statusLine) return;
    StartBlock(exchange, line);
  }
  exchange.headers.append(line);
  exchange.headers.append("\r\n");
  if (line.empty()) {
    FinishBlock(exchange);
  } else if (StartsWithIgnoringCase(line, "Location:") && HasValue(line)) {
    exchange.sawLocation = true;
  }
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  Exchange& exchange = *static_cast<Exchange*>(user);
  exchange.lastActivity = Clock::now();
  try {
    TakeHeaderLine(exchange, std::string_view(data, size * count));
  } catch (const std::exception&) {
    return 0;  // out of memory: the transfer fails
  }
  return exchange.endedAtHeaders ? 0 : size * count;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  Exchange& exchange = *static_cast<Exchange*>(user);
  exchange.lastActivity = Clock::now();
  const std::size_t n = size * count;
  try {
    if (exchange.body.size() + n > exchange.bodyLimit) {
      exchange.body.append(data, exchange.bodyLimit - exchange.body.size());
      return 0;  // stops the transfer: a failed read that keeps what was read
    }
    exchange.body.append(data, n);
  } catch (const std::exception&) {
    return 0;
  }
  return n;
}

// The client reports here what it sends: this is how the transfer knows whether the request went
// out whole (a later failure is then the receive's) and which block answers a CONNECT.
// Everything it reports also counts as activity for the idle limit.
int OnTrace(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
  Exchange& exchange = *static_cast<Exchange*>(user);
  exchange.lastActivity = Clock::now();
  if (type == CURLINFO_HEADER_OUT) {
    if (exchange.tunnels && std::string_view(data, size).substr(0, 8) == "CONNECT ") {
      exchange.connectSent = true;
    } else {
      exchange.requestOut = true;
      exchange.bodySent = 0;
      if (exchange.bodySize == 0) exchange.requestSent = true;
    }
  } else if (type == CURLINFO_DATA_OUT && exchange.requestOut) {
    exchange.bodySent += static_cast<curl_off_t>(size);
    if (exchange.bodySent >= exchange.bodySize) exchange.requestSent = true;
  }
  return 0;
}

// How long the poll may sleep: until the idle limit, the token's deadline or the longest poll,
// whichever comes first.
Clock::duration PollWait(Clock::duration idleLeft, const CancelToken* cancel) {
  Clock::duration wait = std::min(idleLeft, kLongestPoll);
  if (cancel != nullptr && cancel->deadline()) {
    wait = std::min(wait, std::max(Clock::duration::zero(), *cancel->deadline() - Clock::now()));
  }
  return wait;
}

}  // namespace

bool CollectInto(CURL* easy, Exchange& exchange) {
  exchange.easy = easy;
  return Ok(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader)) &&
         Ok(curl_easy_setopt(easy, CURLOPT_HEADERDATA, &exchange)) &&
         Ok(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody)) &&
         Ok(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &exchange)) &&
         Ok(curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, OnTrace)) &&
         Ok(curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &exchange)) &&
         Ok(curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L));
}

TransferEnd Transfer(CURL* easy, Exchange& exchange, Clock::duration idleLimit,
                     CancelToken* cancel) {
  TransferEnd end;
  const MultiHandle multi(curl_multi_init());
  const Attachment attachment(multi.get(), easy);
  if (!multi || !attachment.attached()) {
    end.stopped = true;
    return end;
  }
  std::optional<CancelToken::Waker> waker;
  if (cancel != nullptr)
    waker.emplace(*cancel, [handle = multi.get()] { curl_multi_wakeup(handle); });

  exchange.lastActivity = Clock::now();
  for (;;) {
    if (cancel != nullptr && cancel->StopRequested()) {
      end.stopped = end.gaveUp = true;
      return end;
    }
    int running = 0;
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      end.stopped = true;
      return end;
    }
    if (running == 0) break;
    const Clock::duration idle = Clock::now() - exchange.lastActivity;
    if (idle >= idleLimit) {
      end.stopped = true;
      return end;
    }
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(PollWait(idleLimit - idle, cancel));
    curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(wait.count()), nullptr);
  }
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
    if (message->msg == CURLMSG_DONE) end.result = message->data.result;
  }
  return end;
}

Phase TransferPhase(const Exchange& exchange, const TransferEnd& end) {
  if (!end.stopped) {
    // The client also reports success when the peer closes inside the response headers; a
    // response whose headers never ended was not received.
    if ((end.result == CURLE_OK && exchange.headersDone) || exchange.endedAtHeaders) {
      return Phase::kComplete;
    }
    // A response that the client stops at instead of going past: a redirect to a scheme it may
    // not follow (file:, ftp:, https to http), or a proxy refusing the tunnel. That response is
    // the final one, as the client gives it (its body unread).
    if (exchange.headersDone &&
        ((exchange.redirectPending && end.result == CURLE_UNSUPPORTED_PROTOCOL) ||
         (exchange.connectResponse && (exchange.statusCode < 200 || exchange.statusCode >= 300)))) {
      return Phase::kComplete;
    }
  }
  if (exchange.headersDone && !exchange.connectResponse && !exchange.redirectPending &&
      exchange.statusCode >= 200) {
    return Phase::kRead;
  }
  return exchange.requestSent ? Phase::kReceive : Phase::kSend;
}

}  // namespace tovrenic
