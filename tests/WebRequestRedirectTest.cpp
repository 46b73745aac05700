// Redirects the client follows: which method and body the followed request carries, and that it
// carries the same header block as the first one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/RawServer.h"
#include "tests/WebRequestTestSupport.h"
#include "web/WebRequest.h"

namespace tovrenic {
namespace {

using namespace webtest;
using testnet::RawServer;

// The default block of a POST: the GET's, with the form Content-Type before Cache-Control.
const std::string kPostDefaultLines =
    "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"
    "Accept: text/html, application/xhtml+xml, */*\r\n"
    "Accept-Encoding: gbk, GB2312\r\n"
    "Accept-Language: zh-cn\r\n"
    "Content-Type: application/x-www-form-urlencoded\r\n"
    "Cache-Control: no-cache\r\n";

// The header lines of a request after its Host line, without the Content-Length the client
// computes for a body.
std::string BlockAfterHost(const std::string& request) {
  const std::size_t hostEnd = request.find("\r\n", request.find("\r\nHost: ") + 2);
  const std::size_t headEnd = request.find("\r\n\r\n");
  if (hostEnd == std::string::npos || headEnd == std::string::npos) return request;
  std::string block = request.substr(hostEnd + 2, headEnd + 2 - (hostEnd + 2));
  const std::size_t length = block.find("Content-Length: ");
  if (length != std::string::npos) block.erase(length, block.find("\r\n", length) + 2 - length);
  return block;
}

TEST_F(WebRequestTest, FollowedRedirectChoosesTheMethodAndRepeatsTheHeaderBlock) {
  struct Case {
    const char* name;
    std::string status;
    RequestMethod method;
    std::string body;
    std::string extraHeaders;
    std::string sendCookies;
    std::string block;         // after the Host line, on both requests
    std::string followedVerb;  // the followed request carries the body exactly when it is POST
  };
  const std::string callerLines = "X-Token: t1\r\n" + kDefaultLines + "Cookie: a=1\r\n";
  const Case cases[] = {
      {"POST, 301", "301 Moved Permanently", RequestMethod::kPost, "a=1&b=2", "", "",
       kPostDefaultLines, "GET"},
      {"POST, 302", "302 Found", RequestMethod::kPost, "a=1&b=2", "", "", kPostDefaultLines, "GET"},
      {"POST, 303", "303 See Other", RequestMethod::kPost, "a=1&b=2", "", "", kPostDefaultLines,
       "GET"},
      {"POST, 307", "307 Temporary Redirect", RequestMethod::kPost, "a=1&b=2", "", "",
       kPostDefaultLines, "POST"},
      {"POST, 308", "308 Permanent Redirect", RequestMethod::kPost, "a=1&b=2", "", "",
       kPostDefaultLines, "POST"},
      {"POST with bytes that hold a zero, 307", "307 Temporary Redirect", RequestMethod::kPost,
       std::string("x\0y", 3), "", "", kPostDefaultLines, "POST"},
      {"GET, 302", "302 Found", RequestMethod::kGet, "", "", "", kDefaultLines, "GET"},
      {"GET, 307", "307 Temporary Redirect", RequestMethod::kGet, "", "", "", kDefaultLines, "GET"},
      {"GET with the caller's lines and cookies, 302", "302 Found", RequestMethod::kGet, "",
       "x-token: t1", "a=1", callerLines, "GET"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server(testnet::AnswerEach([&c](const std::string& request) {
      return FirstLine(request).find(" /from ") != std::string::npos
                 ? Response(c.status, "Location: /to\r\n", "moved")
                 : Response("200 OK", "", "arrived");
    }));
    WebRequestCall call = Call(server.Url("/from"));
    call.method = c.method;
    call.postBytes = Bytes(c.body);
    call.extraHeaders = Text(c.extraHeaders);
    call.sendCookies = Text(c.sendCookies);
    EXPECT_EQ(WebRequest(call), Text("arrived"));
    EXPECT_EQ(call.statusText, Text("200 OK"));

    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string verb = c.method == RequestMethod::kPost ? "POST" : "GET";
    EXPECT_EQ(FirstLine(requests[0]), verb + " /from HTTP/1.1");
    EXPECT_EQ(BodyOf(requests[0]), c.body);
    EXPECT_EQ(BlockAfterHost(requests[0]), c.block);

    const bool keepsBody = c.followedVerb == "POST";
    const std::string length =
        keepsBody ? "Content-Length: " + std::to_string(c.body.size()) + "\r\n" : "";
    EXPECT_EQ(requests[1], c.followedVerb + " /to HTTP/1.1\r\n" + HostLine(server.port()) +
                               c.block + length + "\r\n" + (keepsBody ? c.body : ""));
  }
}

// A HEAD that carries a body follows its redirects although each announces a body that never
// comes and the connection stays open: it neither waits for that body nor for the time-out.
TEST_F(WebRequestTest, HeadWithABodyFollowsRedirectsWithoutWaitingForTheirBodies) {
  struct Case {
    const char* name;
    std::string status;
    std::string body;
    bool noRedirect;
    Text statusText;
    std::vector<std::string> firstLines;
    std::string followedBody;
  };
  const std::vector<std::string> followed = {"HEAD /from HTTP/1.1", "HEAD /to HTTP/1.1"};
  const std::vector<std::string> loop(11, "HEAD /from HTTP/1.1");
  const Case cases[] = {
      {"302 drops the body", "302 Found", "q=1", false, Text("200 OK"), followed, ""},
      {"303 drops the body", "303 See Other", "q=1", false, Text("200 OK"), followed, ""},
      {"307 keeps the body", "307 Temporary Redirect", "q=1", false, Text("200 OK"), followed,
       "q=1"},
      {"without a body the client follows", "302 Found", "", false, Text("200 OK"), followed, ""},
      {"not followed when asked",
       "302 Found",
       "q=1",
       true,
       Text("302 Found"),
       {"HEAD /from HTTP/1.1"},
       ""},
      {"eleven redirects are one too many", "307 Temporary Redirect", "q=1", false,
       Gbk(u"712 服务器未响应!"), loop, "q=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string to = c.firstLines == loop ? "/from" : "/to";
    RawServer server(testnet::AnswerEach([&c, &to](const std::string& request) {
      return FirstLine(request).find(" /from ") != std::string::npos
                 ? "HTTP/1.1 " + c.status + "\r\nLocation: " + to +
                       "\r\nContent-Length: 100\r\n\r\n"
                 : std::string("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
    }));
    WebRequestCall call = Call(server.Url("/from"));
    call.method = RequestMethod::kHead;
    call.postBytes = Bytes(c.body);
    call.noRedirect = c.noRedirect;
    call.timeoutSeconds = 20;
    const auto start = Clock::now();
    EXPECT_EQ(WebRequest(call), Text());
    EXPECT_LT(SecondsSince(start), 15.0);
    EXPECT_EQ(call.statusText, c.statusText);

    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), c.firstLines.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
      EXPECT_EQ(FirstLine(requests[i]), c.firstLines[i]);
      EXPECT_EQ(BodyOf(requests[i]), i == 0 ? c.body : c.followedBody);
    }
  }
}

// The HEAD's own following keeps what belongs to the first host there, as the client does.
TEST_F(WebRequestTest, HeadWithABodyTakesNoCredentialsOrCookiesToAnotherHost) {
  RawServer other(testnet::AnswerEach([](const std::string&) {
    return std::string("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n");
  }));
  RawServer first(testnet::AnswerEach([&other](const std::string&) {
    return "HTTP/1.1 307 Temporary Redirect\r\nLocation: " + other.Url("/to") +
           "\r\nContent-Length: 100\r\n\r\n";
  }));
  WebRequestCall call = Call(first.Url("/from"));
  call.method = RequestMethod::kHead;
  call.postText = Text("q=1");
  call.sendCookies = Text("a=1");
  call.userName = Text("user");
  call.password = Text("secret");
  EXPECT_EQ(WebRequest(call), Text());
  EXPECT_EQ(call.statusText, Text("200 OK"));
  ASSERT_EQ(first.requests().size(), 1u);
  ASSERT_EQ(other.requests().size(), 1u);
  const std::string there = other.requests()[0];
  EXPECT_EQ(Occurrences(first.requests()[0], "\r\nCookie: a=1\r\n"), 1);
  EXPECT_EQ(Occurrences(first.requests()[0], "\r\nAuthorization: Basic "), 1);
  EXPECT_EQ(FirstLine(there), "HEAD /to HTTP/1.1");
  EXPECT_EQ(BodyOf(there), "q=1");
  EXPECT_EQ(Occurrences(there, "Cookie"), 0);
  EXPECT_EQ(Occurrences(there, "Authorization"), 0);
  EXPECT_EQ(Occurrences(there, "\r\nUser-Agent: "), 1);
}

}  // namespace
}  // namespace tovrenic
