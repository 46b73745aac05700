// The connection itself: a connect that never completes, and the certificates a secure
// connection accepts.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "net/RawServer.h"
#include "net/TestServers.h"
#include "tests/WebRequestTestSupport.h"
#include "web/UnresolvedNames.h"
#include "web/WebRequest.h"

namespace tovrenic {
namespace {

using namespace webtest;
using testnet::CertificateOptions;
using testnet::RawServer;
using testnet::TestCertificate;

// A connect that never completes is the send's failure, after the time-out the caller gave:
// unlike a silent server (the receive's failure), nothing ever arrives on the other side. The
// time bounds only tell the time-out apart from a failure at once and from a hang; a slow
// machine stays well inside them.
TEST_F(WebRequestTest, ConnectThatNeverCompletesFailsAsTheSendAfterTheTimeout) {
  for (const int timeoutSeconds : {1, 3}) {
    SCOPED_TRACE("timeoutSeconds " + std::to_string(timeoutSeconds));
    const testnet::FullListener listener;
    ASSERT_TRUE(listener.full()) << "the listener's accept queue did not fill up";
    WebRequestCall call = Call(listener.Url());
    call.timeoutSeconds = timeoutSeconds;
    MarkOutFields(call);
    const auto start = Clock::now();
    EXPECT_EQ(WebRequest(call), Text());
    const double elapsed = SecondsSince(start);
    std::printf("connect time-out of %d s ended after %.2f s\n", timeoutSeconds, elapsed);
    EXPECT_EQ(call.statusText, kFailedSend);
    ExpectOutFieldsUnwritten(call);
    EXPECT_GE(elapsed, timeoutSeconds * 0.5);
    EXPECT_LT(elapsed, timeoutSeconds + 15.0);
  }
}

// Certificate errors are ignored: a certificate may be expired, not yet valid, made for another
// host, meant for clients only, and all of these at once, and the page still comes back.
TEST_F(WebRequestTest, SecureConnectionAcceptsAnyCertificate) {
  constexpr long kDay = 24 * 3600;
  struct Case {
    const char* name;
    CertificateOptions options;
  };
  const Case cases[] = {
      {"expired", {"127.0.0.1", -30 * kDay, -kDay, false}},
      {"not yet valid", {"127.0.0.1", kDay, 30 * kDay, false}},
      {"for another host", {"www.example.org", -kDay, kDay, false}},
      {"expired and for another host", {"www.example.org", -30 * kDay, -kDay, false}},
      {"expired, for another host, for clients only", {"www.example.org", -30 * kDay, -kDay, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TestCertificate certificate(c.options);
    RawServer server(testnet::Answer(Response("200 OK", "", "secure page")), certificate);
    WebRequestCall call = Call(server.Url("/"));
    EXPECT_EQ(WebRequest(call), Text("secure page"));
    EXPECT_EQ(call.statusText, Text("200 OK"));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0],
              "GET / HTTP/1.1\r\n" + HostLine(server.port()) + kDefaultLines + "\r\n");
  }
}

// A failure before any response gives the system's reason beside the failure text; a name that
// could not be resolved is remembered for the process, so that the next requests to it fail at
// once instead of each waiting for a lookup (name_lookup_e2e counts the lookups).
TEST_F(WebRequestTest, AFailureBeforeAnyResponseGivesTheSystemsReasonAndANameIsNotAskedTwice) {
  UnresolvedNames::ForgetForTesting();
  WebRequestCall unknown = Call("http://tovrenic-test.invalid/");
  EXPECT_EQ(WebRequest(unknown), Text());
  EXPECT_EQ(unknown.statusText, kFailedSend);
  EXPECT_EQ(unknown.failureReason, "tovrenic-test.invalid: the name could not be resolved");
  EXPECT_TRUE(UnresolvedNames::Recent("tovrenic-test.invalid"));
  WebRequestCall again = Call("https://TOVRENIC-TEST.invalid/other");
  EXPECT_EQ(WebRequest(again), Text());
  EXPECT_EQ(again.failure, RequestFailure::kSend);
  EXPECT_EQ(again.failureReason, "tovrenic-test.invalid: the name could not be resolved");
  UnresolvedNames::ForgetForTesting();

  WebRequestCall refused = Call("http://127.0.0.1:" + std::to_string(testnet::FreePort()) + "/");
  EXPECT_EQ(WebRequest(refused), Text());
  EXPECT_EQ(refused.failureReason, "127.0.0.1: no connection could be made");
  EXPECT_FALSE(UnresolvedNames::Recent("127.0.0.1"));
}

}  // namespace
}  // namespace tovrenic
