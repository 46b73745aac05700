// tovrenic-briefing's post against hostile robots and careless configurations: a reply that
// cannot end the run, a key that never shows, a secret that never travels in clear, reply text
// shown as data, outputs that never overwrite inputs, a configuration that is UTF-8 whatever the
// locale, and "too many requests" that is not waited out past what is left.

#include "tests/BriefingPostFixture.h"

namespace tovrenic::posttest {
namespace {

// A robot per path, each answering with its own reply; every request is recorded.
class HostileRobots {
 public:
  using Answer = std::function<void(httplib::Response&)>;

  explicit HostileRobots(testnet::TestAuthority& authority)
      : server_(authority.Issue("IP:127.0.0.1")) {}

  void On(const std::string& path, Answer answer) { answers_[path] = std::move(answer); }
  void Start() {
    server_.server().Post(R"(/(\w+))",
                          [this](const httplib::Request& request, httplib::Response& response) {
                            answers_.at(request.matches[1])(response);
                          });
    server_.Start();
  }
  std::string Url(const std::string& path, const std::string& key) const {
    return server_.Url("/" + path + "?key=" + key);
  }
  // The requests to one path, in order.
  std::vector<testnet::RecordedRequest> To(const std::string& path) const {
    std::vector<testnet::RecordedRequest> to;
    for (const testnet::RecordedRequest& request : server_.requests()) {
      if (request.target.starts_with("/" + path + "?")) to.push_back(request);
    }
    return to;
  }

 private:
  CertifiedServer server_;
  std::map<std::string, Answer> answers_;
};

HostileRobots::Answer Replying(std::string body, int status = 200) {
  return [body = std::move(body), status](httplib::Response& response) {
    response.status = status;
    response.set_content(body, "application/json");
  };
}

std::string WeComText(const testnet::RecordedRequest& request) {
  return nlohmann::json::parse(request.body)["text"]["content"].get<std::string>();
}

constexpr char kKey[] = "0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d";

// A reply nested 20 000 deep (40 KB) ends one group's post as no reply of its platform; the
// groups after it and the alert are still posted. A template nested as deep is refused before
// anything is fetched.
TEST_F(BriefingPost, ADeeplyNestedReplyOrTemplateEndsNothingButItsOwnPost) {
  HostileRobots robots(authority);
  robots.On("deep",
            Replying(R"({"errcode":)" + std::string(20000, '[') + std::string(20000, ']') + "}"));
  robots.On("good", Replying(R"({"errcode":0})"));
  robots.On("alert", Replying(R"({"errcode":0})"));
  robots.Start();
  const std::string config = dir.File("groups.conf");
  WriteFile(config, "[post deep]\nurl = " + robots.Url("deep", kKey) + "\nformat = wecom\n" +
                        "[post good]\nurl = " + robots.Url("good", kKey) + "\nformat = wecom\n" +
                        "[alert]\nurl = " + robots.Url("alert", kKey) + "\nformat = wecom\n");
  secrets = {kKey};
  const CommandRun run = Command({"--config", config});
  EXPECT_EQ(run.status, 5) << run.err;
  EXPECT_NE(run.err.find("[post deep] the briefing was not posted to " + robots.Url("deep", "…") +
                         ": 200 OK, not the reply WeCom gives (JSON nested deeper than 16 levels)"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(robots.To("good").size(), 1u);
  const auto alert = robots.To("alert");
  ASSERT_EQ(alert.size(), 1u);
  EXPECT_NE(WeComText(alert[0]).find("[post deep] the briefing was not posted"), std::string::npos);

  WriteFile(dir.File("deep.json"), "{\"a\":" + std::string(300000, '[') + "\"{{briefing}}\"" +
                                       std::string(300000, ']') + "}");
  const CommandRun deep = Command(
      {"--post", robots.Url("good", kKey), "--post-format", "template:" + dir.File("deep.json")});
  EXPECT_EQ(deep.status, 2);
  EXPECT_NE(
      deep.err.find("the post template " + dir.File("deep.json") + " nests deeper than 64 levels"),
      std::string::npos)
      << deep.err;
  EXPECT_EQ(fetches, 14);  // the first run's alone
}

// Secrets are hidden before anything is cut: a reply quoting the URL at any byte near the cut
// of its message shows no piece of the key, on standard error or in the alert.
TEST_F(BriefingPost, AReplyQuotingTheKeyNearTheCutShowsNoPieceOfIt) {
  HostileRobots robots(authority);
  for (int at = 470; at <= 500; at += 6) {
    robots.On("quote" + std::to_string(at),
              Replying(R"({"errcode":93000,"errmsg":")" + std::string(at, 'x') + "key=" + kKey +
                       R"("})"));
  }
  robots.On("alert", Replying(R"({"errcode":0})"));
  robots.Start();
  std::string config;
  for (int at = 470; at <= 500; at += 6) {
    config += "[post q" + std::to_string(at) +
              "]\nurl = " + robots.Url("quote" + std::to_string(at), kKey) + "\nformat = wecom\n";
  }
  config += "[alert]\nurl = " + robots.Url("alert", "alert-key-7e6d5c4b3a29") + "\n";
  WriteFile(dir.File("quote.conf"), config);
  secrets = {kKey, "alert-key-7e6d5c4b3a29"};
  const CommandRun run = Command({"--config", dir.File("quote.conf")});
  EXPECT_EQ(run.status, 5);
  const auto alert = robots.To("alert");
  ASSERT_EQ(alert.size(), 1u);
  const std::string told = WeComText(alert[0]);
  for (std::size_t from = 0; from + 8 <= std::string(kKey).size(); ++from) {
    EXPECT_EQ(told.find(std::string(kKey).substr(from, 8)), std::string::npos) << told;
  }
  EXPECT_NE(told.find("errcode 93000: xxxx"), std::string::npos) << told;
}

// Careless lines name the file, the line and the key, never the value.
TEST_F(BriefingPost, ACarelessLineNeverShowsTheUrlOrTheSecret) {
  const std::string url =
      "https://api.telegram.org/bot123456789:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsaw/sendMessage";
  secrets = {"AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsaw", "123456789"};
  const std::string config = dir.File("careless.conf");
  for (const std::string& text :
       {"post: " + url + "\n", "post " + url + "\n", "[post a]\nurl: " + url + "\n",
        "post-format = " + url + "\n", "[post a]\nurl = " + url + "\nformat = " + url + "\n",
        "town = " + url + "?x=\xff\n"}) {
    SCOPED_TRACE(text);
    WriteFile(config, text);
    const CommandRun run = Command({"--config", config});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(config + ":"), std::string::npos) << run.err;
  }
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--post-format", url},
                                             {"--post-format=" + url},
                                             {"--news", url},
                                             {"--post", url + " x"},
                                             {url},
                                             {"--mention", url}}) {
    SCOPED_TRACE(arguments.front());
    EXPECT_EQ(Command(arguments).status, 2);
  }
  EXPECT_EQ(fetches, 0);
}

// The key and the signature never cross the network in clear: a plain http:// URL of a known
// platform, or of a signed robot, is refused before anything is fetched; another is warned about;
// this machine's addresses stay allowed.
TEST_F(BriefingPost, APlainHttpUrlCarryingASecretIsRefused) {
  const std::string config = dir.File("http.conf");
  const std::pair<std::string, std::string> refused[] = {
      {"post = http://oapi.dingtalk.com/robot/send?access_token=KEY123456\nsecret = SECabcdef\n",
       "the URL http://oapi.dingtalk.com/robot/send?access_token=… is plain http: its signature "
       "would cross the network unencrypted; write https://"},
      {"post = http://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=KEY123456\n",
       "the URL http://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=… is plain http: its key "
       "would cross the network unencrypted; write https://"},
      {"[post a]\nurl = http://hook.example/x\nformat = feishu\nsecret = SECabcdef\n",
       "[post a] the URL http://hook.example/x is plain http: its signature would cross"},
      {"[alert]\nurl = http://open.feishu.cn/open-apis/bot/v2/hook/abc\n",
       "[alert] the URL http://open.feishu.cn/open-apis/bot/v2/hook/… is plain http"},
  };
  secrets = {"KEY123456", "SECabcdef"};
  for (const auto& [text, problem] : refused) {
    SCOPED_TRACE(text);
    WriteFile(config, text);
    const CommandRun run = Command({"--config", config, "--dry-run"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("tovrenic-briefing: " + problem), std::string::npos) << run.err;
  }
  EXPECT_EQ(fetches, 0);

  WriteFile(config, "post = http://hook.example/x?key=KEY123456\n");
  ::chmod(config.c_str(), 0600);
  const CommandRun warned = Command({"--config", config, "--dry-run"});
  EXPECT_EQ(warned.status, 0) << warned.err;
  EXPECT_TRUE(warned.err.starts_with(
      "tovrenic-briefing: warning: the URL http://hook.example/x?key=… is plain http: the "
      "briefing and the URL cross the network unencrypted\n"))
      << warned.err;

  // Loopback over plain HTTP, signed: posted.
  testnet::HttpTestServer local(false);
  local.server().Post("/robot", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"errcode":0})", "application/json");
  });
  local.Start();
  WriteFile(config, "post = " + local.Url("/robot?access_token=KEY123456") +
                        "\npost-format = dingtalk\nsecret = SECabcdef\n");
  const CommandRun posted = Command({"--config", config});
  EXPECT_EQ(posted.status, 0) << posted.err;
  EXPECT_EQ(posted.err.find("warning"), std::string::npos) << posted.err;
  EXPECT_EQ(local.requests().size(), 1u);
}

// What a reply says reaches standard error and the alert as data: escape codes and line breaks
// escaped, a huge code cut, so that one failed group is one line and one alert message.
TEST_F(BriefingPost, ReplyTextIsShownAsDataAndBounded) {
  testnet::RawServer raw([](testnet::RawServer::Connection& connection) {
    connection.ReadRequest();
    const std::string body = R"({"errcode":")" + std::string(60000, '7') +
                             R"(","errmsg":"bad\u001b]0;owned\u0007\ntovrenic-briefing: posted"})";
    connection.Send("HTTP/1.1 200 OK\x1b[2J\r\nContent-Type: application/json\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n\r\n" + body);
  });
  HostileRobots robots(authority);
  robots.On("alert", Replying(R"({"errcode":0})"));
  robots.Start();
  const std::string config = dir.File("data.conf");
  WriteFile(config, "[post raw]\nurl = " + raw.Url("/raw?key=KEY123456") +
                        "\nformat = wecom\n[alert]\nurl = " + robots.Url("alert", kKey) +
                        "\nformat = wecom\n");
  secrets = {kKey};
  const CommandRun run = Command({"--config", config});
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.err.find('\x07'), std::string::npos);
  EXPECT_EQ(run.err.find("\ntovrenic-briefing: posted"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(R"(bad\x1b]0;owned\x07\ntovrenic-briefing: posted)"), std::string::npos)
      << run.err;
  for (std::size_t start = 0; start < run.err.size();) {
    const std::size_t end = std::min(run.err.find('\n', start), run.err.size());
    EXPECT_LE(end - start, 2000u);
    start = end + 1;
  }
  const auto alert = robots.To("alert");
  ASSERT_EQ(alert.size(), 1u);  // one message: the failure fits
  const std::string told = WeComText(alert[0]);
  EXPECT_EQ(told.find('\x1b'), std::string::npos);
  EXPECT_NE(told.find("errcode \"7777"), std::string::npos) << told;
  EXPECT_LT(told.size(), 2048u);
}

// The briefing, the pictures and the files the run reads are held against each other before
// anything is fetched: one file written twice, or an input overwritten, is a usage error naming
// both, and every file stays as it was.
TEST_F(BriefingPost, NoOutputOverwritesAnInputOrAnotherOutput) {
  draw = [](const Briefing&, std::string&) -> std::optional<std::string> { return "PNG"; };
  const std::string config = dir.File("briefing.conf");
  const std::string url = "url = https://127.0.0.1:1/x?key=KEY123456\n";
  WriteFile(dir.File("message.txt"), "早安");
  ::symlink(config.c_str(), dir.File("link.png").c_str());
  struct Case {
    std::string text;
    std::vector<std::string> arguments;
    std::string problem;
  };
  const Case cases[] = {
      {"[post a]\n" + url + "image = briefing.conf\n",
       {},
       "[post a] image " + config + " is the configuration file " + config +
           ": writing it would destroy it"},
      {"[post a]\n" + url + "image = link.png\n",
       {},
       "[post a] image " + dir.File("link.png") + " is the configuration file " + config},
      {"[post a]\n" + url + "image = p.png\n[post b]\n" + url + "image = ./p.png\n",
       {},
       "[post a] image " + dir.File("p.png") + " is [post b] image " + dir.File("./p.png") +
           ": each would overwrite the other"},
      {"message-file = message.txt\n",
       {"--output", dir.File("message.txt")},
       "the output " + dir.File("message.txt") + " is the message file"},
      {"town = 北京\n",
       {"--output", dir.File("out.txt"), "--image", dir.File("out.txt")},
       "the image " + dir.File("out.txt") + " is the output " + dir.File("out.txt")},
      {"town = 北京\n",
       {"--output", config},
       "the output " + config + " is the configuration file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile(config, c.text);
    std::vector<std::string> arguments = {"--config", config};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CommandRun run = Command(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.problem), std::string::npos) << run.err;
    std::ifstream file(config, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), c.text);
  }
  EXPECT_EQ(fetches, 0);
}

// The configuration file is UTF-8 whatever the locale: an inline secret signs as the same secret
// from a file does, and the town is the town, in a GB18030 locale too.
TEST_F(BriefingPost, AnInlineSecretSignsTheSameInAGb18030Locale) {
  const std::string secret = "SEC密钥-çé";
  SignedRobot robot(authority, secret, false);
  locale = LocaleEncoding("GB18030");
  std::vector<std::string> fetched;
  fetch = [&fetched](WebRequestCall& call, const RequestControl& control) {
    fetched.emplace_back(call.url.view());
    return AnswerEveryFetch(call, control);
  };
  const std::string config = dir.File("gb.conf");
  WriteFile(config, "town = 北京\nmessage = 早安\npost = " + robot.Url() +
                        "\npost-format = dingtalk\nsecret = " + secret + "\n");
  secrets = {secret};
  const CommandRun run = Command({"--config", config});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(robot.signatures().size(), 1u);
  EXPECT_EQ(fetched.front(), "https://www.tianqi.com/beijing");
  // The briefing on standard output is GBK whatever the locale; 早安 ends it.
  EXPECT_TRUE(run.out.ends_with("\xD4\xE7\xB0\xB2")) << run.out;
}

// "Too many requests" with a wait longer than --max-time leaves ends the post at once, saying how
// long the platform asked for; without --max-time a post waits at most ten times.
TEST_F(BriefingPost, TooManyRequestsBeyondTheTimeLeftEndThePostAtOnce) {
  CertifiedServer server(authority.Issue("IP:127.0.0.1"));
  std::string retryAfter = "86400";
  server.server().Post("/hook", [&](const httplib::Request&, httplib::Response& response) {
    response.status = 429;
    if (!retryAfter.empty()) response.set_header("Retry-After", retryAfter);
  });
  server.Start();
  const CommandRun day =
      Command({"--max-time", "60", "--post", server.Url("/hook?key=KEY1234567")});
  EXPECT_EQ(day.status, 5);
  EXPECT_TRUE(day.waits.empty());
  EXPECT_NE(day.err.find(": 429 Too Many Requests (too many requests); the platform asked to "
                         "wait 86400 s, more than --max-time leaves (5"),
            std::string::npos)
      << day.err;
  EXPECT_EQ(server.requests().size(), 1u);

  const CommandRun unbounded = Command({"--max-time", "0", "--post", server.Url("/hook?key=K")});
  EXPECT_EQ(unbounded.status, 5);
  EXPECT_NE(unbounded.err.find("the platform asked to wait 86400 s, longer than a post waits "
                               "(600 s)"),
            std::string::npos)
      << unbounded.err;

  retryAfter.clear();
  const CommandRun storm = Command({"--max-time", "0", "--post", server.Url("/hook?key=K")});
  EXPECT_EQ(storm.status, 5);
  EXPECT_EQ(storm.waits.size(), 10u);
  EXPECT_NE(storm.err.find("(too many requests); still so after 10 waits"), std::string::npos)
      << storm.err;
  EXPECT_EQ(server.requests().size(), 1u + 1u + 11u);
}

}  // namespace
}  // namespace tovrenic::posttest
