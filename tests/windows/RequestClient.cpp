// One request through the Windows build's request routine (WinHttp), for the tests that hold it
// against local servers from the Linux side: the call is read from a JSON file, made, and written
// back as JSON on standard output. Texts and bytes travel as hexadecimal, so that GBK and binary
// bodies arrive unchanged.
//
//   request_client.exe CALL.json
//
// With "failAllocationsFrom": N in the call, every allocation of N bytes or more fails while the
// call runs, on every thread, as in a 32-bit address space that is full.

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/FailingAllocations.h"
#include "tests/HexText.h"
#include "web/WebRequest.h"

namespace {

using Json = nlohmann::json;
using namespace tovrenic;

std::string BytesOf(const Json& call, const char* name) {
  return call.contains(name) ? Unhex(call[name].get<std::string>()) : std::string();
}

Text TextOf(const Json& call, const char* name) {
  return Text(BytesOf(call, name));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  const Json given = Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));

  WebRequestCall call;
  call.url = TextOf(given, "url");
  call.method = static_cast<RequestMethod>(given.value("method", 0));
  call.postText = TextOf(given, "postText");
  call.sendCookies = TextOf(given, "sendCookies");
  call.receivedCookies = TextOf(given, "receivedCookies");
  call.extraHeaders = TextOf(given, "extraHeaders");
  call.responseHeaders = TextOf(given, "responseHeaders");
  call.noRedirect = given.value("noRedirect", false);
  call.userName = TextOf(given, "userName");
  call.password = TextOf(given, "password");
  call.proxy = TextOf(given, "proxy");
  call.proxyUser = TextOf(given, "proxyUser");
  call.proxyPassword = TextOf(given, "proxyPassword");
  call.timeoutSeconds = given.value("timeoutSeconds", 0);
  call.redirectLocation = TextOf(given, "redirectLocation");
  call.statusText = TextOf(given, "statusText");
  call.responseBytes = Bytes(BytesOf(given, "responseBytes"));
  call.mergeCookies = given.value("mergeCookies", true);
  call.completeHeaders = given.value("completeHeaders", true);
  call.postBytes = Bytes(BytesOf(given, "postBytes"));
  call.normalizeHeaderNames = given.value("normalizeHeaderNames", true);
  call.verifyCertificate = given.value("verifyCertificate", false);
  if (given.contains("bodyLimit")) call.bodyLimit = given["bodyLimit"].get<std::size_t>();

  // The control: a token cancelled after a while or with a deadline, the transfer on a worker
  // thread as the window runs it, and the pending-message points counted.
  const auto start = std::chrono::steady_clock::now();
  std::optional<CancelToken> token;
  if (given.contains("deadlineMs")) {
    token.emplace(start + std::chrono::milliseconds(given["deadlineMs"].get<int>()));
  } else {
    token.emplace();
  }
  RequestControl control;
  control.cancel = &*token;
  int pendingMessages = 0;
  control.pendingMessages = [&pendingMessages] { ++pendingMessages; };
  if (given.value("worker", false)) {
    control.transferWaiter = [](const std::function<void()>& transfer) {
      std::thread worker(transfer);
      worker.join();
    };
  }
  std::thread canceller;
  if (given.contains("cancelAfterMs")) {
    canceller = std::thread([&token, ms = given["cancelAfterMs"].get<int>()] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      token->Cancel();
    });
  }
  // The same call made again first, as a query's fetches follow one another in one process.
  for (int again = given.value("repeat", 1); again > 1; --again) {
    WebRequestCall earlier = call;
    (void)WebRequest(earlier, control);
  }
  failAllocationsFrom = given.value("failAllocationsFrom", std::size_t{0});
  const Text result = WebRequest(call, control);
  failAllocationsFrom = 0;
  const auto took = std::chrono::steady_clock::now() - start;
  if (canceller.joinable()) canceller.join();

  Json out;
  out["result"] = Hex(result.view());
  out["sendCookies"] = Hex(call.sendCookies.view());
  out["receivedCookies"] = Hex(call.receivedCookies.view());
  out["responseHeaders"] = Hex(call.responseHeaders.view());
  out["redirectLocation"] = Hex(call.redirectLocation.view());
  out["statusText"] = Hex(call.statusText.view());
  out["responseBytes"] = Hex(call.responseBytes.view());
  out["failure"] = static_cast<int>(call.failure);
  out["statusCode"] = call.statusCode;
  out["givenUp"] = call.givenUp;
  out["certificateRefused"] = call.certificateRefused;
  out["failureReason"] = call.failureReason;
  out["pendingMessages"] = pendingMessages;
  out["milliseconds"] = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
  std::fputs(out.dump().c_str(), stdout);
  return 0;
}
