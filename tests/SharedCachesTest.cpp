// The process-wide TLS session and name caches: a second request to a host resumes the TLS
// session, and still opens a connection of its own.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/TestServers.h"
#include "web/SharedCaches.h"
#include "web/WebRequest.h"

namespace tovrenic {
namespace {

using testnet::NginxServer;

struct LogLine {
  std::string method, path, status, connection, reused, protocol;
};

std::vector<LogLine> ReadLog(const NginxServer& nginx) {
  std::vector<LogLine> lines;
  std::istringstream log(nginx.accessLog());
  LogLine line;
  while (log >> line.method >> line.path >> line.status >> line.connection >> line.reused >>
         line.protocol) {
    lines.push_back(line);
  }
  return lines;
}

// nginx writes a request's line once it has answered, so the last one may lag the client.
std::vector<LogLine> WaitForLog(const NginxServer& nginx, std::size_t count) {
  for (int i = 0; i < 500 && ReadLog(nginx).size() < count; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ReadLog(nginx);
}

TEST(SharedCaches, LaterRequestsResumeTheTlsSessionEachOnItsOwnConnection) {
  for (const std::string protocol : {"TLSv1.2", "TLSv1.3"}) {
    SCOPED_TRACE(protocol);
    SharedCaches::ResetForTesting();
    // A session cache on the server, as sites keep one: the client resumes TLS 1.2 sessions by
    // their ID (it asks for no tickets there).
    NginxServer nginx("ssl_protocols " + protocol +
                          "; ssl_session_cache shared:tovrenic:1m;"
                          " location / { return 200 'page'; }",
                      "");
    ASSERT_TRUE(nginx.running()) << nginx.errorLog();
    const std::string url = "https://127.0.0.1:" + std::to_string(nginx.httpsPort()) + "/p";
    constexpr int kRequests = 5;
    for (int i = 0; i < kRequests; ++i) {
      WebRequestCall call;
      call.url = Text(url + "?" + std::to_string(i));
      EXPECT_EQ(WebRequest(call), Text("page")) << call.statusText.str();
    }
    const std::vector<LogLine> lines = WaitForLog(nginx, kRequests);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kRequests)) << nginx.accessLog();
    std::set<std::string> connections;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE("request " + std::to_string(i + 1));
      EXPECT_EQ(lines[i].path, "/p?" + std::to_string(i));
      EXPECT_EQ(lines[i].protocol, protocol);
      EXPECT_EQ(lines[i].reused, i == 0 ? "." : "r");
      connections.insert(lines[i].connection);
    }
    EXPECT_EQ(connections.size(), static_cast<std::size_t>(kRequests)) << nginx.accessLog();
  }
}

}  // namespace
}  // namespace tovrenic
