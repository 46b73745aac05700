#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "net/RawServer.h"
#include "net/TestServers.h"
#include "tests/WebRequestTestSupport.h"
#include "text/TextConversion.h"
#include "text/TextPrimitives.h"
#include "web/WebRequest.h"

namespace tovrenic {

namespace {

using namespace webtest;
using std::chrono::milliseconds;
using testnet::HttpTestServer;
using testnet::NginxServer;
using testnet::RawServer;
using testnet::TinyProxy;

// Sets environment variables for one test and restores them after.
class ScopedEnvironment {
 public:
  void Set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first, it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first);
      }
    }
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// ---------------------------------------------------------------------------------------------
// The request as it goes out

TEST_F(WebRequestTest, ScraperCallSendsTheDefaultBlockAndNothingButHost) {
  RawServer server(testnet::Answer(Response("200 OK", "", "hello")));
  EXPECT_EQ(WebRequest(Text(server.Url("/"))), Text("hello"));

  // Host is the one line the client adds: HTTP/1.1 requires it. No Accept, Expect, Connection
  // or Proxy-Connection of the client's own, and the block's last line gets its CR LF.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0],
            "GET / HTTP/1.1\r\n" + HostLine(server.port()) + kDefaultLines + "\r\n");
}

TEST_F(WebRequestTest, RequestLineCarriesTheObjectPath) {
  struct Case {
    std::string urlTail;
    std::string target;
  };
  const Case cases[] = {
      {"", "/"},
      {"/", "/"},
      {"/a/b?x=1", "/a/b?x=1"},
      {"?x=1", "/"},  // no path: "/" alone, the query is dropped
      {"#top", "/"},
      {"/p?", "/p?"},
      {"/p?x=1#top", "/p?x=1"},  // the fragment never goes out
      {"/a/../b", "/a/../b"},    // the path is kept as written
      {"/a b", "/a%20b"},
  };
  RawServer server(testnet::Answer(Response("200 OK", "", "")));
  for (const Case& c : cases) {
    SCOPED_TRACE("URL tail \"" + c.urlTail + "\"");
    WebRequestCall call = Call("http://127.0.0.1:" + std::to_string(server.port()) + c.urlTail);
    WebRequest(call);
    EXPECT_EQ(call.statusText, Text("200 OK"));
    const std::string request = server.requests().back();
    EXPECT_EQ(FirstLine(request), "GET " + c.target + " HTTP/1.1");
    EXPECT_NE(request.find("\r\n" + HostLine(server.port())), std::string::npos);
  }
  EXPECT_EQ(server.requests().size(), std::size(cases));
}

TEST_F(WebRequestTest, UrlsOtherThanHttpAndHttpsFailToCrack) {
  const char* const urls[] = {
      "ftp://127.0.0.1/file",
      "file:///etc/passwd",
      "gopher://127.0.0.1/",
      "http://",
      "http:///path",
      "127.0.0.1/path",
      "not a url",
      "",
      "http://127.0.0.1:99999/",
  };
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    WebRequestCall call = Call(url);
    MarkOutFields(call);
    EXPECT_EQ(WebRequest(call), Text());
    EXPECT_EQ(call.statusText, kFailedUrl);
    ExpectOutFieldsUnwritten(call);
  }
}

TEST_F(WebRequestTest, MethodNumbersChooseTheVerbAndTheBodyGoesWhateverTheVerb) {
  struct Case {
    RequestMethod method;
    std::string postText;
    std::string postBytes;
    std::string verb;
    std::string sentBody;  // also the Content-Length expected, when a body goes out
    bool sendsLength;
  };
  const Case cases[] = {
      {RequestMethod::kGet, "", "", "GET", "", false},
      {RequestMethod::kPost, "a=1&b=2", "", "POST", "a=1&b=2", true},
      {RequestMethod::kPost, "", "", "POST", "", true},
      {RequestMethod::kPut, "data", "", "PUT", "data", true},
      {RequestMethod::kOptions, "", "", "OPTIONS", "", false},
      {RequestMethod::kDelete, "", "", "DELETE", "", false},
      {RequestMethod::kTrace, "", "", "TRACE", "", false},
      {static_cast<RequestMethod>(8), "", "", "GET", "", false},
      {static_cast<RequestMethod>(-1), "", "", "GET", "", false},
      {RequestMethod::kGet, "q=1", "", "GET", "q=1", true},  // a GET may carry a body
      {RequestMethod::kPost, "ignored", std::string("b\0y", 3), "POST", std::string("b\0y", 3),
       true},
  };
  RawServer server(testnet::Answer(Response("200 OK", "", "ok")));
  for (const Case& c : cases) {
    SCOPED_TRACE("method " + std::to_string(static_cast<int>(c.method)) + " body \"" + c.sentBody +
                 "\"");
    WebRequestCall call = Call(server.Url("/"));
    call.method = c.method;
    call.postText = Text(c.postText);
    call.postBytes = Bytes(c.postBytes);
    EXPECT_EQ(WebRequest(call), Text("ok"));
    const std::string request = server.requests().back();
    EXPECT_EQ(FirstLine(request), c.verb + " / HTTP/1.1");
    EXPECT_EQ(BodyOf(request), c.sentBody);
    EXPECT_EQ(Occurrences(request, "\r\nContent-Length: " + std::to_string(c.sentBody.size())),
              c.sendsLength ? 1 : 0);
    // Only POST brings a Content-Type, the block's own; the client adds none.
    EXPECT_EQ(Occurrences(request, "Content-Type"), c.method == RequestMethod::kPost ? 1 : 0);
    EXPECT_EQ(Occurrences(request, "\r\nContent-Type: application/x-www-form-urlencoded\r\n"),
              c.method == RequestMethod::kPost ? 1 : 0);
    EXPECT_EQ(Occurrences(request, "Expect"), 0);
    EXPECT_EQ(Occurrences(request, "\r\nAccept: "), 1);
  }
}

TEST_F(WebRequestTest, HeadReturnsWithoutWaitingForABodyAndSendsItsOwn) {
  // The answer announces 1000 bytes and the connection then stays open: a client that waited for
  // a body would wait for the whole 30 s time-out.
  for (const std::string body : {"", "q=1"}) {
    SCOPED_TRACE("body \"" + body + "\"");
    RawServer server([](RawServer::Connection& connection) {
      connection.ReadRequest();
      connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
      connection.Wait(std::chrono::minutes(1));
    });
    WebRequestCall call = Call(server.Url("/"));
    call.method = RequestMethod::kHead;
    call.postText = Text(body);
    const auto start = Clock::now();
    EXPECT_EQ(WebRequest(call), Text());
    EXPECT_LT(SecondsSince(start), 10.0);
    EXPECT_EQ(call.statusText, Text("200 OK"));
    const std::string request = server.requests().back();
    EXPECT_EQ(FirstLine(request), "HEAD / HTTP/1.1");
    EXPECT_EQ(BodyOf(request), body);
    EXPECT_EQ(Occurrences(request, "\r\nContent-Length: 3\r\n"), body.empty() ? 0 : 1);
    EXPECT_EQ(Occurrences(request, "Content-Type"), 0);
  }
}

TEST_F(WebRequestTest, HeaderBlockGoesOutAsBuilt) {
  struct Case {
    std::string name;
    std::string extraHeaders;
    bool completeHeaders;
    bool normalizeHeaderNames;
    std::string sendCookies;
    std::string linesAfterHost;  // empty optional: the call fails with 710
    bool fails;
  };
  const Case cases[] = {
      {"empty block", "", false, true, "", "", false},
      {"caller's Accept only", "accept: text/plain", false, true, "", "Accept: text/plain\r\n",
       false},
      {"caller's lines in order", "X-B: 2\r\nX-A: 1", false, false, "", "X-B: 2\r\nX-A: 1\r\n",
       false},
      {"empty value still sent", "X-Empty: ", false, false, "", "X-Empty:\r\n", false},
      {"cookie line", "", false, true, "a=1; b=2", "Cookie: a=1; b=2\r\n", false},
      {"defaults after the caller's", "X-Requested-With: x", true, true, "",
       "X-Requested-With: x\r\n" + kDefaultLines, false},
      {"line without a colon", "no colon here", false, false, "", "", true},
  };
  RawServer server(testnet::Answer(Response("200 OK", "", "ok")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = server.requests().size();
    WebRequestCall call = Call(server.Url("/"));
    call.extraHeaders = Text(c.extraHeaders);
    call.completeHeaders = c.completeHeaders;
    call.normalizeHeaderNames = c.normalizeHeaderNames;
    call.sendCookies = Text(c.sendCookies);
    MarkOutFields(call);
    const Text result = WebRequest(call);
    if (c.fails) {
      EXPECT_EQ(result, Text());
      EXPECT_EQ(call.statusText, kFailedHeaders);
      ExpectOutFieldsUnwritten(call);
      EXPECT_EQ(server.requests().size(), before);
      continue;
    }
    EXPECT_EQ(result, Text("ok"));
    ASSERT_EQ(server.requests().size(), before + 1);
    EXPECT_EQ(server.requests().back(),
              "GET / HTTP/1.1\r\n" + HostLine(server.port()) + c.linesAfterHost + "\r\n");
  }
}

TEST_F(WebRequestTest, ServerCredentialsOnlyWithBothHalves) {
  struct Case {
    std::string user;
    std::string password;
    bool sent;
  };
  const Case cases[] = {{"u", "p", true}, {"u", "", false}, {"", "p", false}};
  RawServer server(testnet::Answer(Response("200 OK", "", "ok")));
  for (const Case& c : cases) {
    SCOPED_TRACE("user \"" + c.user + "\" password \"" + c.password + "\"");
    WebRequestCall call = Call(server.Url("/"));
    call.userName = Text(c.user);
    call.password = Text(c.password);
    EXPECT_EQ(WebRequest(call), Text("ok"));
    const std::string request = server.requests().back();
    EXPECT_EQ(Occurrences(request, "Authorization"), c.sent ? 1 : 0);
    if (c.sent) {
      EXPECT_NE(request.find("\r\nAuthorization: Basic dTpw\r\n"), std::string::npos);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The response as it comes back

// "<p>compressed page</p>" as gzip (gzip -9n) and as zlib's deflate stream.
constexpr char kGzipped[] =
    "\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\x03\xB3\x29\xB0\x4B\xCE\xCF\x2D\x28\x4A\x2D\x2E"
    "\x4E\x4D\x51\x28\x48\x4C\x4F\xB5\xD1\x2F\xB0\x03\x00\x25\xC7\xCF\xEB\x16\x00\x00\x00";
constexpr char kDeflated[] =
    "\x78\xDA\xB3\x29\xB0\x4B\xCE\xCF\x2D\x28\x4A\x2D\x2E\x4E\x4D\x51\x28\x48\x4C\x4F\xB5"
    "\xD1\x2F\xB0\x03\x00\x5E\x9D\x07\xF6";

TEST_F(WebRequestTest, ResponseHeadersStatusAndBody) {
  // A content coding is not undone: the body comes back as the compressed bytes, and its text
  // ends at their first zero byte.
  const std::string gzipped(kGzipped, sizeof kGzipped - 1);
  const std::string deflated(kDeflated, sizeof kDeflated - 1);
  struct Case {
    std::string name;
    std::string answer;
    std::string headers;
    std::string status;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"LF line ends become CR LF", "HTTP/1.1 200 OK\nX-A: 1\nContent-Length: 2\n\nhi",
       "HTTP/1.1 200 OK\r\nX-A: 1\r\nContent-Length: 2\r\n\r\n", "200 OK", "hi", "hi"},
      {"a 1xx before the final answer",
       "HTTP/1.1 100 Continue\r\n\r\n" + Response("200 OK", "X-B: 2\r\n", "hi"),
       "HTTP/1.1 200 OK\r\nX-B: 2\r\nContent-Length: 2\r\n\r\n", "200 OK", "hi", "hi"},
      {"chunked, trailer left out",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhi\r\n1\r\n!\r\n0\r\n"
       "X-Trailer: t\r\n\r\n",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "200 OK", "hi!", "hi!"},
      {"404 with its page", Response("404 Not Found", "", "no such page"),
       "HTTP/1.1 404 Not Found\r\nContent-Length: 12\r\n\r\n", "404 Not Found", "no such page",
       "no such page"},
      {"HTTP/1.0 body up to the close", "HTTP/1.0 200 OK\r\n\r\nuntil close",
       "HTTP/1.0 200 OK\r\n\r\n", "200 OK", "until close", "until close"},
      {"reason with blanks", Response("299 Fine And Dandy", "", ""),
       "HTTP/1.1 299 Fine And Dandy\r\nContent-Length: 0\r\n\r\n", "299 Fine And Dandy", "", ""},
      {"zero byte in the body", Response("200 OK", "", std::string("ab\0cd", 5)),
       "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", "200 OK", std::string("ab\0cd", 5), "ab"},
      {"GBK body without a declaration", Response("200 OK", "", "\xCC\xEC\xC6\xF8"),
       "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n", "200 OK", "\xCC\xEC\xC6\xF8",
       "\xCC\xEC\xC6\xF8"},
      {"gzip body", Response("200 OK", "Content-Encoding: gzip\r\n", gzipped),
       "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 42\r\n\r\n", "200 OK", gzipped,
       "\x1F\x8B\x08"},
      {"deflate body", Response("200 OK", "Content-Encoding: deflate\r\n", deflated),
       "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nContent-Length: 30\r\n\r\n", "200 OK",
       deflated, deflated.substr(0, deflated.find('\0'))},
      {"gzip body in chunks",
       "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n14\r\n" +
           gzipped.substr(0, 20) + "\r\n16\r\n" + gzipped.substr(20) + "\r\n0\r\n\r\n",
       "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n", "200 OK",
       gzipped, "\x1F\x8B\x08"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server(testnet::Answer(c.answer));
    WebRequestCall call = Call(server.Url("/"));
    MarkOutFields(call);
    EXPECT_EQ(WebRequest(call), Text(c.text));
    EXPECT_EQ(call.responseHeaders, Text(c.headers));
    EXPECT_EQ(call.statusText, Text(c.status));
    EXPECT_EQ(call.responseBytes, Bytes(c.bytes));
    EXPECT_EQ(call.redirectLocation, Text("location before"));  // no Location line
    EXPECT_EQ(call.receivedCookies, Text("before=1"));          // nothing appended
  }
}

// A body read that stops early keeps what was read, and the response is still taken whole: the
// status text replaces the read failure's text, and the headers, cookies and redirect target
// are written as after a complete body.
TEST_F(WebRequestTest, FailedBodyReadKeepsWhatWasReadAndStillWritesTheResponse) {
  const std::string page(5000, 'x');
  const std::string part(40, 'a');
  const std::string lines =
      "Set-Cookie: sid=abc; Path=/\r\nSet-Cookie: lang=zh\r\nLocation: /next\r\n";
  struct Case {
    std::string name;
    std::string answer;  // sent whole, then the connection is closed
    bool noRedirect;
    std::size_t limit;
    std::string status;
    std::string kept;
  };
  const Case cases[] = {
      {"cut halfway", "HTTP/1.1 201 Created\r\n" + lines + "Content-Length: 100\r\n\r\n" + part,
       false, 0, "201 Created", part},
      {"cut inside a chunk",
       "HTTP/1.1 200 OK\r\n" + lines + "Transfer-Encoding: chunked\r\n\r\n64\r\n" + part, false, 0,
       "200 OK", part},
      {"redirect not followed, cut halfway",
       "HTTP/1.1 302 Found\r\n" + lines + "Content-Length: 100\r\n\r\n" + part, true, 0,
       "302 Found", part},
      {"over the body limit", Response("200 OK", lines, page), false, 1000, "200 OK",
       page.substr(0, 1000)},
      {"exactly the body limit", Response("200 OK", lines, page), false, 5000, "200 OK", page},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server(testnet::Answer(c.answer));
    WebRequestCall call = Call(server.Url("/"));
    call.noRedirect = c.noRedirect;
    if (c.limit > 0) call.bodyLimit = c.limit;
    MarkOutFields(call);
    EXPECT_EQ(WebRequest(call), Text(c.kept));
    EXPECT_EQ(call.responseBytes, Bytes(c.kept));
    EXPECT_EQ(call.statusText, Text(c.status));
    // The text shows the status, as the routine writes it; the failure says the read stopped.
    EXPECT_EQ(call.failure, c.kept == page ? RequestFailure::kNone : RequestFailure::kRead);
    EXPECT_EQ(call.statusCode, std::stoi(c.status));
    EXPECT_EQ(call.responseHeaders, Text(c.answer.substr(0, c.answer.find("\r\n\r\n") + 4)));
    EXPECT_EQ(call.receivedCookies, Text("before=1sid=abc; lang=zh"));
    EXPECT_EQ(call.redirectLocation, Text("/next"));
    EXPECT_EQ(server.requests().size(), 1u);
  }
}

// The cookies the response sets are appended to receivedCookies. Merged (the default, with
// cookies sent), both cookie texts end as the merged set; not merged, sendCookies stays as given.
TEST_F(WebRequestTest, MergeCookiesDecidesWhetherTheSentCookiesAreUpdated) {
  struct Case {
    std::string name;
    bool mergeCookies;
    std::string sendCookies;
    std::string receivedBefore;
    std::string sentAfter;
    std::string receivedAfter;
  };
  const Case cases[] = {
      {"not merged", false, "a=1; b=2", "", "a=1; b=2", "b=3; c=4"},
      {"not merged, appended", false, "a=1; b=2", "old=0; ", "a=1; b=2", "old=0; b=3; c=4"},
      {"not merged, nothing sent", false, "", "", "", "b=3; c=4"},
      {"merged", true, "a=1; b=2", "", "b=3; c=4; a=1", "b=3; c=4; a=1"},
      {"merged with what was there", true, "a=1; b=2", "old=0; ", "old=0; b=3; c=4; a=1",
       "old=0; b=3; c=4; a=1"},
      {"nothing sent, nothing merged", true, "", "", "", "b=3; c=4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server(testnet::Answer(
        Response("200 OK", "Set-Cookie: b=3; Path=/\r\nSet-Cookie: c=4; HttpOnly\r\n", "ok")));
    WebRequestCall call = Call(server.Url("/"));
    call.mergeCookies = c.mergeCookies;
    call.sendCookies = Text(c.sendCookies);
    call.receivedCookies = Text(c.receivedBefore);
    EXPECT_EQ(WebRequest(call), Text("ok"));
    EXPECT_EQ(call.sendCookies, Text(c.sentAfter));
    EXPECT_EQ(call.receivedCookies, Text(c.receivedAfter));
    const std::string cookieLine = c.sendCookies.empty() ? "" : "Cookie: " + c.sendCookies + "\r\n";
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0],
              "GET / HTTP/1.1\r\n" + HostLine(server.port()) + kDefaultLines + cookieLine + "\r\n");
  }
}

TEST_F(WebRequestTest, FailuresBeforeTheResponseWriteOnlyTheStatus) {
  // The server closes after each answer, so it says so: a client may otherwise send the next
  // request on the connection being closed.
  const std::string redirectToSelf =
      Response("302 Found", "Location: /again\r\nConnection: close\r\n", "");
  const std::string bigBody(8 << 20, 'x');
  struct Case {
    std::string name;
    std::optional<RawServer::Handler> handler;  // none: nothing listens
    bool tlsServer;
    bool httpsUrl;
    std::string body;
    Text failure;
    int expectedRequests;  // -1: not checked
    // Only a silent server needs the time-out to end the call; the others get a long one, so
    // that a busy machine cannot cut them short.
    bool endsByTimeOut = false;
  };
  const Case cases[] = {
      {"connection refused", std::nullopt, false, false, "", kFailedSend, -1},
      {"TLS handshake never answered", testnet::Silent(), false, true, "", kFailedSend, -1, true},
      // Also: no SIGPIPE may end the program when the peer is gone, in the clear or over TLS.
      {"hang-up while the body goes out", testnet::HangUpAfterTheHead(), false, false, bigBody,
       kFailedSend, 1},
      {"hang-up while the body goes out over TLS", testnet::HangUpAfterTheHead(), true, true,
       bigBody, kFailedSend, 1},
      {"request read, never answered", testnet::Silent(), false, false, "", kFailedReceive, 1,
       true},
      {"request read over TLS, never answered", testnet::Silent(), true, true, "q=1",
       kFailedReceive, 1, true},
      {"closed without an answer",
       [](RawServer::Connection& connection) { connection.ReadRequest(); }, false, false, "",
       kFailedReceive, 1},
      {"not HTTP", testnet::Answer("hello\r\n\r\n"), false, false, "", kFailedReceive, 1},
      // The client itself calls a connection closed inside the headers a finished transfer.
      {"closed inside the status line", testnet::Answer("HTTP/1.1 200 O"), false, false, "",
       kFailedReceive, 1},
      {"closed inside a header line", testnet::Answer("HTTP/1.1 200 OK\r\nContent-Len"), false,
       false, "", kFailedReceive, 1},
      {"closed before the empty line", testnet::Answer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n"),
       false, false, "", kFailedReceive, 1},
      {"closed inside the headers over TLS", testnet::Answer("HTTP/1.1 200 OK\r\nX-A: 1\r\n"), true,
       true, "", kFailedReceive, 1},
      {"header line of 200 KB",
       testnet::Answer("HTTP/1.1 200 OK\r\nX-Big: " + std::string(200 * 1024, 'b') +
                       "\r\nContent-Length: 2\r\n\r\nhi"),
       false, false, "", kFailedReceive, 1},
      {"redirect loop", testnet::Answer(redirectToSelf), false, false, "", kFailedReceive, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<RawServer> server;
    int port = testnet::FreePort();
    if (c.handler) port = server.emplace(*c.handler, c.tlsServer).port();
    WebRequestCall call = Call(std::string(c.httpsUrl ? "https" : "http") +
                               "://127.0.0.1:" + std::to_string(port) + "/");
    call.timeoutSeconds = c.endsByTimeOut ? 1 : 30;
    call.postText = Text(c.body);
    MarkOutFields(call);
    EXPECT_EQ(WebRequest(call), Text());
    EXPECT_EQ(call.statusText, c.failure);
    ExpectOutFieldsUnwritten(call);
    if (c.expectedRequests >= 0) {
      EXPECT_EQ(server->requests().size(), static_cast<std::size_t>(c.expectedRequests));
    }
  }
}

// The time-out limits each wait for progress, not the whole transfer.
struct TimeoutCase {
  const char* name;
  int timeoutSeconds;
  int silenceMs;     // before the answer
  int trickleBytes;  // then body bytes one at a time, 0.5 s apart
  bool succeeds;
};

void PrintTo(const TimeoutCase& c, std::ostream* os) {
  *os << c.name;
}

class WebRequestTimeoutTest : public WebRequestTest,
                              public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(WebRequestTimeoutTest, TimeoutIsAnIdleLimit) {
  const TimeoutCase c = GetParam();
  const std::string body = std::string("abcdefgh").substr(0, c.trickleBytes);
  RawServer server([&c, body](RawServer::Connection& connection) {
    connection.ReadRequest();
    if (!connection.Wait(milliseconds(c.silenceMs))) return;
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\n\r\n");
    for (char byte : body) {
      if (!connection.Wait(milliseconds(500)) || !connection.Send(std::string(1, byte))) return;
    }
  });
  WebRequestCall call = Call(server.Url("/"));
  call.timeoutSeconds = c.timeoutSeconds;
  const Text result = WebRequest(call);
  if (c.succeeds) {
    EXPECT_EQ(call.statusText, Text("200 OK"));
    EXPECT_EQ(result, Text(body));
  } else {
    EXPECT_EQ(call.statusText, kFailedReceive);
    EXPECT_EQ(result, Text());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Silences, WebRequestTimeoutTest,
    ::testing::Values(TimeoutCase{"OneSecondAgainstTwoSilent", 1, 2000, 0, false},
                      TimeoutCase{"OneSecondAgainstATrickleOfThree", 1, 0, 6, true},
                      TimeoutCase{"ZeroMeansThirty", 0, 1500, 0, true},
                      TimeoutCase{"NegativeMeansThirty", -5, 1500, 0, true},
                      TimeoutCase{"ThreeSecondsAgainstOneAndAHalfSilent", 3, 1500, 0, true}),
    [](const ::testing::TestParamInfo<TimeoutCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// The request's control: pending messages, giving up, deadlines, the transfer on another thread

TEST_F(WebRequestTest, ControlHandlesMessagesPerHeaderLineAfterDecodingAndOnTheWayOut) {
  int calls = 0;
  RequestControl control;
  control.pendingMessages = [&calls] { ++calls; };
  RawServer server(testnet::Answer(Response("200 OK", "X-A: 1\r\n", "<p>page</p>")));

  WebRequestCall call = Call(server.Url("/"));
  EXPECT_EQ(WebRequest(call, control), Text("<p>page</p>"));
  // One per header line (status line and empty last line included), one after the character
  // set step, one on the way out.
  EXPECT_EQ(calls, static_cast<int>(SplitText(call.responseHeaders, Text("\r\n")).size()) + 2);
  EXPECT_EQ(calls, 6);
  EXPECT_EQ(call.failure, RequestFailure::kNone);
  EXPECT_EQ(call.statusCode, 200);
  EXPECT_FALSE(call.givenUp);

  // A failure before the response: only the call on the way out.
  calls = 0;
  WebRequestCall refused = Call("http://127.0.0.1:" + std::to_string(testnet::FreePort()) + "/");
  WebRequest(refused, control);
  EXPECT_EQ(refused.statusText, kFailedSend);
  EXPECT_EQ(refused.failure, RequestFailure::kSend);
  EXPECT_EQ(refused.statusCode, 0);
  EXPECT_EQ(calls, 1);

  calls = 0;
  WebRequestCall badUrl = Call("ftp://127.0.0.1/");
  WebRequest(badUrl, control);
  EXPECT_EQ(badUrl.failure, RequestFailure::kUrl);
  EXPECT_EQ(calls, 1);
}

// The window is closed while its pending messages are handled, after the response came.
TEST_F(WebRequestTest, CancellingWhileMessagesAreHandledFailsTheCall) {
  CancelToken token;
  RequestControl control;
  control.cancel = &token;
  control.pendingMessages = [&token] { token.Cancel(); };
  RawServer server(testnet::Answer(Response("200 OK", "", "page")));
  WebRequestCall call = Call(server.Url("/"));
  EXPECT_EQ(WebRequest(call, control), Text());
  EXPECT_EQ(call.statusText, kFailedRead);
  EXPECT_EQ(call.failure, RequestFailure::kRead);
  EXPECT_TRUE(call.givenUp);
  EXPECT_EQ(call.statusCode, 200);
  EXPECT_EQ(call.responseHeaders, Text("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n"));
}

TEST_F(WebRequestTest, TransferRunsThroughTheWaiterOnAnotherThread) {
  int waits = 0;
  std::thread::id transferThread;
  RequestControl control;
  control.transferWaiter = [&](const std::function<void()>& transfer) {
    ++waits;
    std::thread worker([&] {
      transferThread = std::this_thread::get_id();
      transfer();
    });
    worker.join();
  };
  RawServer server(
      testnet::Answer(Response("200 OK", "Set-Cookie: sid=abc; Path=/\r\n", "from a worker")));
  WebRequestCall call = Call(server.Url("/"));
  EXPECT_EQ(WebRequest(call, control), Text("from a worker"));
  EXPECT_EQ(waits, 1);
  EXPECT_NE(transferThread, std::this_thread::get_id());
  EXPECT_EQ(call.statusText, Text("200 OK"));
  EXPECT_EQ(call.receivedCookies, Text("sid=abc"));
}

// A server that reads the request, says so, and then stays silent.
class SilentAfterArrival {
 public:
  SilentAfterArrival()
      : server_([this](RawServer::Connection& connection) {
          connection.ReadRequest();
          if (!std::exchange(signalled_, true)) arrived_.set_value();
          connection.Wait(std::chrono::minutes(1));
        }) {}
  std::string Url() const { return server_.Url("/"); }
  bool WaitForArrival() {
    return arrival_.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  }

 private:
  std::promise<void> arrived_;
  std::future<void> arrival_ = arrived_.get_future();
  bool signalled_ = false;  // only the server's thread touches it
  RawServer server_;
};

class WebRequestGiveUpTest : public WebRequestTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    control.cancel = &token;
    if (GetParam()) {
      control.transferWaiter = [](const std::function<void()>& transfer) {
        std::thread worker(transfer);
        worker.join();
      };
    }
  }
  CancelToken token;
  RequestControl control;
};

TEST_P(WebRequestGiveUpTest, CancellingStopsATransferOnASilentServer) {
  // The window is closed once the request has arrived and the transfer waits for an answer.
  SilentAfterArrival server;
  WebRequestCall call = Call(server.Url());
  MarkOutFields(call);
  Clock::time_point asked;
  std::thread window([&] {
    if (server.WaitForArrival()) std::this_thread::sleep_for(milliseconds(100));
    asked = Clock::now();
    token.Cancel();
  });
  const Text result = WebRequest(call, control);
  const auto returned = Clock::now();
  window.join();
  const double latency = std::chrono::duration<double>(returned - asked).count();
  RecordProperty("give_up_latency_ms", std::to_string(static_cast<int>(latency * 1000)));
  std::printf("give-up latency: %.1f ms\n", latency * 1000);
  EXPECT_LT(latency, 5.0);
  EXPECT_EQ(result, Text());
  EXPECT_EQ(call.statusText, kFailedReceive);
  EXPECT_EQ(call.failure, RequestFailure::kReceive);
  EXPECT_TRUE(call.givenUp);
  ExpectOutFieldsUnwritten(call);

  // Still cancelled: the next request of the query fails before anything goes out.
  RawServer untouched(testnet::Answer(Response("200 OK", "", "page")));
  WebRequestCall next = Call(untouched.Url("/"));
  EXPECT_EQ(WebRequest(next, control), Text());
  EXPECT_EQ(next.statusText, kFailedSend);
  EXPECT_TRUE(next.givenUp);
  EXPECT_EQ(untouched.connections(), 0);

  // Another query's request, with a token of its own, goes its way.
  EXPECT_EQ(WebRequest(Text(untouched.Url("/"))), Text("page"));
}

// The deadline gives up the transfer under way at its time, without a thread to raise it.
TEST_P(WebRequestGiveUpTest, TheDeadlineStopsATransferOnASilentServer) {
  SilentAfterArrival server;
  CancelToken deadline(Clock::now() + milliseconds(300));
  RequestControl timed = control;
  timed.cancel = &deadline;
  WebRequestCall call = Call(server.Url());
  const Text result = WebRequest(call, timed);
  const auto late = Clock::now() - *deadline.deadline();
  EXPECT_LT(std::chrono::duration<double>(late).count(), 5.0);
  EXPECT_EQ(result, Text());
  EXPECT_EQ(call.failure, RequestFailure::kReceive);
  EXPECT_TRUE(call.givenUp);
  EXPECT_FALSE(deadline.CancelRequested());
}

INSTANTIATE_TEST_SUITE_P(Waiters, WebRequestGiveUpTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "OnAWorkerThread" : "Inline";
                         });

// Two queries in one process, each with its own token: cancelling one leaves the other's
// request waiting for its page, which then arrives whole.
TEST_F(WebRequestTest, CancellingOneTokenLeavesAnotherQuerysRequest) {
  SilentAfterArrival cancelled;
  std::promise<void> answer;
  std::promise<void> arrived;
  RawServer waiting([&](RawServer::Connection& connection) {
    connection.ReadRequest();
    arrived.set_value();
    answer.get_future().wait_for(std::chrono::seconds(20));
    connection.Send(Response("200 OK", "", "the other page"));
  });
  CancelToken first;
  CancelToken second;
  RequestControl firstControl;
  firstControl.cancel = &first;
  RequestControl secondControl;
  secondControl.cancel = &second;

  WebRequestCall firstCall = Call(cancelled.Url());
  WebRequestCall secondCall = Call(waiting.Url("/"));
  auto firstResult =
      std::async(std::launch::async, [&] { return WebRequest(firstCall, firstControl); });
  auto secondResult =
      std::async(std::launch::async, [&] { return WebRequest(secondCall, secondControl); });
  ASSERT_TRUE(cancelled.WaitForArrival());
  ASSERT_EQ(arrived.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);

  first.Cancel();
  EXPECT_EQ(firstResult.get(), Text());
  EXPECT_TRUE(firstCall.givenUp);
  EXPECT_EQ(secondResult.wait_for(milliseconds(300)), std::future_status::timeout);
  EXPECT_FALSE(second.StopRequested());

  answer.set_value();
  EXPECT_EQ(secondResult.get(), Text("the other page"));
  EXPECT_EQ(secondCall.failure, RequestFailure::kNone);
  EXPECT_FALSE(secondCall.givenUp);
}

// ---------------------------------------------------------------------------------------------
// HTTPS, credentials, cookies and redirects against cpp-httplib

TEST_F(WebRequestTest, HttpsWithASelfSignedCertificateAndBasicCredentials) {
  HttpTestServer https(true);
  https.server().Get("/secret", [](const httplib::Request& request, httplib::Response& response) {
    if (request.get_header_value("Authorization") != "Basic dTpw") {
      response.status = 401;
      response.set_content("who are you", "text/plain");
      return;
    }
    // A UTF-8 page that says so: it comes back as GBK.
    response.set_content(
        "<html><head><meta charset=\"utf-8\"></head><body>\xE5\xA4\xA9\xE6\xB0\x94</body></html>",
        "text/html");
  });
  https.Start();

  WebRequestCall anonymous = Call(https.Url("/secret?x=1"));
  EXPECT_EQ(WebRequest(anonymous), Text("who are you"));
  EXPECT_EQ(anonymous.statusText, Text("401 Unauthorized"));

  WebRequestCall call = Call(https.Url("/secret?x=1"));
  call.userName = "u";
  call.password = "p";
  const Text page = WebRequest(call);
  EXPECT_EQ(call.statusText, Text("200 OK"));
  EXPECT_NE(FindText(page, Gbk(u"天气")), -1);

  ASSERT_EQ(https.requests().size(), 2u);
  EXPECT_EQ(https.requests()[1].method, "GET");
  EXPECT_EQ(https.requests()[1].target, "/secret?x=1");
}

// /login sets a cookie and redirects to /home, which sets another and shows the Cookie line
// it received.
class WebRequestCookieTest : public WebRequestTest {
 protected:
  void SetUp() override {
    http_.server().Get("/login", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("Set-Cookie", "sid=abc; Path=/; HttpOnly");
      response.set_redirect("/home");
      response.set_content("moved", "text/plain");
    });
    http_.server().Get("/home", [](const httplib::Request& request, httplib::Response& response) {
      response.set_header("Set-Cookie", "lang=zh");
      std::string lines;
      for (std::size_t i = 0; i < request.get_header_value_count("Cookie"); ++i) {
        lines += (i > 0 ? " | " : "") + request.get_header_value("Cookie", i);
      }
      response.set_content("cookies: " + lines, "text/plain");
    });
    http_.server().Get("/away", [](const httplib::Request& request, httplib::Response& response) {
      response.set_redirect(request.get_param_value("to"));
      response.set_content("not followed", "text/plain");
    });
    http_.Start();
  }
  HttpTestServer http_{false};
};

TEST_F(WebRequestCookieTest, WithCookiesToSendTheClientKeepsCookiesAcrossItsRedirects) {
  WebRequestCall call = Call(http_.Url("/login"));
  call.sendCookies = "a=1";
  const Text page = WebRequest(call);
  EXPECT_EQ(call.statusText, Text("200 OK"));
  // The caller's cookie line and the client's own line for the cookie set on the way.
  EXPECT_NE(FindText(page, Text("a=1")), -1);
  EXPECT_NE(FindText(page, Text("sid=abc")), -1);
  // Headers and cookies of the final response only, merged with the ones sent.
  EXPECT_EQ(TextLeft(call.responseHeaders, 17), Text("HTTP/1.1 200 OK\r\n"));
  EXPECT_EQ(FindText(call.responseHeaders, Text("Location")), -1);
  EXPECT_EQ(call.receivedCookies, Text("lang=zh; a=1"));
  EXPECT_EQ(call.sendCookies, Text("lang=zh; a=1"));
  EXPECT_EQ(call.redirectLocation, Text());
}

TEST_F(WebRequestCookieTest, WithoutCookiesToSendNoCookieTravels) {
  WebRequestCall call = Call(http_.Url("/login"));
  EXPECT_EQ(WebRequest(call), Text("cookies: "));
  EXPECT_EQ(call.receivedCookies, Text("lang=zh"));
  EXPECT_EQ(call.sendCookies, Text());
  EXPECT_FALSE(http_.requests().back().HasHeader("Cookie"));
}

TEST_F(WebRequestCookieTest, NoRedirectReturnsTheRedirectItself) {
  WebRequestCall call = Call(http_.Url("/login"));
  call.noRedirect = true;
  EXPECT_EQ(WebRequest(call), Text("moved"));
  EXPECT_EQ(call.statusText, Text("302 Found"));
  EXPECT_EQ(call.redirectLocation, Text("/home"));
  EXPECT_EQ(call.receivedCookies, Text("sid=abc"));
  EXPECT_EQ(http_.requests().size(), 1u);
}

TEST_F(WebRequestCookieTest, RedirectsToOtherSchemesAreNotFollowed) {
  for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1:1/file"}) {
    SCOPED_TRACE(target);
    WebRequestCall call = Call(http_.Url("/away?to=") + target);
    const Text result = WebRequest(call);
    EXPECT_EQ(FindText(result, Text("root:")), -1);
    EXPECT_EQ(call.statusText, Text("302 Found"));
    EXPECT_EQ(call.redirectLocation, Text(target));
  }
}

// ---------------------------------------------------------------------------------------------
// nginx: TLS, redirects and cookies as a real server sends them

TEST_F(WebRequestTest, NginxRedirectsCookiesAndNoDowngradeToHttp) {
  if (!testnet::ProgramExists(NginxServer::kBinary)) {
    GTEST_SKIP() << "nginx is not installed (" << NginxServer::kBinary << ")";
  }
  NginxServer nginx(R"(
    location = /a { add_header Set-Cookie "first=1; Path=/"; return 301 /b; }
    location = /b {
      add_header Set-Cookie "sid=abc; Path=/; HttpOnly";
      add_header Set-Cookie "lang=zh";
      return 200 "page b";
    }
    location = /down { return 302 http://127.0.0.1:{HTTP_PORT}/b; }
  )",
                    R"(
    location = /b { return 200 "plain b"; }
    location = /up { return 302 https://127.0.0.1:{HTTPS_PORT}/b; }
  )");
  ASSERT_TRUE(nginx.running()) << nginx.errorLog();
  const std::string origin = "https://127.0.0.1:" + std::to_string(nginx.httpsPort());

  WebRequestCall followed = Call(origin + "/a");
  MarkOutFields(followed);
  EXPECT_EQ(WebRequest(followed), Text("page b"));
  EXPECT_EQ(followed.statusText, Text("200 OK"));
  EXPECT_EQ(TextLeft(followed.responseHeaders, 17), Text("HTTP/1.1 200 OK\r\n"));
  EXPECT_NE(FindText(followed.responseHeaders, Text("\r\nServer: nginx")), -1);
  EXPECT_EQ(TextRight(followed.responseHeaders, 4), Text("\r\n\r\n"));
  EXPECT_EQ(followed.receivedCookies, Text("before=1sid=abc; lang=zh"));
  EXPECT_EQ(followed.redirectLocation, Text("location before"));

  WebRequestCall stopped = Call(origin + "/a");
  stopped.noRedirect = true;
  WebRequest(stopped);
  EXPECT_EQ(stopped.statusText, Text("301 Moved Permanently"));
  EXPECT_EQ(stopped.redirectLocation, Text(origin + "/b"));
  EXPECT_EQ(stopped.receivedCookies, Text("first=1"));

  WebRequestCall down = Call(origin + "/down");
  EXPECT_NE(WebRequest(down), Text("plain b"));
  EXPECT_EQ(down.statusText, Text("302 Moved Temporarily"));
  EXPECT_EQ(down.redirectLocation,
            Text("http://127.0.0.1:" + std::to_string(nginx.httpPort()) + "/b"));

  // From http up to https is followed.
  WebRequestCall up = Call("http://127.0.0.1:" + std::to_string(nginx.httpPort()) + "/up");
  EXPECT_EQ(WebRequest(up), Text("page b"));
  EXPECT_EQ(up.statusText, Text("200 OK"));
}

// ---------------------------------------------------------------------------------------------
// Proxies

TEST_F(WebRequestTest, ProxyCarriesHttpAndHttpsWithBasicCredentialsOnlyWhenBothAreGiven) {
  if (!testnet::ProgramExists(TinyProxy::kBinary)) {
    GTEST_SKIP() << "tinyproxy is not installed (" << TinyProxy::kBinary << ")";
  }
  TinyProxy proxy(true);
  ASSERT_TRUE(proxy.running());
  HttpTestServer http(false);
  HttpTestServer https(true);
  for (HttpTestServer* server : {&http, &https}) {
    server->server().Get("/", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("through", "text/plain");
    });
    server->Start();
  }

  struct Case {
    bool secure;
    std::string user;
    std::string password;
    std::string status;
  };
  const Case cases[] = {
      {false, "", "", "407 Proxy Authentication Required"},
      {false, TinyProxy::kUser, "", "407 Proxy Authentication Required"},
      {false, "", TinyProxy::kPassword, "407 Proxy Authentication Required"},
      {false, TinyProxy::kUser, TinyProxy::kPassword, "200 OK"},
      // A refused tunnel comes back as the proxy's answer.
      {true, "", "", "407 Proxy Authentication Required"},
      {true, TinyProxy::kUser, TinyProxy::kPassword, "200 OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.secure ? "https" : "http") + " user \"" + c.user + "\" password \"" +
                 c.password + "\"");
    HttpTestServer& target = c.secure ? https : http;
    const std::size_t before = target.requests().size();
    WebRequestCall call = Call(target.Url("/"));
    call.proxy = Text(proxy.Address());
    call.proxyUser = Text(c.user);
    call.proxyPassword = Text(c.password);
    const Text result = WebRequest(call);
    EXPECT_EQ(call.statusText, Text(c.status));
    const bool through = c.status == "200 OK";
    EXPECT_EQ(result == Text("through"), through);
    ASSERT_EQ(target.requests().size(), before + (through ? 1 : 0));
    if (through && !c.secure) {
      // The proxy forwarded it and says so.
      EXPECT_NE(target.requests().back().Header("Via").find("tinyproxy"), std::string::npos);
    }
  }

  // The tunnel stands but the far end never answers the TLS handshake: the request never went
  // out, and the proxy's "200 Connection established" is no response.
  RawServer silent(testnet::Silent());
  WebRequestCall call = Call("https://127.0.0.1:" + std::to_string(silent.port()) + "/");
  call.proxy = Text(proxy.Address());
  call.proxyUser = TinyProxy::kUser;
  call.proxyPassword = TinyProxy::kPassword;
  call.timeoutSeconds = 1;
  MarkOutFields(call);
  EXPECT_EQ(WebRequest(call), Text());
  EXPECT_EQ(call.statusText, kFailedSend);
  ExpectOutFieldsUnwritten(call);
}

TEST_F(WebRequestTest, ProxyGetsTheAbsoluteUrlWithTheObjectPath) {
  // A raw server standing in for the proxy sees the request byte for byte. Nothing listens on
  // the target's port: only the proxy is contacted.
  RawServer proxy(testnet::Answer(Response("200 OK", "", "via proxy")));
  const std::string target = "127.0.0.1:" + std::to_string(testnet::FreePort());
  struct Case {
    std::string urlTail;
    std::string user;
    std::string password;
    std::string requestLine;
    std::string credentialsLine;
  };
  const Case cases[] = {
      {"/a?x=1", "", "", "GET http://" + target + "/a?x=1 HTTP/1.1", ""},
      {"?x=1", "", "", "GET http://" + target + "/ HTTP/1.1", ""},
      {"/", "user", "pass", "GET http://" + target + "/ HTTP/1.1",
       "Proxy-Authorization: Basic dXNlcjpwYXNz\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requestLine);
    WebRequestCall call = Call("http://" + target + c.urlTail);
    call.proxy = Text("127.0.0.1:" + std::to_string(proxy.port()));
    call.proxyUser = Text(c.user);
    call.proxyPassword = Text(c.password);
    EXPECT_EQ(WebRequest(call), Text("via proxy"));
    EXPECT_EQ(proxy.requests().back(), c.requestLine + "\r\nHost: " + target + "\r\n" +
                                           c.credentialsLine + kDefaultLines + "\r\n");
  }
}

// Without a proxy of its own, a request takes the one the user's environment names, as the
// system's programs do, and keeps to no_proxy's exceptions; a proxy given is used whatever the
// environment says.
TEST_F(WebRequestTest, TheEnvironmentsProxiesAreTakenWhenNoneIsGiven) {
  if (!testnet::ProgramExists(TinyProxy::kBinary)) {
    GTEST_SKIP() << "tinyproxy is not installed (" << TinyProxy::kBinary << ")";
  }
  TinyProxy proxy(false);
  ASSERT_TRUE(proxy.running());
  HttpTestServer http(false);
  HttpTestServer https(true);
  for (HttpTestServer* server : {&http, &https}) {
    server->server().Get("/", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("there", "text/plain");
    });
    server->Start();
  }
  RawServer trap(testnet::Answer(Response("200 OK", "", "trapped")));
  const std::string trapAddress = "http://127.0.0.1:" + std::to_string(trap.port());
  const std::string proxyAddress = "http://" + proxy.Address();
  ScopedEnvironment environment;
  for (const char* name : {"no_proxy", "NO_PROXY", "all_proxy", "ALL_PROXY", "HTTPS_PROXY"}) {
    environment.Set(name, "");
  }

  // http and https through the environment's proxy: the one through CONNECT, the tunnel's answer
  // no response of the page's.
  environment.Set("http_proxy", proxyAddress);
  environment.Set("https_proxy", proxyAddress);
  EXPECT_EQ(WebRequest(Text(http.Url("/"))), Text("there"));
  EXPECT_NE(http.requests().back().Header("Via").find("tinyproxy"), std::string::npos);
  WebRequestCall secure = Call(https.Url("/"));
  EXPECT_EQ(WebRequest(secure), Text("there"));
  EXPECT_EQ(secure.statusText, Text("200 OK"));
  EXPECT_EQ(https.requests().size(), 1u);

  // no_proxy's exceptions go direct, past a proxy that would trap them.
  environment.Set("http_proxy", trapAddress);
  environment.Set("no_proxy", "127.0.0.1,localhost");
  EXPECT_EQ(WebRequest(Text(http.Url("/"))), Text("there"));
  EXPECT_EQ(trap.connections(), 0);

  // A proxy given is used, even for hosts the environment exempts.
  WebRequestCall call = Call(http.Url("/"));
  call.proxy = Text(proxy.Address());
  EXPECT_EQ(WebRequest(call), Text("there"));
  EXPECT_NE(http.requests().back().Header("Via").find("tinyproxy"), std::string::npos);
  EXPECT_EQ(trap.connections(), 0);
}

}  // namespace
}  // namespace tovrenic
