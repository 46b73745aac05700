// tovrenic-briefing's post, run whole in-process (RunCommand) with fake page fetches and the real
// request routine against local HTTPS servers that record what they get: the JSON shapes, the
// replies that count as delivered, the retries, the certificate check, the secret kept off
// standard error; and the configuration file, --dry-run and --max-time around it.

#include "tests/BriefingPostFixture.h"

namespace tovrenic::posttest {
namespace {

// Each case runs the whole command against a fresh server that serves the case's replies in turn.
// It then checks the exit status, how many requests arrived, the pauses between them, the line
// that ends on standard error, and the exact JSON body of the first request.
TEST_F(BriefingPost, RepliesDecideDeliveryTransientFailuresAreRetried) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> replies;  // one per request; the last repeats
    // The exit status the run must end with: 0 when the reply counts as delivered, 5 in these
    // cases when it does not.
    int status;
    // How many requests the server must record; a reply that is not retried leaves 1, and 5xx
    // every time leaves 3.
    std::size_t requests;
    // The text that must follow the hidden URL on standard error and end its line.
    std::string lastLine;
  };
  // Only "500 then 200" and "503 every time" are retried: an errcode, a code, a 404 or a 204 each
  // end the post after one request. An errmsg quoting the key shows "…" in its place.
  const Case cases[] = {
      {"errcode 0", {{200, R"({"errcode":0,"errmsg":"ok"})"}}, 0, 1, ": 200 OK"},
      {"code 0", {{200, R"({"code":0,"msg":"success","data":{}})"}}, 0, 1, ": 200 OK"},
      {"no JSON", {{204, ""}}, 0, 1, ": 204 No Content"},
      {"errcode 93000",
       {{200, R"({"errcode":93000,"errmsg":"invalid webhook url"})"}},
       5,
       1,
       ": 200 OK, errcode 93000: invalid webhook url"},
      {"code 19001",
       {{200, R"({"code":19001,"msg":"param invalid"})"}},
       5,
       1,
       ": 200 OK, errcode 19001: param invalid"},
      {"errmsg quoting the key",
       {{200, std::string(R"({"errcode":93000,"errmsg":"invalid webhook url, key )") + kSecret +
                  R"("})"}},
       5,
       1,
       ": 200 OK, errcode 93000: invalid webhook url, key …"},
      {"404", {{404, "not here"}}, 5, 1, ": 404 Not Found: not here"},
      {"500 then 200", {{500, ""}, {200, R"({"errcode":0})"}}, 0, 2, ": 200 OK"},
      {"503 every time", {{503, ""}}, 5, 3, ": 503 Service Unavailable (attempt 3 of 3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CertifiedServer server(authority.Issue("IP:127.0.0.1"));
    // Counts the requests served so far; the handler captures it by reference and advances it on
    // each request.
    std::size_t served = 0;
    server.server().Post(
        "/cgi-bin/webhook/send", [&](const httplib::Request&, httplib::Response& response) {
          // The index stops at the last reply. For "500 then 200", request 0 gets 500 and request
          // 1 gets 200; a third would get 200 again. A one-reply case always uses index 0.
          const auto& [status, body] = c.replies[std::min(served++, c.replies.size() - 1)];
          response.status = status;
          response.set_content(body, "application/json");
        });
    server.Start();
    // The message holds a line break, double quotes, a backslash and a tab, which the body below
    // must carry JSON-escaped. --progress makes the "posting to" line appear.
    const CommandRun run = Command({"--town", "北京", "--message", "早安\n\"引号\" \\ \t!",
                                    "--progress", "--post", server.Url(HookPath())});
    EXPECT_EQ(run.status, c.status) << run.err;
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), c.requests);
    // Every request after the first is preceded by one recorded wait, so the waits number one
    // fewer than the requests.
    EXPECT_EQ(run.waits.size(), c.requests - 1);
    if (c.requests == 3) {  // no answer or 5xx: three attempts
      // The three-attempt schedule: 2 s before the second attempt, 10 s before the third.
      EXPECT_EQ(run.waits, (std::vector<std::chrono::seconds>{std::chrono::seconds(2),
                                                              std::chrono::seconds(10)}));
    }
    // The URL as standard error shows it, with the values of its key and debug query parameters
    // hidden.
    const std::string shown = server.Url("/cgi-bin/webhook/send?key=…&debug=…");
    // The trailing "\n" proves lastLine ends the line and nothing follows it.
    EXPECT_NE(run.err.find(shown + c.lastLine + "\n"), std::string::npos) << run.err;
    // The progress line is framed by carriage returns, so it is redrawn in place rather than left
    // as a line of its own.
    EXPECT_NE(run.err.find("\rposting to " + shown + "\r"), std::string::npos) << run.err;

    const testnet::RecordedRequest& request = requests.front();
    EXPECT_EQ(request.method, "POST");
    // The server gets the full target, query values included; only what is shown hides them.
    EXPECT_EQ(request.target, HookPath());
    EXPECT_EQ(request.Header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(request.body,
              R"({"msgtype":"text","text":{"content":"北京早报\n星期五\n平均气温：-2℃ 晴\n)"
              R"(最低最高：-9 ~ 3℃\n━━━━━━━━━━━━━━\n1.H1\n2.H2\n3.H3\n4.H4\n5.H5\n6.H6\n7.H7\n)"
              R"(8.H8\n9.H9\n━━━━━━━━━━━━━━\n每日寄语\n早安\n\"引号\" \\ \t!"}})");
  }
}

// FreePort gives a port nothing listens on, so every attempt fails to connect: three attempts,
// hence two waits.
TEST_F(BriefingPost, NoListenerIsTriedThreeTimes) {
  const int port = testnet::FreePort();
  const CommandRun run =
      Command({"--post", "https://127.0.0.1:" + std::to_string(port) + HookPath()});
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.waits.size(), 2u);
  // The failure names the URL with its key and debug values hidden; only the start of the status
  // text after it is matched.
  EXPECT_NE(run.err.find("tovrenic-briefing: the briefing was not posted to https://127.0.0.1:" +
                         std::to_string(port) + "/cgi-bin/webhook/send?key=…&debug=…: 711 "),
            std::string::npos)
      << run.err;
}

TEST_F(BriefingPost, TheCertificateMustBeSignedByATrustedAuthorityForTheHost) {
  // Self-signed, and signed by the trusted authority but for another name: both refused at once.
  testnet::HttpTestServer selfSigned(true);
  // This server answers every post with errcode 0, so the refusal can come only from its
  // self-signed certificate.
  selfSigned.server().Post("/cgi-bin/webhook/send",
                           [](const httplib::Request&, httplib::Response& response) {
                             response.set_content(R"({"errcode":0})", "application/json");
                           });
  selfSigned.Start();
  CertifiedServer otherName(authority.Issue("DNS:hook.example"));
  otherName.Start();
  for (const std::string& url : {selfSigned.Url(HookPath()), otherName.Url(HookPath())}) {
    SCOPED_TRACE(url);
    const CommandRun run = Command({"--post", url});
    EXPECT_EQ(run.status, 5);
    // A refused certificate is not retried: no waits.
    EXPECT_TRUE(run.waits.empty());
    EXPECT_NE(run.err.find("the server's certificate was not accepted"), std::string::npos)
        << run.err;
  }
  // The handshake fails before any HTTP request is read, so neither server records one.
  EXPECT_TRUE(selfSigned.requests().empty());
  EXPECT_TRUE(otherName.requests().empty());
}

TEST_F(BriefingPost, DryRunPrintsTheJsonAndPostsNothing) {
  CertifiedServer server(authority.Issue("IP:127.0.0.1"));
  server.Start();
  // A template whose only string value holds the {{briefing}} placeholder; the briefing replaces
  // it, JSON-escaped.
  WriteFile(dir.File("post.json"), R"({"msg_type":"text","content":{"text":"{{briefing}}"}})");
  // With an empty --message, the briefing ends at the 每日寄语 heading and its line break, as the
  // ends_with check below expects.
  const CommandRun run = Command({"--dry-run", "--post", server.Url(HookPath()), "--post-format",
                                  "template:" + dir.File("post.json"), "--message", ""});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with(R"({"msg_type":"text","content":{"text":"北京早报\n)"))
      << run.out;
  // The placeholder's string ends with the escaped line break of the heading, then the template's
  // closing quote and braces, then the line end of standard output.
  EXPECT_TRUE(run.out.ends_with("每日寄语\\n\"}}\n")) << run.out;
  // --dry-run reports the byte count it did not post, and the server receives nothing.
  EXPECT_NE(run.err.find("bytes not posted to https://127.0.0.1:"), std::string::npos);
  EXPECT_TRUE(server.requests().empty());

  // A template without {{briefing}} in any string is refused as a usage error (status 2), with no
  // --post needed.
  WriteFile(dir.File("bad.json"), R"({"text": "no placeholder"})");
  const CommandRun bad = Command({"--post-format", "template:" + dir.File("bad.json")});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("the post template " + dir.File("bad.json") +
                         " has no string that holds {{briefing}}"),
            std::string::npos);
}

TEST_F(BriefingPost, AConfigFileThatOthersMayReadIsWarnedAbout) {
  const std::string config = dir.File("briefing.conf");
  // dry-run = true in the file keeps the run from posting, so the URL's port 1 is never reached;
  // the key in the URL makes the file hold a secret.
  WriteFile(config, std::string("town = 北京\npost = https://127.0.0.1:1/send?key=") + kSecret +
                        "\ndry-run = true\n");
  const std::string warning =
      "tovrenic-briefing: warning: " + config +
      " holds the webhook URL, a secret, and other users may read it; run: chmod 600 " + config +
      "\n";
  ::chmod(config.c_str(), 0644);
  // Mode 0644 lets other users read the file: the run warns but still succeeds.
  CommandRun run = Command({"--config", config});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find(warning), std::string::npos) << run.err;
  // The town 北京 from the file selects the first weather page, fetch 1 of 14.
  EXPECT_NE(run.err.find("fetch 1/14 https://www.tianqi.com/beijing:"), std::string::npos);

  ::chmod(config.c_str(), 0600);
  // At 0600 no warning is given, and --town on the command line overrides the file's town.
  run = Command({"--config", config, "--town", "上海"});
  EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
  // The command line wins.
  EXPECT_NE(run.err.find("fetch 1/14 https://www.tianqi.com/shanghai:"), std::string::npos);

  // The default file is read when it is there; a named one must be.
  ::mkdir(dir.File("tovrenic").c_str(), 0700);
  // With no --config, the run reads this default file: news = guoji changes fetch 6 of 14, the
  // first news page after the five weather fetches.
  WriteFile(dir.File("tovrenic/briefing.conf"), "news = guoji\ntown = 广州\ndry-run = true\n");
  EXPECT_NE(Command({}).err.find("fetch 6/14 https://news.baidu.com/guoji:"), std::string::npos);
  // A file named with --config must be readable: a missing one is a usage error quoting the
  // system's reason.
  const CommandRun missing = Command({"--config", dir.File("none.conf")});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("cannot read the configuration file " + dir.File("none.conf") +
                             ": No such file or directory"),
            std::string::npos);
  // The bad value is on the file's second line, so the message names the file and ":2".
  WriteFile(dir.File("bad.conf"), "town = 北京\nnews = sport\n");
  EXPECT_NE(Command({"--config", dir.File("bad.conf")})
                .err.find(dir.File("bad.conf") + ":2: news must be guonei, guoji or finance"),
            std::string::npos);
}

// A default file that cannot be read (here a folder in its place; for an ordinary user, a HOME
// kept across sudo that they may not enter, as the command's end-to-end test shows) gets a
// warning, and the run goes on without it; the same file named with --config is a bad usage.
TEST_F(BriefingPost, AnUnreadableDefaultConfigFileIsWarnedAboutAndLeftOut) {
  // A directory stands where the default configuration file would be, so reading it fails.
  const std::string config = dir.File("tovrenic/briefing.conf");
  ::mkdir(dir.File("tovrenic").c_str(), 0700);
  ::mkdir(config.c_str(), 0700);
  // No --config is given, so the default file is tried, warned about, and left out.
  const CommandRun run = Command({"--town", "北京"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(
      run.err.starts_with("tovrenic-briefing: warning: cannot read the configuration file " +
                          config + ": Is a directory; going on without it\n"))
      << run.err;
  // With the file left out, news falls back to guonei, the last of the 14 fetches.
  EXPECT_NE(run.err.find("fetch 14/14 https://news.baidu.com/guonei:"), std::string::npos);
  EXPECT_TRUE(run.out.starts_with("\xB1\xB1\xBE\xA9")) << run.out;  // 北京 in GBK

  // The same path named with --config is a usage error followed by the usage text, and no briefing
  // is written.
  const CommandRun named = Command({"--config", config});
  EXPECT_EQ(named.status, 2);
  EXPECT_TRUE(named.err.starts_with("tovrenic-briefing: cannot read the configuration file " +
                                    config + ": Is a directory\nUsage: "))
      << named.err;
  EXPECT_TRUE(named.out.empty());
}

TEST_F(BriefingPost, AnEndlessMessageFileIsABadUsage) {
  // /dev/zero never ends, so the reader stops once the file passes 1 MiB and the run is a usage
  // error.
  const CommandRun run = Command({"--message-file", "/dev/zero"});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.err.starts_with(
      "tovrenic-briefing: the message file /dev/zero holds more than 1 MiB\nUsage: "));
}

// A server that drips one byte every 200 ms keeps the idle limit at bay; the overall limit
// ends the run, with the briefing written and the status saying so.
TEST_F(BriefingPost, MaxTimeEndsADrippingFetchAndWritesTheBriefing) {
  // Promises 100000 bytes, then sends one byte every 200 ms until a send fails or Wait returns
  // false. The connection never goes idle long enough to trip the idle limit.
  testnet::RawServer drip([](testnet::RawServer::Connection& connection) {
    connection.ReadRequest();
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
    while (connection.Send("x") && connection.Wait(std::chrono::milliseconds(200))) {
    }
  });
  // Every page fetch is sent to the dripping server through the real request routine.
  fetch = [&drip](WebRequestCall& call, const RequestControl& control) {
    call.url = Text(drip.Url("/"));
    return WebRequest(call, control);
  };
  // The hook would accept any post with an empty 200, so a post that is missing cannot be blamed
  // on the hook.
  testnet::RawServer hook(testnet::Answer("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
  const auto start = std::chrono::steady_clock::now();
  // --max-time 1 bounds the whole run; utf-8 makes standard output comparable with the literal
  // below.
  const CommandRun run =
      Command({"--max-time", "1", "--encoding", "utf-8", "--post", hook.Url(HookPath())});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));  // hang guard
  // Status 6 is what this run returns when --max-time ended a fetch and the briefing was still
  // written.
  EXPECT_EQ(run.status, 6);
  EXPECT_NE(run.err.find("fetch 1/14 https://www.tianqi.com/shijiazhuang: given up, --max-time "
                         "ran out"),
            std::string::npos)
      << run.err;
  // Once time runs out, the remaining fetches are not made at all, down to the 14th.
  EXPECT_NE(run.err.find("fetch 14/14 https://news.baidu.com/guonei: not made"), std::string::npos);
  // The briefing skeleton with every field empty and CR LF line ends, written even though no page
  // answered.
  EXPECT_EQ(run.out,
            "早报\r\n\r\n平均气温：℃ \r\n最低最高：℃\r\n━━━━━━━━━━━━━━\r\n1.\r\n2.\r\n3.\r\n"
            "4.\r\n5.\r\n6.\r\n7.\r\n8.\r\n9.\r\n");
  // Only the first fetch ever connected; the others were never attempted.
  EXPECT_EQ(drip.connections(), 1);
  // Not one answer came: the bare skeleton is not posted.
  EXPECT_NE(run.err.find("every fetch failed; the bare skeleton is not posted"), std::string::npos);
  // The hook was never contacted, because the bare skeleton is not posted.
  EXPECT_EQ(hook.connections(), 0);
}

TEST_F(BriefingPost, SignedRobotsGetAFreshSignatureOnEveryAttempt) {
  std::int64_t attempts = 0;
  // Each call to the signing clock returns a time one second later than the call before, so the
  // retry is signed with a different timestamp than the first attempt.
  signingTime = [&attempts] { return NowMilliseconds() + 1000 * attempts++; };
  for (const bool feishu : {false, true}) {
    SCOPED_TRACE(feishu ? "Feishu" : "DingTalk");
    SignedRobot robot(authority, kSigningSecret, feishu);
    // The robot fails the first request, so the run must retry, and the retry must carry its own
    // signature.
    robot.FailFirst(1);
    const std::string config = dir.File("signed.conf");
    WriteFile(config, "post = " + robot.Url() + "\npost-format = " +
                          (feishu ? "feishu" : "dingtalk") + "\nsecret = " + kSigningSecret + "\n");
    ::chmod(config.c_str(), 0600);
    const CommandRun run = Command({"--config", config, "--progress"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> signatures = robot.signatures();
    ASSERT_EQ(signatures.size(), 2u);
    // The two attempts carry different signatures, since each signs afresh with the clock's next
    // time.
    EXPECT_NE(signatures[0], signatures[1]);
    // The URL is shown up to its query, with the access_token value hidden.
    EXPECT_NE(run.err.find("posted to " + robot.Url().substr(0, robot.Url().find('?')) +
                           "?access_token=…: 200 OK"),
              std::string::npos)
        << run.err;

    // A wrong secret is refused by the platform: said, not retried.
    WriteFile(config, "post = " + robot.Url() + "\npost-format = " +
                          (feishu ? "feishu" : "dingtalk") + "\nsecret = wrong-secret\n");
    // A signature the platform rejects ends the post after one request, without a retry.
    const CommandRun wrong = Command({"--config", config});
    EXPECT_EQ(wrong.status, 5);
    EXPECT_NE(wrong.err.find(feishu ? "200 OK, code 19021: sign match fail"
                                    : "200 OK, errcode 310000: sign not match"),
              std::string::npos)
        << wrong.err;
    // Three signatures: two from the retried run and one from the wrong secret.
    EXPECT_EQ(robot.signatures().size(), 3u);
  }
}

TEST_F(BriefingPost, TheSecretComesFromTheConfigurationOrAFileNeverTheCommandLine) {
  SignedRobot robot(authority, kSigningSecret, true);
  // A secret given as an argument is refused as a usage error before anything is posted.
  const CommandRun given = Command({"--post", robot.Url(), "--secret", kSigningSecret});
  EXPECT_EQ(given.status, 2);
  EXPECT_TRUE(given.err.starts_with(
      "tovrenic-briefing: --secret cannot be given on the command line, where other users see "
      "it: put it in the configuration file, or name a file that holds it with --secret-file\n"))
      << given.err;

  // A secret for a robot that is not signed would go unused.
  const std::string unsigned_ = dir.File("unsigned.conf");
  // No post-format names DingTalk or Feishu here, so the secret would sign nothing and the run is
  // a usage error.
  WriteFile(unsigned_, "post = " + robot.Url() + "\nsecret = " + kSigningSecret + "\n");
  const CommandRun unused = Command({"--config", unsigned_});
  EXPECT_EQ(unused.status, 2);
  EXPECT_NE(unused.err.find("a secret signs the posts to DingTalk and Feishu robots, and the URL "
                            "https://127.0.0.1:"),
            std::string::npos)
      << unused.err;

  const std::string file = dir.File("feishu.secret");
  // The trailing CR LF is not part of the secret: signing with it succeeds below.
  WriteFile(file, std::string(kSigningSecret) + "\r\n");
  ::chmod(file.c_str(), 0600);
  const CommandRun run =
      Command({"--post", robot.Url(), "--post-format", "feishu", "--secret-file", file});
  // A readable 0600 secret file signs and posts with no warning.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;

  ::chmod(file.c_str(), 0644);
  // At 0644 the run warns that other users may read the secret file.
  EXPECT_NE(Command({"--post", robot.Url(), "--post-format", "feishu", "--secret-file", file})
                .err.find("warning: other users may read the secret file " + file),
            std::string::npos);
  // A file holding only a line break counts as empty.
  WriteFile(file, "\n");
  EXPECT_NE(Command({"--post", robot.Url(), "--secret-file", file})
                .err.find("the secret file " + file + " is empty"),
            std::string::npos);
  // A secret written where its file belongs is never shown.
  const std::string mistaken = dir.File("SECf1e9c6e9e91b08cf299afcd7630fe576");
  const std::string err = Command({"--post", robot.Url(), "--secret-file", mistaken}).err;
  // The error leaves the path out, so no piece of the name, such as f1e9c6e9, reaches standard
  // error.
  EXPECT_NE(err.find("cannot read the secret file: No such file or directory"), std::string::npos);
  EXPECT_EQ(err.find("f1e9c6e9"), std::string::npos) << err;
  // Only the two runs that used the file's real secret reached the robot; the refused, empty and
  // missing cases posted nothing.
  EXPECT_EQ(robot.signatures().size(), 2u);  // the two runs with the file's secret
}

// Every platform's message reaches a receiver that answers as that platform does, and the text
// it carries is the briefing.
TEST_F(BriefingPost, EachPlatformsMessageArrivesAndItsReplyCountsAsDelivered) {
  // For each format: the status and body the receiver replies with, and a function that takes the
  // briefing's text out of the request as that platform carries it.
  struct Platform {
    const char* format;
    int status;
    const char* reply;
    std::string (*text)(const httplib::Request&);
  };
  using nlohmann::json;
  const Platform platforms[] = {
      {"wecom", 200, R"({"errcode":0,"errmsg":"ok"})",
       [](const httplib::Request& r) {
         return json::parse(r.body)["text"]["content"].get<std::string>();
       }},
      {"wecom-markdown", 200, R"({"errcode":0,"errmsg":"ok"})",
       [](const httplib::Request& r) {
         return json::parse(r.body)["markdown"]["content"].get<std::string>();
       }},
      {"dingtalk", 200, R"({"errcode":0,"errmsg":"ok"})",
       [](const httplib::Request& r) {
         return json::parse(r.body)["text"]["content"].get<std::string>();
       }},
      {"dingtalk-markdown", 200, R"({"errcode":0,"errmsg":"ok"})",
       [](const httplib::Request& r) {
         const json body = json::parse(r.body);
         // DingTalk's markdown message also carries a title, the town and 早报.
         EXPECT_EQ(body["markdown"]["title"], "北京早报");
         return body["markdown"]["text"].get<std::string>();
       }},
      {"feishu", 200, R"({"code":0,"msg":"success","data":{}})",
       [](const httplib::Request& r) {
         return json::parse(r.body)["content"]["text"].get<std::string>();
       }},
      {"slack", 200, "ok",
       [](const httplib::Request& r) { return json::parse(r.body)["text"].get<std::string>(); }},
      {"discord", 204, "",
       [](const httplib::Request& r) { return json::parse(r.body)["content"].get<std::string>(); }},
      {"telegram", 200, R"({"ok":true,"result":{"message_id":1}})",
       [](const httplib::Request& r) {
         const json body = json::parse(r.body);
         // chat_id comes from the URL's query, chat_id=-1001, and goes into the body.
         EXPECT_EQ(body["chat_id"], "-1001");
         return body["text"].get<std::string>();
       }},
      {"ntfy", 200, R"({"id":"a","event":"message"})",
       [](const httplib::Request& r) {
         EXPECT_EQ(r.get_header_value("Title"), "=?UTF-8?B?5YyX5Lqs5pep5oql?=");  // 北京早报
         EXPECT_EQ(r.get_header_value("Content-Type"), "text/plain; charset=utf-8");
         // ntfy carries the briefing as the raw request body, not as JSON.
         return r.body;
       }},
  };
  for (const Platform& platform : platforms) {
    SCOPED_TRACE(platform.format);
    CertifiedServer server(authority.Issue("IP:127.0.0.1"));
    std::string text;
    server.server().Post("/hook",
                         [&](const httplib::Request& request, httplib::Response& response) {
                           text = platform.text(request);
                           response.status = platform.status;
                           // An empty reply sends no body at all, as with Discord's 204.
                           if (*platform.reply != '\0')
                             response.set_content(platform.reply, "application/json");
                         });
    server.Start();
    // One URL serves every format; it carries chat_id for Telegram and a key that each post must
    // keep off standard error.
    const CommandRun run = Command({"--town", "北京", "--message", "早安", "--encoding", "utf-8",
                                    "--post-format", platform.format, "--post",
                                    server.Url("/hook?chat_id=-1001&key=" + std::string(kSecret))});
    EXPECT_EQ(run.status, 0) << run.err;
    // The posted text is the briefing on standard output with its CR LF ends turned into LF.
    EXPECT_EQ(text, WithLfLineEnds(run.out));
  }
}

// The preview is drawn by the front end (here a stand-in that writes the daily message into its
// "picture"), written to --image, and posted as WeCom's picture message: its base64 and MD5.
TEST_F(BriefingPost, ThePreviewGoesIntoAFileAndToWeComAsAPicture) {
  std::size_t pictureSize = 0;
  // While pictureSize is 0, the picture is the PNG signature followed by the daily message; a
  // nonzero size pads it with 'x' or cuts it to that size.
  draw = [&pictureSize](const Briefing& briefing, std::string&) -> std::optional<std::string> {
    std::string png = "\x89PNG\r\n\x1a\n" + std::string(briefing.dailyMessage.view());
    if (pictureSize > 0) png.resize(pictureSize, 'x');
    return png;
  };
  CertifiedServer server(authority.Issue("IP:127.0.0.1"));
  server.server().Post("/cgi-bin/webhook/send", [](const httplib::Request&, httplib::Response& r) {
    r.set_content(R"({"errcode":0,"errmsg":"ok"})", "application/json");
  });
  server.Start();
  const std::string image = dir.File("preview.png");
  const CommandRun run = Command({"--message", "早安", "--image", image, "--post-format",
                                  "wecom-image", "--post", server.Url(HookPath())});
  EXPECT_EQ(run.status, 0) << run.err;
  std::ifstream file(image, std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(png.starts_with("\x89PNG\r\n\x1a\n")) << png;
  // Utf16StringToText gives the message in the briefing's text form; finding it inside the file
  // shows the file holds what the drawing returned.
  EXPECT_NE(png.find(Utf16StringToText(u"早安").view()), std::string::npos);  // the block, GBK

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  // The output of EVP_EncodeBlock is 4 characters per 3 input bytes plus a terminating NUL. This
  // picture is a few bytes long, so 256 is ample, and the NUL ends the std::string below.
  unsigned char base64[256] = {};
  EVP_EncodeBlock(base64, reinterpret_cast<const unsigned char*>(png.data()),
                  static_cast<int>(png.size()));
  unsigned char md5[16];
  unsigned int length = 0;
  EVP_Digest(png.data(), png.size(), md5, &length, EVP_md5(), nullptr);
  std::string hex;
  // The MD5 digest as 32 lowercase hex digits, high nibble first.
  for (const unsigned char byte : md5) {
    hex += "0123456789abcdef"[byte >> 4];
    hex += "0123456789abcdef"[byte & 15];
  }
  // The exact WeCom picture message: the image's base64 and its MD5, with no text.
  EXPECT_EQ(requests.front().body, R"({"msgtype":"image","image":{"base64":")" +
                                       std::string(reinterpret_cast<char*>(base64)) +
                                       R"(","md5":")" + hex + R"("}})");

  // More than WeCom takes: said, and not sent.
  pictureSize = (std::size_t{2} << 20) + 1;
  // pictureSize is 2 MiB plus one byte, 2097153 bytes: one byte over the limit, so the post is
  // refused before sending (status 5).
  const CommandRun large =
      Command({"--post-format", "wecom-image", "--post", server.Url(HookPath())});
  EXPECT_EQ(large.status, 5);
  EXPECT_NE(large.err.find("its PNG of 2097153 bytes is more than the 2 MB WeCom takes"),
            std::string::npos)
      << large.err;
  // The request count is still 1: the oversized picture was never sent.
  EXPECT_EQ(server.requests().size(), 1u);

  // A build that cannot draw says so, and so does the alert.
  draw = nullptr;
  // The receiver records the text each of its paths gets, which is how the alert's content is
  // checked.
  GroupReceiver receiver(authority);
  const std::string config = dir.File("alert.conf");
  WriteFile(config, "[alert]\nurl = " + receiver.Url("alert") + "\nformat = wecom\n");
  // --image with no drawing available ends the run with status 1, and the alert still goes out.
  const CommandRun cannot = Command({"--config", config, "--image", image});
  EXPECT_EQ(cannot.status, 1);
  EXPECT_NE(cannot.err.find("the preview was not drawn: this tovrenic-briefing cannot draw"),
            std::string::npos)
      << cannot.err;
  EXPECT_EQ(receiver.texts()["alert"],
            "tovrenic-briefing: the morning's run went wrong\nthe preview was not drawn: this "
            "tovrenic-briefing cannot draw\n");
}

// A briefing of 5 400 bytes goes to a WeCom robot, which takes 2 048 bytes a message, in three
// messages whose texts add up to the briefing byte for byte.
TEST_F(BriefingPost, ALongBriefingArrivesInPartsThatMakeItWhole) {
  CertifiedServer server(authority.Issue("IP:127.0.0.1"));
  server.server().Post("/cgi-bin/webhook/send", [](const httplib::Request&, httplib::Response& r) {
    r.set_content(R"({"errcode":0,"errmsg":"ok"})", "application/json");
  });
  server.Start();
  std::string message;
  for (int line = 0; line < 240; ++line) message += "第" + std::to_string(line) + "行寄语内容\n";
  const CommandRun run = Command({"--town", "北京", "--message", message, "--encoding", "utf-8",
                                  "--post-format", "wecom", "--post", server.Url(HookPath())});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto requests = server.requests();
  // More than 2 × 2048 bytes but no more than 3 × 2048, so exactly three messages.
  ASSERT_EQ(requests.size(), 3u);
  std::string joined;
  for (const auto& request : requests) {
    const auto body = nlohmann::json::parse(request.body);
    EXPECT_EQ(body["msgtype"], "text");
    const std::string content = body["text"]["content"];
    EXPECT_LE(content.size(), 2048u);
    // Each part ends with a line break: the cuts fall between lines, never inside one.
    EXPECT_TRUE(content.ends_with("\n"));
    joined += content;
  }
  EXPECT_EQ(joined, WithLfLineEnds(run.out));  // the briefing as written, its CR LF as LF
  const std::string shown = server.Url("/cgi-bin/webhook/send?key=…&debug=…");
  // The last part's report numbers it 3 of 3.
  EXPECT_NE(run.err.find("posted part 3 of 3 to " + shown + ": 200 OK"), std::string::npos)
      << run.err;
}

// "Too many requests" is waited out while --max-time lasts; a storm of them ends the post in
// time, with the reason.
TEST_F(BriefingPost, TooManyRequestsAreWaitedOutWithinMaxTime) {
  for (const bool storm : {false, true}) {
    SCOPED_TRACE(storm ? "a storm" : "once");
    CertifiedServer server(authority.Issue("IP:127.0.0.1"));
    std::size_t served = 0;
    server.server().Post(
        "/cgi-bin/webhook/send", [&](const httplib::Request&, httplib::Response& response) {
          // Once, only the first reply is limited; in a storm, every reply is limited.
          const bool limited = storm || served++ == 0;
          response.set_content(limited ? R"({"errcode":45009,"errmsg":"api freq out of limit"})"
                                       : R"({"errcode":0})",
                               "application/json");
        });
    server.Start();
    const CommandRun run =
        Command({"--max-time", "60", "--post-format", "wecom", "--post", server.Url(HookPath())});
    const std::size_t requests = server.requests().size();
    // Every retry of a limited reply is preceded by one recorded wait.
    EXPECT_EQ(run.waits.size(), requests - 1);
    if (!storm) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(requests, 2u);
      // A single limited reply costs one 2 s wait before the second attempt succeeds.
      EXPECT_EQ(run.waits, std::vector<std::chrono::seconds>{std::chrono::seconds(2)});
      continue;
    }
    EXPECT_EQ(run.status, 5);
    // A storm ends the post before the recorded waiting reaches the 60 s of --max-time.
    EXPECT_LT(run.waited, std::chrono::seconds(60));
    EXPECT_GE(requests, 5u);
    // The post ends when the next wait would not fit in what --max-time leaves, and standard error
    // gives that reason after the platform's own message.
    EXPECT_NE(run.err.find("the briefing was not posted to " +
                           server.Url("/cgi-bin/webhook/send?key=…&debug=…") +
                           ": 200 OK, errcode 45009: api freq out of limit (too many requests); "
                           "--max-time runs out before another attempt\n"),
              std::string::npos)
        << run.err;
  }
}

// Replies no platform gives end the post with a clear reason, and in time.
TEST_F(BriefingPost, HostileRepliesEndThePostClearly) {
  CertifiedServer server(authority.Issue("IP:127.0.0.1"));
  server.server().Post("/huge", [](const httplib::Request&, httplib::Response& response) {
    // A 16 MiB body of 'x' holds no errcode, so it is not a reply WeCom gives.
    response.set_content(std::string(16 << 20, 'x'), "application/json");
  });
  server.server().Post("/invalid", [](const httplib::Request&, httplib::Response& response) {
    // Truncated JSON is handled as a reply without an errcode.
    response.set_content(R"({"errcode":0,)", "application/json");
  });
  server.Start();
  const std::string huge = Command({"--post-format", "wecom", "--post", server.Url("/huge")}).err;
  EXPECT_NE(huge.find("200 OK, not the reply WeCom gives (no errcode)"), std::string::npos) << huge;
  const CommandRun invalid =
      Command({"--post-format", "dingtalk", "--post", server.Url("/invalid")});
  EXPECT_EQ(invalid.status, 5);
  EXPECT_NE(invalid.err.find("200 OK, not the reply DingTalk gives (no errcode)"),
            std::string::npos)
      << invalid.err;

  // A receiver that takes the request and never answers.
  testnet::RawServer silent([](testnet::RawServer::Connection& connection) {
    connection.ReadRequest();
    // Reads the request, then keeps the connection open and never answers.
    while (connection.Wait(std::chrono::milliseconds(200))) {
    }
  });
  const auto start = std::chrono::steady_clock::now();
  // With --max-time 2, the first attempt times out, and a second one could not fit in the time
  // left.
  const CommandRun run = Command({"--max-time", "2", "--post", silent.Url(HookPath())});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));  // hang guard
  EXPECT_EQ(run.status, 5);
  EXPECT_NE(run.err.find("no answer within 2 s (attempt 1 of 3); --max-time runs out before "
                         "another attempt"),
            std::string::npos)
      << run.err;
}

// Two groups share a town: its five weather fetches are made once, each group gets its own
// briefing, a refused group does not stop the others, and the alert names what failed.
TEST_F(BriefingPost, GroupsShareTheirFetchesAndEachGetsItsOwnBriefing) {
  // Counts each URL fetched, to show that shared pages are fetched only once.
  std::map<std::string, int> fetched;
  fetch = [&fetched](WebRequestCall& call, const RequestControl& control) {
    ++fetched[std::string(call.url.view())];
    return AnswerEveryFetch(call, control);
  };
  GroupReceiver receiver(authority);
  const std::string config = dir.File("groups.conf");
  // Top-level town and message apply to every group. 同事群 overrides news and message and uses
  // Feishu, 旧群 posts to the receiver's bad path, and the alert uses DingTalk.
  WriteFile(config,
            "town = 北京\nmessage = 早安\n\n[post 家长群]\nurl = " + receiver.Url("family") +
                "\nformat = wecom\n\n[post 同事群]\nurl = " + receiver.Url("work") +
                "\nformat = feishu\nnews = guoji\nmessage = 同事们好\n\n"
                "[post 旧群]\nurl = " +
                receiver.Url("bad") + "\nformat = wecom\n\n[alert]\nurl = " +
                receiver.Url("alert") + "\nformat = dingtalk\n");
  ::chmod(config.c_str(), 0600);
  const CommandRun run = Command({"--config", config, "--encoding", "utf-8"});
  // One refused group makes the run's status 5, while the other groups are still posted.
  EXPECT_EQ(run.status, 5) << run.err;
  // With [post] sections, nothing is written to standard output.
  EXPECT_TRUE(run.out.empty()) << run.out;

  // The shared town's five weather pages are fetched once; each news kind is fetched once, nine
  // pages each.
  EXPECT_EQ(fetched["https://www.tianqi.com/beijing"], 5);
  EXPECT_EQ(fetched["https://news.baidu.com/guonei"], 9);
  EXPECT_EQ(fetched["https://news.baidu.com/guoji"], 9);
  // Only these three URLs were fetched.
  EXPECT_EQ(fetched.size(), 3u);

  const auto texts = receiver.texts();
  ASSERT_EQ(texts.count("family"), 1u);
  ASSERT_EQ(texts.count("work"), 1u);
  EXPECT_TRUE(texts.at("family").starts_with("北京早报\n星期五\n")) << texts.at("family");
  EXPECT_TRUE(texts.at("family").ends_with("━━━━━━━━━━━━━━\n每日寄语\n早安"));
  EXPECT_TRUE(texts.at("work").ends_with("每日寄语\n同事们好"));
  // The bad path's URL as shown, cut at its query; the failure text then adds "?key=…".
  const std::string shownBad = receiver.Url("bad").substr(0, receiver.Url("bad").find('?'));
  const std::string failure = "[post 旧群] the briefing was not posted to " + shownBad +
                              "?key=…: 200 OK, errcode 93000: invalid webhook url";
  EXPECT_NE(run.err.find("tovrenic-briefing: " + failure + "\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("[post 家长群] posted to "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("[alert] posted to "), std::string::npos) << run.err;
  ASSERT_EQ(texts.count("alert"), 1u);
  // The alert carries its heading line and exactly the one failure.
  EXPECT_EQ(texts.at("alert"),
            "tovrenic-briefing: the morning's run went wrong\n" + failure + "\n");
  // The key reaches none of the texts the receiver got.
  for (const auto& [path, text] : texts) EXPECT_EQ(text.find(kSecret), std::string::npos);

  // --dry-run shows what each group would get, posting nothing.
  const std::size_t posted = receiver.requests();
  const CommandRun dry = Command({"--config", config, "--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(receiver.requests(), posted);
  for (const char* group : {"[post 家长群] ", "[post 同事群] ", "[post 旧群] "}) {
    EXPECT_NE(dry.err.find(std::string("dry run: ") + group), std::string::npos) << dry.err;
  }
  // 同事群's Feishu message appears on standard output.
  EXPECT_NE(dry.out.find(R"({"msg_type":"text","content":{"text":"北京早报\n)"), std::string::npos);
}

// A run whose pages lack their markers tells the alert which fields and markers.
TEST_F(BriefingPost, TheAlertNamesTheFieldsAPageLacked) {
  // Every page answers 200 with HTML that holds none of the markers, so every field comes out
  // empty.
  fetch = [](WebRequestCall& call, const RequestControl&) {
    call.statusCode = 200;
    call.statusText = Text("200 OK");
    return Text("<html>a page of another shape</html>");
  };
  GroupReceiver receiver(authority);
  const std::string config = dir.File("alert.conf");
  WriteFile(config, "[alert]\nurl = " + receiver.Url("alert") + "\nformat = wecom\n");
  ::chmod(config.c_str(), 0600);
  const CommandRun run = Command({"--config", config, "--town", "北京"});
  // Status 3 is what this run returns when fields came out empty.
  EXPECT_EQ(run.status, 3) << run.err;
  const std::string alert = receiver.texts()["alert"];
  EXPECT_TRUE(
      alert.starts_with("tovrenic-briefing: the morning's run went wrong\nfields came out "
                        "empty: the site has probably changed its pages\nfetch 1/14 "
                        "https://www.tianqi.com/beijing: 200 OK, "))
      << alert;
  // The alert names the empty field and the marker the page lacked.
  EXPECT_NE(alert.find("empty: week text (no `d class=\"week\">`)"), std::string::npos) << alert;
  EXPECT_NE(alert.find("fetch 14/14 https://news.baidu.com/guonei"), std::string::npos);

  // A clean run tells the alert nothing.
  fetch = AnswerEveryFetch;
  EXPECT_EQ(Command({"--config", config}).status, 0);
  // Still one request: a clean run sends no alert.
  EXPECT_EQ(receiver.requests(), 1u);
}

TEST_F(BriefingPost, ASectionThatIsWrongIsNamedByFileAndLine) {
  const std::string config = dir.File("bad.conf");
  const std::string url = "url = https://127.0.0.1:1/x\n";
  const std::pair<std::string, std::string> cases[] = {
      {"[post a]\n" + url + "colour = red\n",
       ":3: unknown key \"colour\" in a [post] section (it takes url, secret, secret-file, "
       "format, mention, town, news, message, message-file, image, deadline and days)"},
      // One rule for keys that exclude each other, at the top and in a section.
      {"[post a]\n" + url + "secret = x\nsecret-file = s\n",
       ":4: secret-file and secret (line 3) exclude each other"},
      {"[post a]\n" + url + "message-file = m\n\nmessage = hi\n",
       ":5: message and message-file (line 3) exclude each other"},
      {"[post a]\nurl: https://127.0.0.1:1/x?key=SECRETKEY\n", ":2: expected \"key = value\""},
      {"[post a]\nurl https://127.0.0.1:1/x?key=SECRETKEY\n", ":2: expected \"key = value\""},
      {"[post a]\n" + url + "format = https://127.0.0.1:1/x?key=SECRETKEY\n",
       ":3: format must be one of "},
      {"[alert]\n" + url + "town = 北京\n", ":3: unknown key \"town\" in [alert]"},
      {"[post a]\nformat = wecom\n", ":1: [post a] has no url"},
      {"[post a]\n" + url + "[post a]\n" + url, ":3: the section [post a] is given twice"},
      {"[post]\n", ":1: expected a section \"[post NAME]\" or \"[alert]\""},
      {"[post a]\n" + url + "news = sport\n", ":3: news must be guonei, guoji or finance"},
      {"[post a]\n" + url + url, ":3: url is given twice in [post a] (first on line 2)"},
      {"post = https://127.0.0.1:1/y\n[post a]\n" + url,
       ":2: post at the top and [post NAME] sections exclude each other"},
      {"output = out.txt\n[post a]\n" + url, "output writes one briefing"},
      {"format = wecom\n[post a]\n" + url,
       ":1: unknown key \"format\" (at the top it is post-format)"},
      {"image = a.png\n[post a]\n" + url, "image names one picture"},
  };
  for (const auto& [text, problem] : cases) {
    SCOPED_TRACE(text);
    WriteFile(config, text);
    const CommandRun run = Command({"--config", config});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(problem), std::string::npos) << run.err;
    // SECRETKEY appears in several malformed lines and must never be echoed.
    EXPECT_EQ(run.err.find("SECRETKEY"), std::string::npos) << run.err;
  }
}

// Whom a post mentions, as each platform takes it: in the first message alone; a platform that
// mentions no one says so before anything is fetched.
TEST_F(BriefingPost, AMentionReachesTheRobotAsItsPlatformWritesIt) {
  CertifiedServer server(authority.Issue("IP:127.0.0.1"));
  server.server().Post("/hook", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"errcode":0})", "application/json");
  });
  server.Start();
  // The key goes in as the access_token value; the post succeeds and the key stays hidden.
  const std::string url = server.Url("/hook?access_token=" + std::string(kSecret));
  // The list is split at its comma and the space is dropped: 13800000000 goes into atMobiles, and
  // "all" sets isAtAll.
  const CommandRun run = Command({"--message", "早安", "--mention", "13800000000, all",
                                  "--post-format", "dingtalk", "--post", url});
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(server.requests().size(), 1u);
  const nlohmann::json body = nlohmann::json::parse(server.requests().front().body);
  EXPECT_EQ(body["at"], nlohmann::json::parse(R"({"atMobiles":["13800000000"],"isAtAll":true})"));
  // The text ends with the mention of the number, after the daily message.
  EXPECT_TRUE(body["text"]["content"].get<std::string>().ends_with("早安\n@13800000000"));

  const std::string config = dir.File("mention.conf");
  // A mention at the top level applies to the [post a] section.
  WriteFile(config, "mention = all\n[post a]\nurl = " + url + "\nformat = wecom\n");
  ::chmod(config.c_str(), 0600);
  EXPECT_EQ(Command({"--config", config}).status, 0);
  // WeCom takes "all" as "@all" in mentioned_list.
  EXPECT_EQ(nlohmann::json::parse(server.requests().back().body)["text"]["mentioned_list"],
            nlohmann::json::parse(R"(["@all"])"));

  WriteFile(config, "[post a]\nurl = " + url + "\nformat = slack\nmention = all\n");
  const CommandRun slack = Command({"--config", config});
  EXPECT_EQ(slack.status, 2);
  EXPECT_NE(slack.err.find("[post a] Slack's robots take no mentions: leave mention out"),
            std::string::npos)
      << slack.err;
  // Still two requests: the Slack run was refused before anything was posted.
  EXPECT_EQ(server.requests().size(), 2u);
}

// Where the platform takes a picture, an image posts the preview after the text, and the
// picture's format posts it alone: Telegram's sendPhoto, a file of Discord's message, ntfy's
// attachment, WeCom's picture message.
TEST_F(BriefingPost, ThePictureGoesWhereThePlatformTakesOne) {
  draw = [](const Briefing&, std::string&) -> std::optional<std::string> {
    // The explicit length 16 keeps the embedded NUL, which a plain C string would end at.
    return std::string("\x89PNG\r\n\x1a\n\0picture", 16);
  };
  const std::string png("\x89PNG\r\n\x1a\n\0picture", 16);
  CertifiedServer server(authority.Issue("IP:127.0.0.1"));
  std::vector<std::string> got;  // what arrived, in order
  // Sums up each request by method, path and where the picture travels: a photo field with its
  // filename, chat_id and content; a files[0] part; a Filename header with the body; or else
  // "text".
  const auto record = [&got](const httplib::Request& request, httplib::Response& response) {
    std::string what = request.method + " " + request.path + ": ";
    if (request.has_file("photo")) {
      what += "photo " + request.get_file_value("photo").filename + " " +
              request.get_file_value("chat_id").content + " " +
              request.get_file_value("photo").content;
    } else if (request.has_file("files[0]")) {
      what += "file " + request.get_file_value("files[0]").content_type + " " +
              request.get_file_value("files[0]").content;
    } else if (request.has_header("Filename")) {
      what += "attachment " + request.get_header_value("Filename") + " " + request.body;
    } else {
      what += "text";
    }
    got.push_back(what);
    // Paths that contain "discord" get 204, the others 200.
    response.status = request.path.find("discord") != std::string::npos ? 204 : 200;
    response.set_content(R"({"ok":true,"errcode":0})", "application/json");
  };
  server.server().Post(R"(/.*)", record);
  // ntfy's attachment arrives by PUT, so PUT is recorded too.
  server.server().Put(R"(/.*)", record);
  server.Start();
  const std::string image = dir.File("preview.png");
  struct Case {
    std::string format;
    std::string path;
    std::vector<std::string> expected;
  };
  // WeCom's picture message is JSON with no file part or Filename header, so it is recorded as
  // "text": two text posts, the briefing and then the picture.
  const Case cases[] = {
      {"telegram",
       "/bot1:AAH0secret/sendMessage?chat_id=-1001",
       {"POST /bot1:AAH0secret/sendMessage: text",
        "POST /bot1:AAH0secret/sendPhoto: photo briefing.png -1001 " + png}},
      {"telegram-image",
       "/bot1:AAH0secret/sendMessage?chat_id=-1001",
       {"POST /bot1:AAH0secret/sendPhoto: photo briefing.png -1001 " + png}},
      {"discord",
       "/discord/1/token",
       {"POST /discord/1/token: text", "POST /discord/1/token: file image/png " + png}},
      {"ntfy", "/topic", {"POST /topic: text", "PUT /topic: attachment briefing.png " + png}},
      {"ntfy-image", "/topic", {"PUT /topic: attachment briefing.png " + png}},
      {"wecom", "/wecom?key=k", {"POST /wecom: text", "POST /wecom: text"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    got.clear();
    std::vector<std::string> arguments = {"--post-format", c.format, "--post", server.Url(c.path)};
    // The -image formats get no --image; their picture comes straight from the drawing.
    if (!c.format.ends_with("-image")) arguments.insert(arguments.end(), {"--image", image});
    const CommandRun run = Command(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(got, c.expected);
    // When a picture follows the text, standard error reports the picture's post separately.
    if (c.expected.size() == 2) {
      EXPECT_NE(run.err.find("posted the picture to "), std::string::npos) << run.err;
    }
  }
}

// The daily message keeps every character in a post, where the briefing (GBK) has "?" for each
// one GBK lacks; the weather and news blocks stay as the pages gave them.
TEST_F(BriefingPost, APostCarriesTheMessageAsTyped) {
  CertifiedServer server(authority.Issue("IP:127.0.0.1"));
  server.server().Post("/cgi-bin/webhook/send",
                       [](const httplib::Request&, httplib::Response& response) {
                         response.set_content(R"({"errcode":0})", "application/json");
                       });
  server.Start();
  // The message file has a CR LF line break; the post carries it as LF.
  WriteFile(dir.File("message.txt"), "早安😀\r\n加油☀️");
  for (const std::vector<std::string>& message :
       std::vector<std::vector<std::string>>{{"--message", "早安😀\n加油☀️"},
                                             {"--message-file", dir.File("message.txt")}}) {
    SCOPED_TRACE(message.front());
    std::vector<std::string> arguments = {"--encoding", "utf-8",  "--post-format",
                                          "wecom",      "--post", server.Url(HookPath())};
    arguments.insert(arguments.end(), message.begin(), message.end());
    const CommandRun run = Command(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    // find gives the start of "每日寄语\r\n", and 14 more bytes reach past it: four CJK characters of
    // 3 bytes each plus CR LF.
    const std::string head = run.out.substr(0, run.out.find("每日寄语\r\n") + 14);
    // ☀️ is ☀ and an invisible variation selector, which the conversion leaves out.
    EXPECT_EQ(run.out.substr(head.size()), "早安?\r\n加油?");
    const std::string posted =
        nlohmann::json::parse(server.requests().back().body)["text"]["content"].get<std::string>();
    // The post carries the head with LF line ends, then the message with every character as typed.
    EXPECT_EQ(posted, WithLfLineEnds(head) + "早安😀\n加油☀️");
  }
}

}  // namespace
}  // namespace tovrenic::posttest
