/*
 * Tests for the HTTP header helpers: building a request's header block, reading and capitalising
 * header lines, handling a response's headers, merging cookie lists and the RequestControl hook.
 * BuildRequestHeaders starts from the caller's extra lines, fills in defaults and optional
 * cookies, and returns the block. ProcessResponseHeaders walks a response block line by line. It
 * collects Set-Cookie items and the Location, can merge the cookies into the ones to send through
 * MergeCookies, and runs the control's pending-message hook once per line. Most tests are tables
 * run in a loop, each row named through SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include "tests/TextPrinters.h"

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <string>

#include "web/RequestHeaders.h"

namespace tovrenic {

namespace {

// The default lines are compared byte for byte, so the values and spacing must match exactly what
// BuildRequestHeaders writes.
const std::string kUserAgent =
    "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";
const std::string kAccept = "Accept: text/html, application/xhtml+xml, */*";
const std::string kEncoding = "Accept-Encoding: gbk, GB2312";
const std::string kLanguage = "Accept-Language: zh-cn";
const std::string kFormType = "Content-Type: application/x-www-form-urlencoded";
const std::string kCacheControl = "Cache-Control: no-cache";

// Puts CRLF between lines and none after the last: {"a", "b"} gives "a\r\nb", and an empty list
// gives "".
std::string Lines(std::initializer_list<std::string> lines) {
  std::string joined;
  for (const std::string& line : lines) {
    if (!joined.empty()) joined += "\r\n";
    joined += line;
  }
  return joined;
}

// The expected block for a plain GET with no extras, in emitted order; a POST adds kFormType
// between kLanguage and kCacheControl.
const std::string kDefaultBlock = Lines({kUserAgent, kAccept, kEncoding, kLanguage, kCacheControl});

// A control whose pending messages count their calls.
class WithCountingControl : public ::testing::Test {
 protected:
  // The hook captures this, which is valid because the fixture outlives every call in its test;
  // each run bumps calls, so tests can check how often the hook fired.
  void SetUp() override {
    control.pendingMessages = [this] { ++calls; };
  }

  int calls = 0;
  RequestControl control;
};

// --- BuildRequestHeaders ---------------------------------------------------------------------

TEST(BuildRequestHeaders, DefaultCallGivesTheFiveDefaultLinesWithoutFinalLineEnd) {
  // Empty extra headers and cookies, a GET, with completing and name normalising both on.
  EXPECT_EQ(BuildRequestHeaders(Text(), Text(), RequestMethod::kGet, true, true),
            Text(kDefaultBlock));
}

// The rows show the rules: the caller's lines come first, and a default is added only when no
// caller line contains its key, ignoring case. The capitalised block drops its final CRLF. Cookies
// are added after the block as "\r\nCookie: ...\r\n".
TEST(BuildRequestHeaders, Cases) {
  using enum RequestMethod;
  struct Case {
    const char* what;
    std::string extraHeaders;
    std::string sendCookies;
    RequestMethod method;
    bool completeHeaders;
    bool normalizeHeaderNames;
    std::string expected;
  };
  const Case cases[] = {
      {"only POST gets a default Content-Type, before Cache-Control", "", "", kPost, true, true,
       Lines({kUserAgent, kAccept, kEncoding, kLanguage, kFormType, kCacheControl})},
      {"HEAD gets no Content-Type", "", "", kHead, true, true, kDefaultBlock},
      {"uncapitalised block keeps the final line end", "", "", kGet, true, false,
       kDefaultBlock + "\r\n"},
      {"nothing asked for gives nothing", "", "", kPost, false, true, ""},
      {"user-agent found ignoring case, then capitalised", "user-agent: X", "", kGet, true, true,
       Lines({"User-Agent: X", kAccept, kEncoding, kLanguage, kCacheControl})},
      {"the Accept key matches inside X-Accept", "X-Accept: 1", "", kGet, true, true,
       Lines({"X-Accept: 1", kUserAgent, kEncoding, kLanguage, kCacheControl})},
      {"a POST keeps the caller's content type", "content-type: text/plain", "", kPost, true, true,
       Lines(
           {"Content-Type: text/plain", kUserAgent, kAccept, kEncoding, kLanguage, kCacheControl})},
      {"the Content-Type key has no blank", "Content-Type:text/plain", "", kPost, true, true,
       Lines(
           {"Content-Type:text/plain", kUserAgent, kAccept, kEncoding, kLanguage, kCacheControl})},
      {"uncapitalised caller lines keep their case", "user-agent: X", "", kGet, true, false,
       Lines({"user-agent: X", kAccept, kEncoding, kLanguage, kCacheControl}) + "\r\n"},
      {"empty lines and lines without a colon are dropped",
       "\r\nbogus\r\n\r\nx-requested-with: XMLHttpRequest\r\n", "", kGet, true, true,
       Lines({"X-Requested-With: XMLHttpRequest", kDefaultBlock})},

      {"keep-alive is removed", "Connection: keep-alive", "", kGet, true, true, kDefaultBlock},
      {"close stays", "Connection: close", "", kGet, true, true,
       Lines({"Connection: close", kDefaultBlock})},
      {"Keep-Alive in another case stays", "Connection: Keep-Alive", "", kGet, true, true,
       Lines({"Connection: Keep-Alive", kDefaultBlock})},
      {"a value that only begins with keep-alive stays", "Connection: keep-alive, Upgrade", "",
       kGet, true, true, Lines({"Connection: keep-alive, Upgrade", kDefaultBlock})},
      {"keep-alive as the last line of a capitalised block has no line end and stays",
       "Accept: */*\r\nConnection: keep-alive", "", kGet, false, true,
       "Accept: */*\r\nConnection: keep-alive"},
      {"uncapitalised, the line has its line end and goes", "Connection: keep-alive", "", kGet,
       false, false, ""},
      {"a lower-case connection line is not looked at", "connection: keep-alive", "", kGet, false,
       false, "connection: keep-alive\r\n"},

      {"cookie items get a Cookie line", "", "a=1", kGet, true, true,
       kDefaultBlock + "\r\nCookie: a=1\r\n"},
      {"a ready Cookie line is used as it is", "", "Cookie: a=1", kGet, true, true,
       kDefaultBlock + "\r\nCookie: a=1\r\n"},
      {"the caller's cookie line wins over sendCookies", "cookie: z=9", "a=1", kGet, true, true,
       Lines({"Cookie: z=9", kDefaultBlock})},
      {"cookies alone", "", "a=1; b=2", kGet, false, true, "\r\nCookie: a=1; b=2\r\n"},
  };
  // SCOPED_TRACE attaches the row's description to any failure inside this iteration.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BuildRequestHeaders(Text(c.extraHeaders), Text(c.sendCookies), c.method,
                                  c.completeHeaders, c.normalizeHeaderNames),
              Text(c.expected));
  }
}

// --- CapitalizeHeaderNames, HeaderValue, TextLeftOf, TextRightOf ------------------------------

TEST(CapitalizeHeaderNames, Cases) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Each name is split on "-" and the first a-z letter of each part is raised. Empty lines and
  // lines without a colon are dropped, and the joined result has no trailing CRLF.
  const Case cases[] = {
      {"user-agent: X\r\nx-requested-with: a\r\nACCEPT: b",
       "User-Agent: X\r\nX-Requested-With: a\r\nACCEPT: b"},
      {"host: a:b\r\n", "Host: a:b"},  // the value keeps its colons and its case
      {"a: 1\r\n\r\nno colon\r\nb: 2\r\n", "A: 1\r\nB: 2"},
      {"", ""},
      {"no colon\r\n\r\n", ""},
      {"9x-y: z", "9x-Y: z"},              // only a first a-z changes
      {"\xB0\xA1-a: 1", "\xB0\xA1-A: 1"},  // a double-byte first character stays
      {"x--y: 1", "X--Y: 1"},
      {"-x: 1", "-X: 1"},
      {"x-: 1", "X: 1"},  // splitting gives no empty last part, so a final "-" is lost
      {": v", ": v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(CapitalizeHeaderNames(Text(c.in)), Text(c.out));
  }
}

TEST(HeaderValue, FirstLineStartingWithTheNameExactly) {
  EXPECT_EQ(HeaderValue(Text("A: 1\r\nConnection: keep-alive"), Text("Connection")),
            Text("keep-alive"));
  // The match on the name is case-sensitive, so "connection" does not begin with "Connection" and
  // the value is empty.
  EXPECT_EQ(HeaderValue(Text("connection: close"), Text("Connection")), Text());
  // The first line that begins with the name decides, even when it names another header.
  EXPECT_EQ(HeaderValue(Text("Connection-X: a\r\nConnection: b"), Text("Connection")), Text());
  // An empty value ends on the last byte, where TextRightOf does not look.
  EXPECT_EQ(HeaderValue(Text("Connection: "), Text("Connection")), Text());
  // An empty header block gives an empty value, not an error.
  EXPECT_EQ(HeaderValue(Text(), Text("Connection")), Text());
}

// Takes the text before the first marker; a missing marker, or one at position 0, gives empty
// text.
TEST(TextLeftOfAndRightOf, FirstMarkerOnTheLeftLastOneOnTheRight) {
  EXPECT_EQ(TextLeftOf(Text("Set-Cookie: a: b"), Text(": ")), Text("Set-Cookie"));
  EXPECT_EQ(TextLeftOf(Text(": x"), Text(": ")), Text());
  EXPECT_EQ(TextLeftOf(Text("abc"), Text("x")), Text());
  EXPECT_EQ(TextLeftOf(Text("aXb"), Text("x")), Text());  // case-sensitive

  // Takes the text after the last marker, so "a=b=c" gives "c" rather than "b=c".
  EXPECT_EQ(TextRightOf(Text("a=b=c"), Text("=")), Text("c"));
  // A marker ending on the last byte is not found; the one before it is taken.
  EXPECT_EQ(TextRightOf(Text("a=b="), Text("=")), Text("b="));
  // The only "=" ends on the last byte and is skipped, and no earlier one exists, so the result is
  // empty.
  EXPECT_EQ(TextRightOf(Text("ab="), Text("=")), Text());
  EXPECT_EQ(TextRightOf(Text("abc"), Text("x")), Text());
  EXPECT_EQ(TextRightOf(Text(), Text("x")), Text());
}

// --- ProcessResponseHeaders ------------------------------------------------------------------

using ProcessResponseHeadersTest = WithCountingControl;

TEST_F(ProcessResponseHeadersTest, Cases) {
  struct Case {
    const char* what;
    const char* headers;
    bool mergeCookies;
    const char* receivedIn;
    const char* sendIn;
    const char* receivedOut;
    const char* locationOut;
    const char* sendOut;
    int lines;
  };
  // Set-Cookie is matched case-sensitively, while Location is matched in any case but needs ": "
  // after the name. Each cookie keeps only the text before its first ";".
  const Case cases[] = {
      {"Set-Cookie keeps name=value only; lower case is not collected",
       "HTTP/1.1 200 OK\r\nSet-Cookie: sid=abc; path=/; HttpOnly\r\nSet-Cookie: lang=zh\r\n"
       "set-cookie: x=1\r\nContent-Type: text/html\r\n\r\n",
       false, "", "", "sid=abc; lang=zh", "", "", 6},
      {"cookies are appended to what receivedCookies held", "Set-Cookie: sid=abc\r\n", false,
       "old=0; ", "", "old=0; sid=abc", "", "", 1},
      {"a trailing separator goes even when nothing is collected", "HTTP/1.1 200 OK\r\n\r\n", false,
       "a=1; ", "", "a=1", "", "", 2},
      {"Location", "HTTP/1.1 302 Found\r\nLocation: /next\r\n\r\n", true, "", "", "", "/next", "",
       3},
      {"location in lower case", "location: /x", false, "", "", "", "/x", "", 1},
      {"the last Location wins", "Location: /a\r\nLOCATION: /b", false, "", "", "", "/b", "", 2},
      {"a Location without a blank is no redirect", "Location:/z", false, "", "", "", "", "", 1},
      {"merge: received first, deleted dropped, both hold the result",
       "HTTP/1.1 200 OK\r\nSet-Cookie: b=3; path=/\r\nSet-Cookie: c=deleted\r\n\r\n", true, "",
       "a=1; b=2", "b=3; a=1", "", "b=3; a=1", 4},
      {"merging off leaves sendCookies alone", "Set-Cookie: b=3\r\nSet-Cookie: c=deleted", false,
       "", "a=1", "b=3; c=deleted", "", "a=1", 2},
      {"merging on with nothing sent merges nothing", "Set-Cookie: b=3\r\nSet-Cookie: c=deleted",
       true, "", "", "b=3; c=deleted", "", "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture's counter is shared by every row, so it is reset before each call.
    calls = 0;
    Text received(c.receivedIn);
    Text location;
    Text send(c.sendIn);
    // received, location and send are both read and written: received is appended to, location is
    // replaced, and send is changed only when merging.
    ProcessResponseHeaders(Text(c.headers), c.mergeCookies, received, location, send, control);
    EXPECT_EQ(received, Text(c.receivedOut));
    EXPECT_EQ(location, Text(c.locationOut));
    EXPECT_EQ(send, Text(c.sendOut));
    // In the first row the six calls are five header lines plus the blank line before the final
    // CRLF; a lone trailing CRLF, as in the second row, adds no line.
    EXPECT_EQ(calls, c.lines);  // once per header line
  }
}

// Giving up is the request routine's to decide: the headers are taken whole all the same.
TEST_F(ProcessResponseHeadersTest, GoesOnWhenTheQueryIsCancelled) {
  // The hook cancels the token on its first run, so every later line is handled after
  // cancellation.
  CancelToken token;
  control.cancel = &token;
  control.pendingMessages = [this, &token] {
    ++calls;
    token.Cancel();
  };
  Text received;
  Text location("/old");
  Text send;
  ProcessResponseHeaders(Text("Set-Cookie: a=1\r\nSet-Cookie: b=2\r\nLocation: /new"), true,
                         received, location, send, control);
  // All three lines still count: both cookies arrive and the Location replaces "/old", despite the
  // cancel.
  EXPECT_EQ(received, Text("a=1; b=2"));
  EXPECT_EQ(location, Text("/new"));
  EXPECT_EQ(calls, 3);
}

// --- MergeCookies, RemoveDuplicateItems, CookieName ------------------------------------------

TEST(MergeCookies, Cases) {
  // Received items come first and sent items follow only when their name is not yet taken. Items
  // whose value is "deleted" are dropped, and the result is written back into both arguments.
  struct Case {
    const char* sent;
    const char* received;
    const char* merged;
  };
  const Case cases[] = {
      {"a=1; b=2", "b=3; c=deleted", "b=3; a=1"},
      {" a=1; ", "b=2;", "b=2; a=1"},  // trimmed, and a final ";" is a separator
      {"a=deleted", "", ""},           // a sent item with the value deleted goes too
      {"", "", ""},
      {"a=9", "a=1; a=1; a=2", "a=1; a=2"},  // same item once, same name twice
      {"a=1; a=2", "", "a=1"},               // a sent name already taken over is skipped
      {"a =1", "a=2", "a=2"},                // names are trimmed
      {"flag; a=1", "flag", "flag; a=1"},    // an item without "=" is its own name
      {"A=1", "a=2", "a=2; A=1"},            // names compare case-sensitively
  };
  for (const Case& c : cases) {
    // The trace names both inputs, since a merge depends on the pair.
    SCOPED_TRACE(std::string(c.sent) + " | " + c.received);
    Text sent(c.sent);
    Text received(c.received);
    EXPECT_EQ(MergeCookies(sent, received), Text(c.merged));
    EXPECT_EQ(sent, Text(c.merged));
    EXPECT_EQ(received, Text(c.merged));
  }
}

TEST(RemoveDuplicateItems, KeepsTheFirstOfIdenticalItems) {
  struct Case {
    const char* text;
    const char* separator;
    const char* result;
  };
  // Items are compared whole and case-sensitively, so "a=1" and "a=2" both stay. Empty items count
  // too, which is why one of two empty ones survives. A separator at the end leaves no empty last
  // item.
  const Case cases[] = {
      {"a; b; a; c; b", "; ", "a; b; c"},
      {"a=1; a=2", "; ", "a=1; a=2"},
      {"A; a", "; ", "A; a"},
      {"a; ; ; b", "; ", "a; ; b"},
      {"x,x,", ",", "x"},
      {"", "; ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RemoveDuplicateItems(Text(c.text), Text(c.separator)), Text(c.result));
  }
}

// Empty text before the "=" gives an empty name.
TEST(CookieName, TrimmedTextBeforeTheFirstEquals) {
  EXPECT_EQ(CookieName(Text(" sid = abc ")), Text("sid"));
  EXPECT_EQ(CookieName(Text("a=b=c")), Text("a"));
  EXPECT_EQ(CookieName(Text(" flag ")), Text("flag"));
  EXPECT_EQ(CookieName(Text("=v")), Text());
}

// --- RequestControl --------------------------------------------------------------------------

TEST(RequestControl, PendingMessagesRunAndTheTokenDecides) {
  // A default control has no hook and no token, and reports that the work may go on.
  EXPECT_TRUE(RequestControl{}.HandlePendingMessages());
  int calls = 0;
  CancelToken token;
  RequestControl control;
  control.cancel = &token;
  control.pendingMessages = [&calls] { ++calls; };
  // The hook runs on both calls; only the second returns false, after Cancel. That is why calls
  // ends at 2.
  EXPECT_TRUE(control.HandlePendingMessages());
  token.Cancel();
  EXPECT_FALSE(control.HandlePendingMessages());
  EXPECT_EQ(calls, 2);

  // A deadline stops the requests but is no cancel: the query still writes what came.
  CancelToken past(CancelToken::Clock::now());
  control.cancel = &past;
  EXPECT_TRUE(past.StopRequested());
  EXPECT_FALSE(past.CancelRequested());
  EXPECT_FALSE(control.HandlePendingMessages());
  // A deadline an hour ahead is not reached yet, so processing may continue.
  CancelToken future(CancelToken::Clock::now() + std::chrono::hours(1));
  control.cancel = &future;
  EXPECT_TRUE(control.HandlePendingMessages());
}

}  // namespace
}  // namespace tovrenic
