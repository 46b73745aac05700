// The Windows build's request routine, on WinHttp under Wine, against local servers: each call
// goes to request_client.exe (tests/windows/RequestClient.cpp) as JSON and comes back with every
// out-parameter, the typed failure and what the control saw. Run by the Windows build's tests,
// which name the client in TOVRENIC_REQUEST_CLIENT (and the Wine prefix in WINEPREFIX); skipped
// without them.
//
// Where WinHttp and the Linux client differ, the case says so: WinHttp adds its own Host and
// Connection lines, and sends Basic credentials in answer to the server's challenge rather than
// with the first request. What is checked here holds on Windows as on Wine: the lines the routine
// adds, the verbs, the failures by step, redirects and cookies, the decoding, the control.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "net/RawServer.h"
#include "net/TestServers.h"
#include "tests/HexText.h"
#include "tests/WebRequestTestSupport.h"
#include "text/TextPrimitives.h"
#include "web/RequestFailure.h"

namespace tovrenic {
namespace {

using namespace webtest;
using Json = nlohmann::json;
using testnet::HttpTestServer;
using testnet::RawServer;

// What the control of a remote call does, beside the call itself.
struct Remote {
  int cancelAfterMs = -1;
  int deadlineMs = -1;
  bool worker = false;
  int repeat = 1;  // the call made this many times in one process, the last one read back
  std::size_t failAllocationsFrom = 0;  // not 0: larger allocations fail during the call
  // Read back:
  int pendingMessages = 0;
  long long milliseconds = 0;
};

class WinHttpRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* client = std::getenv("TOVRENIC_REQUEST_CLIENT");
    if (client == nullptr || *client == '\0') {
      GTEST_SKIP() << "no request_client.exe named in TOVRENIC_REQUEST_CLIENT";
    }
    client_ = client;
  }

  // Makes the call with the Windows routine and writes back what it wrote.
  Text Request(WebRequestCall& call, Remote& remote) {
    Json in;
    in["url"] = Hex(call.url.view());
    in["method"] = static_cast<int>(call.method);
    in["postText"] = Hex(call.postText.view());
    in["sendCookies"] = Hex(call.sendCookies.view());
    in["receivedCookies"] = Hex(call.receivedCookies.view());
    in["extraHeaders"] = Hex(call.extraHeaders.view());
    in["responseHeaders"] = Hex(call.responseHeaders.view());
    in["noRedirect"] = call.noRedirect;
    in["userName"] = Hex(call.userName.view());
    in["password"] = Hex(call.password.view());
    in["timeoutSeconds"] = call.timeoutSeconds;
    in["redirectLocation"] = Hex(call.redirectLocation.view());
    in["statusText"] = Hex(call.statusText.view());
    in["responseBytes"] = Hex(call.responseBytes.view());
    in["mergeCookies"] = call.mergeCookies;
    in["completeHeaders"] = call.completeHeaders;
    in["postBytes"] = Hex(call.postBytes.view());
    in["bodyLimit"] = call.bodyLimit;
    in["proxy"] = Hex(call.proxy.view());
    in["proxyUser"] = Hex(call.proxyUser.view());
    in["proxyPassword"] = Hex(call.proxyPassword.view());
    in["worker"] = remote.worker;
    in["repeat"] = remote.repeat;
    in["failAllocationsFrom"] = remote.failAllocationsFrom;
    if (remote.cancelAfterMs >= 0) in["cancelAfterMs"] = remote.cancelAfterMs;
    if (remote.deadlineMs >= 0) in["deadlineMs"] = remote.deadlineMs;
    const std::string file = dir_.File("call.json");
    std::ofstream(file, std::ios::binary) << in.dump();

    const std::string command = "wine '" + client_ + "' 'Z:" + file + "' 2>/dev/null";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[4096];
      std::size_t n = 0;
      while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
      ::pclose(pipe);
    }
    const Json out = Json::parse(output, nullptr, false);
    if (!out.is_object()) {
      ADD_FAILURE() << "request_client.exe gave no answer: " << output;
      return Text();
    }
    call.sendCookies = Text(Unhex(out["sendCookies"]));
    call.receivedCookies = Text(Unhex(out["receivedCookies"]));
    call.responseHeaders = Text(Unhex(out["responseHeaders"]));
    call.redirectLocation = Text(Unhex(out["redirectLocation"]));
    call.statusText = Text(Unhex(out["statusText"]));
    call.responseBytes = Bytes(Unhex(out["responseBytes"]));
    call.failure = static_cast<RequestFailure>(out["failure"].get<int>());
    call.statusCode = out["statusCode"];
    call.givenUp = out["givenUp"];
    call.certificateRefused = out["certificateRefused"];
    call.failureReason = out.value("failureReason", std::string());
    remote.pendingMessages = out["pendingMessages"];
    remote.milliseconds = out["milliseconds"];
    return Text(Unhex(out["result"]));
  }
  Text Request(WebRequestCall& call) {
    Remote remote;
    return Request(call, remote);
  }

  std::string client_;
  testnet::TempDir dir_;
};

// Every default line the routine adds, in its order, whatever lines WinHttp adds between them.
void ExpectDefaultLinesInOrder(const std::string& request) {
  std::size_t at = 0;
  std::size_t from = 0;
  while (from < kDefaultLines.size()) {
    const std::size_t end = kDefaultLines.find("\r\n", from) + 2;
    const std::string line = kDefaultLines.substr(from, end - from);
    const std::size_t found = request.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << " in " << request;
    if (found != std::string::npos) at = found + line.size();
    from = end;
  }
}

TEST_F(WinHttpRequest, AGetWithTheDefaultLinesAndTheWholeResponse) {
  RawServer server(testnet::Answer(
      Response("200 OK", "Set-Cookie: sid=abc; Path=/\r\nX-A: 1\r\n", "<p>page</p>")));
  WebRequestCall call = Call(server.Url("/a/b?x=1"));
  Remote remote;
  EXPECT_EQ(Request(call, remote), Text("<p>page</p>"));
  ASSERT_EQ(server.requests().size(), 1u);
  const std::string request = server.requests().front();
  EXPECT_EQ(FirstLine(request), "GET /a/b?x=1 HTTP/1.1");
  ExpectDefaultLinesInOrder(request);
  EXPECT_EQ(request.find("Cookie:"), std::string::npos);
  EXPECT_EQ(call.statusText, Text("200 OK"));
  EXPECT_EQ(call.statusCode, 200);
  EXPECT_EQ(call.failure, RequestFailure::kNone);
  EXPECT_EQ(call.responseBytes, Bytes(std::string_view("<p>page</p>")));
  EXPECT_EQ(call.receivedCookies, Text("sid=abc"));
  EXPECT_EQ(FirstLine(call.responseHeaders.str()), "HTTP/1.1 200 OK");
  EXPECT_NE(call.responseHeaders.view().find("X-A: 1\r\n"), std::string_view::npos);
  // One point per header line (status line and empty last line included), one after the
  // character-set step, one on the way out.
  EXPECT_EQ(remote.pendingMessages,
            static_cast<int>(SplitText(call.responseHeaders, Text("\r\n")).size()) + 2);
}

TEST_F(WinHttpRequest, AUrlWithoutAPathRequestsTheRoot) {
  RawServer server(testnet::Answer(Response("200 OK", "", "x")));
  WebRequestCall call = Call("http://127.0.0.1:" + std::to_string(server.port()));
  EXPECT_EQ(Request(call), Text("x"));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(FirstLine(server.requests().front()), "GET / HTTP/1.1");
}

TEST_F(WinHttpRequest, MethodNumbersChooseTheVerbAndTheBodyGoesAlong) {
  struct Case {
    int method;
    std::string verb;
    std::string postText;
    std::string postBytes;
  };
  const Case cases[] = {
      {1, "POST", "a=1&b=2", ""}, {3, "PUT", "", std::string("bin\0ary", 7)},
      {5, "DELETE", "", ""},      {8, "GET", "", ""},
      {-1, "GET", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verb + " " + std::to_string(c.method));
    RawServer server(testnet::Answer(Response("200 OK", "", "done")));
    WebRequestCall call = Call(server.Url("/m"));
    call.method = static_cast<RequestMethod>(c.method);
    call.postText = Text(c.postText);
    call.postBytes = Bytes(std::string_view(c.postBytes));
    EXPECT_EQ(Request(call), Text("done"));
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string request = server.requests().front();
    EXPECT_EQ(FirstLine(request), c.verb + " /m HTTP/1.1");
    EXPECT_EQ(BodyOf(request), c.postText.empty() ? c.postBytes : c.postText);
    if (c.method == 1) {
      EXPECT_NE(request.find("Content-Type: application/x-www-form-urlencoded\r\n"),
                std::string::npos);
    }
  }
}

// Followed, the final response alone counts; not followed, the redirect is the response.
TEST_F(WinHttpRequest, RedirectsAndTheirCookies) {
  RawServer server(testnet::AnswerEach([](const std::string& request) {
    if (FirstLine(request) == "GET /start HTTP/1.1") {
      return Response("302 Found", "Location: /end\r\nSet-Cookie: a=1\r\n", "moved");
    }
    return Response("200 OK", "Set-Cookie: b=2\r\n", "the end");
  }));
  WebRequestCall followed = Call(server.Url("/start"));
  EXPECT_EQ(Request(followed), Text("the end"));
  EXPECT_EQ(followed.statusText, Text("200 OK"));
  EXPECT_EQ(followed.receivedCookies, Text("b=2"));

  WebRequestCall stopped = Call(server.Url("/start"));
  stopped.noRedirect = true;
  EXPECT_EQ(Request(stopped), Text("moved"));
  EXPECT_EQ(stopped.statusText, Text("302 Found"));
  EXPECT_EQ(stopped.statusCode, 302);
  EXPECT_EQ(stopped.redirectLocation, Text("/end"));
  EXPECT_EQ(stopped.receivedCookies, Text("a=1"));
}

// An error status is no failure: its page comes back like any other.
TEST_F(WinHttpRequest, AnErrorPageIsAPage) {
  RawServer server(testnet::Answer(Response("404 Not Found", "", "no such page")));
  WebRequestCall call = Call(server.Url("/missing"));
  EXPECT_EQ(Request(call), Text("no such page"));
  EXPECT_EQ(call.statusText, Text("404 Not Found"));
  EXPECT_EQ(call.failure, RequestFailure::kNone);
}

// Each failure where it belongs, with its text and code; the out-parameters are left alone.
TEST_F(WinHttpRequest, FailuresByTheirStep) {
  WebRequestCall badUrl = Call("ftp://127.0.0.1/");
  MarkOutFields(badUrl);
  EXPECT_EQ(Request(badUrl), Text());
  EXPECT_EQ(badUrl.statusText, kFailedUrl);
  EXPECT_EQ(badUrl.failure, RequestFailure::kUrl);
  ExpectOutFieldsUnwritten(badUrl);

  WebRequestCall refused = Call("http://127.0.0.1:" + std::to_string(testnet::FreePort()) + "/");
  Remote remote;
  EXPECT_EQ(Request(refused, remote), Text());
  EXPECT_EQ(refused.statusText, kFailedSend);
  EXPECT_EQ(refused.failure, RequestFailure::kSend);
  EXPECT_EQ(remote.pendingMessages, 1);  // on the way out only

  RawServer silent(testnet::Silent());
  WebRequestCall unanswered = Call(silent.Url("/"));
  unanswered.timeoutSeconds = 1;
  EXPECT_EQ(Request(unanswered), Text());
  EXPECT_EQ(unanswered.statusText, kFailedReceive);
  EXPECT_EQ(unanswered.failure, RequestFailure::kReceive);
  EXPECT_FALSE(unanswered.givenUp);
}

// A body past the call's limit stops as a failed read that keeps what was read; the status text
// then stands in statusText.
TEST_F(WinHttpRequest, ABodyPastTheLimitKeepsWhatWasRead) {
  const std::string page(5000, 'p');
  RawServer server(testnet::Answer(Response("200 OK", "", page)));
  WebRequestCall call = Call(server.Url("/"));
  call.bodyLimit = 1000;
  EXPECT_EQ(Request(call), Text(page.substr(0, 1000)));
  EXPECT_EQ(call.statusText, Text("200 OK"));
  EXPECT_EQ(call.failure, RequestFailure::kRead);
}

// Memory that runs out while the body is read, on the transfer's own thread, ends the call as a
// failed read that keeps what was read; the program goes on to answer. With a Content-Length the
// body's room is taken at once, so nothing was read; without one it fails as it grows.
TEST_F(WinHttpRequest, MemoryRunningOutWhileReadingIsAFailedRead) {
  const std::string page(std::size_t{4} << 20, 'p');
  for (const bool declared : {true, false}) {
    SCOPED_TRACE(declared ? "Content-Length" : "read to the end");
    RawServer server(testnet::Answer(declared
                                         ? Response("200 OK", "", page)
                                         : "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + page));
    WebRequestCall call = Call(server.Url("/"));
    Remote remote;
    remote.failAllocationsFrom = std::size_t{1} << 20;
    const Text text = Request(call, remote);
    EXPECT_EQ(call.failure, RequestFailure::kRead);
    EXPECT_EQ(call.statusCode, 200);
    EXPECT_LT(call.responseBytes.size(), std::size_t{1} << 20);
    if (!declared) {
      EXPECT_GT(call.responseBytes.size(), 0u);
    }
    EXPECT_EQ(text, Text(page.substr(0, call.responseBytes.size())));
  }
}

TEST_F(WinHttpRequest, AUtf8PageComesBackAsGbkOverHttps) {
  const std::string page =
      "<html><head><meta charset=\"utf-8\"></head><body>\xE4\xBB\x8A\xE6\x97\xA5</body></html>";
  RawServer server(testnet::Answer(Response("200 OK", "", page)), true);
  WebRequestCall call = Call(server.Url("/"));
  EXPECT_EQ(
      Request(call),
      Text("<html><head><meta charset=\"utf-8\"></head><body>\xBD\xF1\xC8\xD5</body></html>"));
  EXPECT_EQ(call.responseBytes, Bytes(std::string_view(page)));
}

// WinHttp answers the server's challenge with the credentials; with one half only there are
// none to give.
TEST_F(WinHttpRequest, BasicCredentialsAnswerTheChallenge) {
  const auto server = [] {
    return std::make_unique<RawServer>(testnet::AnswerEach([](const std::string& request) {
      if (request.find("Authorization: Basic dTpw\r\n") != std::string::npos) {
        return Response("200 OK", "", "welcome");
      }
      return Response("401 Unauthorized", "WWW-Authenticate: Basic realm=\"t\"\r\n", "who?");
    }));
  };
  auto both = server();
  WebRequestCall call = Call(both->Url("/secret"));
  call.userName = Text("u");
  call.password = Text("p");
  EXPECT_EQ(Request(call), Text("welcome"));
  EXPECT_EQ(call.statusText, Text("200 OK"));

  auto half = server();
  WebRequestCall userOnly = Call(half->Url("/secret"));
  userOnly.userName = Text("u");
  EXPECT_EQ(Request(userOnly), Text("who?"));
  EXPECT_EQ(userOnly.statusText, Text("401 Unauthorized"));
}

// The query's token ends a transfer that waits for an answer: a cancel, and a deadline, each on
// the calling thread and on a worker.
TEST_F(WinHttpRequest, TheTokenEndsATransferOnASilentServer) {
  for (const bool worker : {false, true}) {
    for (const bool deadline : {false, true}) {
      SCOPED_TRACE(std::string(worker ? "worker, " : "inline, ") +
                   (deadline ? "deadline" : "cancel"));
      RawServer silent(testnet::Silent());
      WebRequestCall call = Call(silent.Url("/"));
      Remote remote;
      remote.worker = worker;
      (deadline ? remote.deadlineMs : remote.cancelAfterMs) = 500;
      EXPECT_EQ(Request(call, remote), Text());
      EXPECT_TRUE(call.givenUp);
      // A failure before the response: Windows' WinHttp is waiting for the response then (712);
      // Wine's is still in WinHttpSendRequest, which waits for the server's first bytes (711).
      EXPECT_TRUE(NoResponse(call.failure)) << static_cast<int>(call.failure);
      EXPECT_LT(remote.milliseconds, 10000);  // well before the 30 s time-out
    }
  }
}

// The user's proxy settings as Windows' Internet options write them: ProxyEnable, ProxyServer and
// ProxyOverride, and DefaultConnectionSettings beside them under Connections, which is what
// WinHttp reads. Put back as they were (none) when this goes.
class UserProxySettings {
 public:
  UserProxySettings(const std::string& server, const std::string& bypass,
                    const std::string& script = "") {
    Run("reg add '" + std::string(kSettings) + "' /v ProxyEnable /t REG_DWORD /d 1 /f");
    Run("reg add '" + std::string(kSettings) + "' /v ProxyServer /t REG_SZ /d '" + server + "' /f");
    Run("reg add '" + std::string(kSettings) + "' /v ProxyOverride /t REG_SZ /d '" + bypass +
        "' /f");
    // The settings' header (magic 0x46, a counter, the flags: direct, a proxy server, a proxy
    // script), then each of the proxy, the bypass list and the script's URL as a length and its
    // bytes.
    const std::size_t flags = 0x1 | (server.empty() ? 0 : 0x2) | (script.empty() ? 0 : 0x4);
    std::string binary = Little(0x46) + Little(1) + Little(flags) + Little(server.size()) +
                         Bytes(server) + Little(bypass.size()) + Bytes(bypass) +
                         Little(script.size()) + Bytes(script) + std::string(64, '0');
    Run("reg add '" + std::string(kSettings) +
        "\\Connections' /v DefaultConnectionSettings /t REG_BINARY /d " + binary + " /f");
  }
  ~UserProxySettings() {
    Run("reg add '" + std::string(kSettings) + "' /v ProxyEnable /t REG_DWORD /d 0 /f");
    Run("reg delete '" + std::string(kSettings) + "\\Connections' /v DefaultConnectionSettings /f");
  }
  UserProxySettings(const UserProxySettings&) = delete;
  UserProxySettings& operator=(const UserProxySettings&) = delete;

 private:
  static constexpr char kSettings[] =
      "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

  static std::string Little(std::size_t value) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", static_cast<unsigned>(value & 0xFF),
                  static_cast<unsigned>((value >> 8) & 0xFF),
                  static_cast<unsigned>((value >> 16) & 0xFF),
                  static_cast<unsigned>((value >> 24) & 0xFF));
    return hex;
  }
  static std::string Bytes(const std::string& text) {
    std::string hex;
    for (const char c : text) {
      char two[3];
      std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(c));
      hex += two;
    }
    return hex;
  }
  static void Run(const std::string& command) {
    const std::string line = "wine " + command + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(line.c_str()), 0) << line;
  }
};

// A request without a proxy of its own takes the one the user's settings name: an http one reaches
// the proxy (Wine's WinHttp then writes the path alone on the request line where Windows writes
// the whole URL, which a real proxy like tinyproxy refuses, so a raw stand-in takes it), and so
// does an https one; a host on the bypass list goes direct.
TEST_F(WinHttpRequest, TheUsersProxySettingsAreTaken) {
  RawServer standIn(testnet::Answer(Response("200 OK", "", "via the proxy")));
  HttpTestServer http(false);
  HttpTestServer https(true);
  for (HttpTestServer* server : {&http, &https}) {
    server->server().Get("/", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("there", "text/plain");
    });
    server->Start();
  }
  const std::string standInAddress = "127.0.0.1:" + std::to_string(standIn.port());
  {
    const UserProxySettings settings(standInAddress, "");
    WebRequestCall plain = Call(http.Url("/"));
    EXPECT_EQ(Request(plain), Text("via the proxy"));
    ASSERT_EQ(standIn.requests().size(), 1u);
    EXPECT_NE(standIn.requests().back().find("\r\nHost: 127.0.0.1:" + std::to_string(http.port())),
              std::string::npos)
        << standIn.requests().back();
  }
  {
    // An https request goes to the proxy too (Windows asks it for a tunnel with CONNECT; Wine's
    // WinHttp starts its TLS handshake with the proxy itself, which no proxy answers).
    RawServer proxy(testnet::Silent());
    const UserProxySettings settings("127.0.0.1:" + std::to_string(proxy.port()), "");
    WebRequestCall secure = Call(https.Url("/"));
    secure.timeoutSeconds = 2;
    Request(secure);
    EXPECT_GE(proxy.connections(), 1);
    EXPECT_TRUE(https.requests().empty());
  }
  {
    const UserProxySettings settings(standInAddress, "127.0.0.1;<local>");
    WebRequestCall direct = Call(http.Url("/"));
    EXPECT_EQ(Request(direct), Text("there"));
  }
  // The settings put back: direct again.
  WebRequestCall after = Call(http.Url("/"));
  EXPECT_EQ(Request(after), Text("there"));
  EXPECT_EQ(standIn.requests().size(), 1u);
}

// A proxy script in the user's settings names the proxy the requests take; it is fetched once for
// the requests to one host that follow each other (how often it is asked is user_proxy_test's).
TEST_F(WinHttpRequest, AProxyScriptInTheUsersSettingsNamesTheProxy) {
  RawServer standIn(testnet::Answer(Response("200 OK", "", "via the proxy")));
  HttpTestServer scripts(false);
  const std::string script = "function FindProxyForURL(url, host) { return \"PROXY 127.0.0.1:" +
                             std::to_string(standIn.port()) + "\"; }";
  scripts.server().Get("/proxy.pac", [&script](const httplib::Request&, httplib::Response& r) {
    r.set_content(script, "application/x-ns-proxy-autoconfig");
  });
  scripts.Start();
  const UserProxySettings settings("", "", scripts.Url("/proxy.pac"));
  WebRequestCall call = Call("http://127.0.0.1:" + std::to_string(testnet::FreePort()) + "/");
  Remote remote;
  remote.repeat = 3;
  EXPECT_EQ(Request(call, remote), Text("via the proxy"));
  EXPECT_EQ(standIn.requests().size(), 3u);
  EXPECT_EQ(scripts.requests().size(), 1u);
}

// A name that cannot be resolved, and a port where nothing listens: the failure text and the
// system's reason beside it, as the command's diagnostics show them.
TEST_F(WinHttpRequest, AFailureBeforeAnyResponseGivesTheSystemsReason) {
  WebRequestCall unknown = Call("http://tovrenic-test.invalid/");
  EXPECT_EQ(Request(unknown), Text());
  EXPECT_EQ(unknown.failure, RequestFailure::kSend);
  EXPECT_EQ(unknown.failureReason, "tovrenic-test.invalid: the name could not be resolved");

  WebRequestCall refused = Call("http://127.0.0.1:" + std::to_string(testnet::FreePort()) + "/");
  EXPECT_EQ(Request(refused), Text());
  EXPECT_EQ(refused.failureReason, "127.0.0.1: no connection could be made");
}

}  // namespace
}  // namespace tovrenic
