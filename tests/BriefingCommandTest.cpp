// tovrenic-briefing below its main(): the command line, the message as the window would hold
// it, the locale's encoding, the fourteen fetches with their records, the exit status and the
// diagnostics lines. The requests are fakes; the end-to-end test runs the real command.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/BriefingCommand.h"
#include "cli/CommandLine.h"
#include "cli/ConfigFile.h"
#include "cli/LocaleText.h"
#include "cli/Platforms.h"
#include "scrapers/Queries.h"
#include "tests/TextPrinters.h"
#include "text/GbkText.h"
#include "text/TextConversion.h"
#include "web/RequestFailure.h"

namespace tovrenic {
namespace {

// ---- The command line -------------------------------------------------------------------

TEST(BriefingCommandLine, DefaultsAndEveryOptionInBothSpellings) {
  const CommandLine none = ParseCommandLine({});
  ASSERT_EQ(none.action, CommandLine::Action::Run);
  EXPECT_FALSE(none.options.town);
  EXPECT_EQ(none.options.sectionPath, "/guonei");
  EXPECT_FALSE(none.options.message);
  EXPECT_FALSE(none.options.messageFile);
  EXPECT_FALSE(none.options.outputFile);
  EXPECT_EQ(none.options.encoding, OutputEncoding::Gbk);
  EXPECT_FALSE(none.options.progress);

  const std::vector<std::vector<std::string>> spellings = {
      {"--town", "北京", "--news", "finance", "--message", "-- hi --", "--output", "b.txt",
       "--encoding", "UTF-8", "--progress"},
      {"--progress", "--encoding=utf8", "--output=b.txt", "--message=-- hi --", "--news=finance",
       "--town=北京"},
  };
  for (const auto& arguments : spellings) {
    SCOPED_TRACE(arguments.front());
    const CommandLine line = ParseCommandLine(arguments);
    ASSERT_EQ(line.action, CommandLine::Action::Run) << line.problem;
    EXPECT_EQ(line.options.town, "北京");
    EXPECT_EQ(line.options.sectionPath, "/finance");
    EXPECT_EQ(line.options.message, "-- hi --");  // a value may start with dashes
    EXPECT_EQ(line.options.outputFile, "b.txt");
    EXPECT_EQ(line.options.encoding, OutputEncoding::Utf8);
    EXPECT_TRUE(line.options.progress);
  }

  EXPECT_EQ(ParseCommandLine({"--news", "guoji"}).options.sectionPath, "/guoji");
  EXPECT_EQ(ParseCommandLine({"--message-file", "-"}).options.messageFile, "-");
  // An empty message is a message: the window's 预览 then shows the header alone.
  EXPECT_EQ(ParseCommandLine({"--message="}).options.message, "");
}

TEST(BriefingCommandLine, HelpUnlessAProblemComesFirst) {
  EXPECT_EQ(ParseCommandLine({"--help"}).action, CommandLine::Action::Help);
  EXPECT_EQ(ParseCommandLine({"--town", "北京", "-h"}).action, CommandLine::Action::Help);
  EXPECT_EQ(ParseCommandLine({"--news", "sport", "--help"}).action, CommandLine::Action::BadUsage);
  EXPECT_NE(HelpText().find("tovrenic-briefing --schedule 06:30"), std::string::npos);
  EXPECT_EQ(HelpText().rfind("Usage: tovrenic-briefing [OPTION]...\n", 0), 0u);
}

TEST(BriefingCommandLine, ProblemsAreNamed) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--bogus=1"}, "unknown option --bogus"},
      {{"-t", "x"}, "unknown option -t"},
      {{"北京"}, "unexpected argument \"北京\""},
      {{"-"}, "unexpected argument \"-\""},
      // A webhook URL without its option keeps its secret off the screen.
      {{"--dry-run", "https://hook.example/send?key=SECRET"},
       "unexpected argument \"https://hook.example/send?key=…\""},
      {{"--town"}, "--town needs a value"},
      {{"--town", "a", "--output"}, "--output needs a value"},
      {{"--news", "sport"}, "--news must be guonei, guoji or finance"},
      {{"--news", "/guonei"}, "--news must be guonei, guoji or finance"},
      {{"--encoding", "gb2312"}, "--encoding must be gbk or utf-8"},
      {{"--progress=yes"}, "--progress takes no value"},
      {{"--town", "a", "--town=b"}, "--town is given twice"},
      {{"--news", "guoji", "--news", "guoji"}, "--news is given twice"},
      {{"--message", "a", "--message-file", "f"},
       "--message and --message-file exclude each other"},
      {{"--post", "ftp://example.org/hook"},
       "--post must be an http or https URL in ASCII, without blanks"},
      {{"--post", "https://"}, "--post must be an http or https URL in ASCII, without blanks"},
      {{"--post", "https://a@b@evil.example/x"},
       "--post must be an http or https URL in ASCII, without blanks"},
      {{"--post-format", "xml"}, "--post-format must be one of " + FormatNames()},
      {{"--post-format=template:"}, "--post-format must be one of " + FormatNames()},
      // A URL where a format belongs is not repeated.
      {{"--post-format", "https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=SECRET"},
       "--post-format must be one of " + FormatNames()},
      {{"--mention", "everyone"}, "--mention must be all, or mobile numbers separated by commas"},
      {{"--mention", "138-0000"}, "--mention must be all, or mobile numbers separated by commas"},
      {{"--max-time", "-1"}, "--max-time must be a whole number of seconds"},
      {{"--max-time", "1.5"}, "--max-time must be a whole number of seconds"},
      {{"--max-time", "99999999999"}, "--max-time must be a whole number of seconds"},
      {{"\x1b]0;title\x07"}, "unexpected argument \"\\x1b]0;title\\x07\""},
      {{"--dry-run=yes"}, "--dry-run takes no value"},
  };
  for (const auto& [arguments, problem] : cases) {
    SCOPED_TRACE(arguments.front());
    const CommandLine line = ParseCommandLine(arguments);
    EXPECT_EQ(line.action, CommandLine::Action::BadUsage);
    EXPECT_EQ(line.problem, problem);
  }
}

TEST(BriefingCommandLine, PostOptionsAndTheSecretNeverInAProblem) {
  const CommandLine line =
      ParseCommandLine({"--post", "https://qyapi.example/send?key=s3cr3t", "--post-format",
                        "msg_type", "--max-time=0", "--dry-run", "--config", "b.conf"});
  ASSERT_EQ(line.action, CommandLine::Action::Run) << line.problem;
  EXPECT_EQ(line.options.postUrl, "https://qyapi.example/send?key=s3cr3t");
  EXPECT_EQ(line.options.postFormat, "msg_type");
  EXPECT_EQ(line.options.maxTimeSeconds, 0);
  EXPECT_TRUE(line.options.dryRun);
  EXPECT_EQ(line.configFile, "b.conf");

  const BriefingOptions defaults = ParseCommandLine({}).options;
  EXPECT_EQ(defaults.postFormat, "auto");  // the URL's platform's, else msgtype
  EXPECT_EQ(defaults.maxTimeSeconds, 300);
  EXPECT_FALSE(defaults.postUrl);
  const BriefingOptions withTemplate = ParseCommandLine({"--post-format=template:t.json"}).options;
  EXPECT_EQ(withTemplate.postFormat, "template:t.json");
  EXPECT_EQ(withTemplate.postTemplateFile, "t.json");

  EXPECT_EQ(ParseCommandLine({"--version"}).action, CommandLine::Action::Version);
  const CommandLine bad = ParseCommandLine({"--post", "https://h/send?key=s3cr3t word"});
  EXPECT_EQ(bad.action, CommandLine::Action::BadUsage);
  EXPECT_EQ(bad.problem.find("s3cr3t"), std::string::npos);
}

TEST(BriefingCommandLine, HelpAndUsageNameEveryOptionOfTheTable) {
  for (const OptionSpec& option : Options()) {
    SCOPED_TRACE(option.name);
    const std::string spelling =
        option.onCommandLine ? "--" + std::string(option.name) : std::string(option.name) + " = ";
    EXPECT_NE(HelpText().find(spelling), std::string::npos);
    if (option.inConfig && option.onCommandLine) {
      EXPECT_NE(UsageText().find("--" + std::string(option.name)), std::string::npos);
    }
  }
  EXPECT_NE(UsageText().find("[--message TEXT | --message-file FILE]"), std::string::npos);
  EXPECT_EQ(VersionText().rfind("tovrenic-briefing (Tovrenic) ", 0), 0u);
}

// ---- The configuration file -------------------------------------------------------------

struct Configured {
  CommandLine line;
  std::optional<std::string> problem;
  ConfigFile file;
};

Configured Configure(const std::vector<std::string>& arguments, std::string_view text,
                     const LocaleEncoding& locale = LocaleEncoding("UTF-8")) {
  Configured result{ParseCommandLine(arguments), std::nullopt,
                    ParseConfigFile(text, "/home/u/.config/tovrenic/briefing.conf", locale)};
  if (!result.file.problem.empty()) {
    result.problem = result.file.problem;
  } else {
    result.problem = ApplyConfiguration(result.line, "/home/u/.config/tovrenic/briefing.conf",
                                        result.file.settings);
  }
  return result;
}

TEST(BriefingConfig, KeysAreTheLongOptionsAndTheCommandLineWins) {
  const std::string_view text =
      "\xEF\xBB\xBF# morning briefing\r\n"
      "town = 北京\r\n"
      "  news=guoji  \n"
      "\n"
      "message-file = message.txt\n"
      "output = /srv/briefing.txt\n"
      "post = https://qyapi.example/send?key=s3cr3t\n"
      "post-format = template:post.json\n"
      "progress = yes\n"
      "max-time = 60\n";
  const Configured plain = Configure({}, text);
  ASSERT_FALSE(plain.problem) << *plain.problem;
  const BriefingOptions& options = plain.line.options;
  EXPECT_EQ(options.town, "北京");
  EXPECT_EQ(options.sectionPath, "/guoji");
  EXPECT_EQ(options.messageFile, "/home/u/.config/tovrenic/message.txt");  // beside the file
  EXPECT_EQ(options.outputFile, "/srv/briefing.txt");
  EXPECT_EQ(options.postUrl, "https://qyapi.example/send?key=s3cr3t");
  EXPECT_EQ(options.postTemplateFile, "/home/u/.config/tovrenic/post.json");
  EXPECT_TRUE(options.progress);
  EXPECT_EQ(options.maxTimeSeconds, 60);
  EXPECT_TRUE(plain.file.holdsPost);

  // The command line overrides, and a message replaces the file's message file.
  const Configured over = Configure(
      {"--town", "上海", "--message", "hi", "--post-format", "msgtype", "--max-time", "5"}, text);
  ASSERT_FALSE(over.problem) << *over.problem;
  EXPECT_EQ(over.line.options.town, "上海");
  EXPECT_EQ(over.line.options.message, "hi");
  EXPECT_FALSE(over.line.options.messageFile);
  EXPECT_EQ(over.line.options.postFormat, "msgtype");
  EXPECT_EQ(over.line.options.maxTimeSeconds, 5);
  EXPECT_EQ(over.line.options.sectionPath, "/guoji");  // what the command line leaves alone

  const Configured quiet = Configure({}, "progress = false\ndry-run = true\n");
  ASSERT_FALSE(quiet.problem);
  EXPECT_FALSE(quiet.line.options.progress);
  EXPECT_TRUE(quiet.line.options.dryRun);
  EXPECT_FALSE(quiet.file.holdsPost);
}

TEST(BriefingConfig, ProblemsNameTheFileAndLine) {
  const std::string file = "/home/u/.config/tovrenic/briefing.conf";
  const std::pair<std::string_view, std::string> cases[] = {
      {"town = a\ntwon = b\n", file + ":2: unknown key \"twon\""},
      {"# c\nconfig = other.conf\n", file + ":2: unknown key \"config\""},
      {"help = true\n", file + ":1: unknown key \"help\""},
      {"news = sport\n", file + ":1: news must be guonei, guoji or finance"},
      {"\n\nprogress = maybe\n", file + ":3: progress must be true or false"},
      {"town 北京\n", file + ":1: expected \"key = value\""},
      {"town = a\ntown = b\n", file + ":2: town is given twice (first on line 1)"},
      {"message = a\nmessage-file = b\n",
       file + ":2: message-file and message (line 1) exclude each other"},
      {"secret-file = s\n\nsecret = x\n",
       file + ":3: secret and secret-file (line 1) exclude each other"},
      {"town = \xB1\xB1\n", file + ":1: town is not UTF-8"},
      {"message-file = \xB1\xB1\n",
       file + ":1: message-file is not UTF-8, or holds characters that UTF-8 lacks"},
      // A careless line never has its value repeated: the line number and what was expected.
      {"post: https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=SECRET\n",
       file + ":1: expected \"key = value\""},
      {"post https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=SECRET\n",
       file + ":1: expected \"key = value\""},
      {"post-format = https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=SECRET\n",
       file + ":1: post-format must be one of " + FormatNames()},
      {"news = https://api.telegram.org/bot123:SECRET/sendMessage\n",
       file + ":1: news must be guonei, guoji or finance"},
      {"post = https://h/send?key=s3cr3t word\n",
       file + ":1: post must be an http or https URL in ASCII, without blanks"},
  };
  for (const auto& [text, problem] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Configure({}, text).problem, problem);
  }
  // The file is UTF-8 whatever the locale: a town, a message and a secret stay UTF-8; a path is
  // turned into the locale's encoding, and one the encoding cannot hold is refused.
  for (const char* charset : {"ISO-8859-1", "GB18030"}) {
    SCOPED_TRACE(charset);
    const Configured utf8 = Configure(
        {}, "town = 北京\nmessage = 早安☀️\nsecret = 密钥-ß\n", LocaleEncoding(charset));
    ASSERT_FALSE(utf8.problem) << *utf8.problem;
    EXPECT_EQ(utf8.line.options.town, "北京");
    EXPECT_EQ(utf8.line.options.message, "早安☀️");
    EXPECT_EQ(utf8.line.options.postSecret, "密钥-ß");
  }
  EXPECT_EQ(Configure({}, "message-file = 北京.txt\n", LocaleEncoding("ISO-8859-1")).problem,
            file + ":1: message-file is not UTF-8, or holds characters that ISO-8859-1 lacks");
  EXPECT_EQ(Configure({}, "message-file = 北京.txt\n", LocaleEncoding("GB18030"))
                .line.options.messageFile,
            "/home/u/.config/tovrenic/\xB1\xB1\xBE\xA9.txt");
}

// ---- The message and the locale's encoding ----------------------------------------------

TEST(BriefingMessage, EveryLineBreakBecomesCrLfAsInTheWindowsInputBox) {
  const std::pair<Text, Text> cases[] = {
      {Text(""), Text("")},
      {Text("a\nb"), Text("a\r\nb")},
      {Text("a\r\nb"), Text("a\r\nb")},
      {Text("a\rb"), Text("a\r\nb")},
      {Text("a\n\r\n\r\rb"), Text("a\r\n\r\n\r\n\r\nb")},
      {Text("a\n"), Text("a\r\n")},  // a final line break stays
      {Text("\r"), Text("\r\n")},
      {Gbk(u"早\n安"), Gbk(u"早\r\n安")},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in.str());
    EXPECT_EQ(WithCrLfLineEnds(in), out);
  }
}

TEST(BriefingLocale, ArgumentsInTheLocalesEncodingBecomeGbk) {
  const LocaleEncoding utf8("UTF-8");
  EXPECT_EQ(utf8.ToText("北京 ok"), Gbk(u"北京 ok"));
  EXPECT_EQ(utf8.ToText("晴\xF0\x9F\x98\x80"), Gbk(u"晴?"));  // GBK has no emoji
  EXPECT_EQ(utf8.ToText("\xB1\xB1\xBE\xA9"), std::nullopt);   // GBK bytes are no UTF-8
  EXPECT_EQ(utf8.ToText(std::string_view("a\0b", 3)), std::nullopt);
  EXPECT_EQ(utf8.ToText(""), Text());

  // The C locale's ASCII, and a charset ICU does not know, read as UTF-8.
  for (const char* charset : {"ANSI_X3.4-1968", "no-such-charset"}) {
    EXPECT_EQ(LocaleEncoding(charset).charset(), "UTF-8");
  }

  const LocaleEncoding gb18030("GB18030");
  EXPECT_EQ(gb18030.ToText("\xB1\xB1\xBE\xA9"), Gbk(u"北京"));
  EXPECT_EQ(gb18030.FromText(Gbk(u"北京")), "\xB1\xB1\xBE\xA9");
  EXPECT_EQ(gb18030.FromUtf8("北京"), "\xB1\xB1\xBE\xA9");
  EXPECT_EQ(utf8.FromText(Gbk(u"711 发送请求失败!")), "711 发送请求失败!");
  EXPECT_EQ(TextToUtf8(Gbk(u"早报\r\n━")), "早报\r\n━");

  // Texts longer than a conversion buffer, their characters across the buffers' ends.
  std::string long8;
  std::u16string long16;
  for (int i = 0; i < 20000; ++i) {
    long8 += i % 3 == 0 ? "a" : "北京";
    long16 += i % 3 == 0 ? u"a" : u"北京";
  }
  EXPECT_EQ(utf8.ToText(long8), Utf16StringToText(long16));
  EXPECT_EQ(TextToUtf8(Utf16StringToText(long16)), long8);
  EXPECT_EQ(gb18030.FromUtf8(long8), Utf16StringToText(long16).str());  // GB18030 keeps GBK's bytes
}

TEST(BriefingRequestFromOptions, TownAndMessageConvertedTheFileReadAsItIs) {
  const LocaleEncoding utf8("UTF-8");
  std::map<std::string, FileRead> files = {
      {"crlf.txt", {"Good morning\r\nStay warm\r\n", false, false, {}}},
      {"gbk.txt", {"\xD4\xE7", false, false, {}}},
      {"locked.txt", {std::nullopt, false, false, "Permission denied"}},
      {"huge.txt", {std::nullopt, true, false, {}}},
  };
  const auto read = [&](const std::string& path) { return files.at(path); };
  const auto prepare = [&](const std::vector<std::string>& arguments) {
    return PrepareRequest(ParseCommandLine(arguments).options, utf8, read);
  };

  PreparedRequest defaults = prepare({});
  ASSERT_TRUE(defaults.request);
  EXPECT_EQ(defaults.request->town, Gbk(u"石家庄"));
  EXPECT_EQ(defaults.request->sectionPath, Text("/guonei"));
  EXPECT_FALSE(defaults.request->message);

  PreparedRequest given = prepare({"--town", "北京", "--news", "guoji", "--message", "早\n安"});
  ASSERT_TRUE(given.request);
  EXPECT_EQ(given.request->town, Gbk(u"北京"));
  EXPECT_EQ(given.request->sectionPath, Text("/guoji"));
  EXPECT_EQ(given.request->message, Gbk(u"早\r\n安"));

  PreparedRequest file = prepare({"--message-file", "crlf.txt"});
  ASSERT_TRUE(file.request);
  EXPECT_EQ(file.request->message, Text("Good morning\r\nStay warm\r\n"));

  const std::pair<std::vector<std::string>, std::string> problems[] = {
      {{"--town", "\xB1\xB1"}, "the town is not valid UTF-8 text"},
      {{"--message-file", "gbk.txt"}, "the message is not valid UTF-8 text"},
      {{"--message-file", "locked.txt"},
       "cannot read the message file locked.txt: Permission denied"},
      {{"--message-file", "huge.txt"}, "the message file huge.txt holds more than 1 MiB"},
  };
  for (const auto& [arguments, problem] : problems) {
    SCOPED_TRACE(problem);
    PreparedRequest failed = prepare(arguments);
    EXPECT_FALSE(failed.request);
    EXPECT_EQ(failed.problem, problem);
  }

  const FileRead missing = ReadMessageFile("/nonexistent/message.txt");
  EXPECT_FALSE(missing.bytes);
  EXPECT_TRUE(missing.missing);
  EXPECT_EQ(missing.reason, "No such file or directory");

  // A message is small: an endless file is read only past the limit, then refused.
  const FileRead endless = ReadMessageFile("/dev/zero");
  EXPECT_FALSE(endless.bytes);
  EXPECT_TRUE(endless.tooLarge);
}

// ---- The fourteen fetches ---------------------------------------------------------------

const Text kWeatherPage =
    Gbk(u"<meta content=\"天气网（www.tianqi.com）北京天气预报\">"
        u"<dd class=\"week\">2026年12月11日　星期五</dd>"
        u"<p class=\"now\"><b>-2</b><i>℃</i></p><span><b>晴</b>-9 ~ 3℃</span>");

Text NewsPage() {
  Text page;
  for (int n = 1; n <= 9; ++n) {
    page += Text("<li><a href=\"/n?a=1&amp;a=2&pn=" + std::to_string(n) + "\" target=\"_blank\">H" +
                 std::to_string(n) + "</a></li>");
  }
  return page;
}

const Text kWeatherBlock =
    Gbk(u"北京早报\r\n2026年12月11日　星期五\r\n平均气温：-2℃ 晴\r\n最低最高：-9 ~ 3℃\r\n"
        u"━━━━━━━━━━━━━━\r\n");
const Text kNewsBlock("1.H1\r\n2.H2\r\n3.H3\r\n4.H4\r\n5.H5\r\n6.H6\r\n7.H7\r\n8.H8\r\n9.H9\r\n");

// Answers the URLs it has pages for; fetches listed as failing, or of unknown URLs, fail as a
// refused connection does. Counts the fetches.
struct FakeSite {
  std::map<std::string, Text> pages;
  std::vector<int> failing;  // fetch numbers, from 1
  std::vector<std::string> urls;

  RequestRoutine routine() {
    return [this](WebRequestCall& call, const RequestControl&) {
      urls.push_back(call.url.str());
      const int number = static_cast<int>(urls.size());
      const auto page = pages.find(call.url.str());
      if (page == pages.end() ||
          std::find(failing.begin(), failing.end(), number) != failing.end()) {
        call.failure = RequestFailure::kSend;
        call.statusText = FailureText(RequestFailure::kSend);
        return Text();
      }
      call.responseHeaders = Text("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n");
      call.statusCode = 200;
      call.statusText = Text("200 OK");
      call.responseBytes = Bytes(page->second.str());
      return page->second;
    };
  }
  Fetching fetching() {
    Fetching fetching;
    fetching.request = routine();
    return fetching;
  }
};

FakeSite BeijingSite() {
  return {{{"https://www.tianqi.com/beijing", kWeatherPage},
           {"https://news.baidu.com/guonei", NewsPage()}},
          {},
          {}};
}

BriefingRequest Beijing(std::optional<Text> message = std::nullopt) {
  return {Gbk(u"北京"), Text(kDomesticNews), std::move(message)};
}

TEST(BriefingRun, TheWindowsReportFromFourteenFetchesWithStatus0) {
  FakeSite site = BeijingSite();
  std::vector<std::string> events;
  Fetching fetching = site.fetching();
  fetching.events.started = [&](int number, const Text& url) {
    events.push_back("start " + std::to_string(number) + " " + url.str());
  };
  fetching.events.finished = [&](const FetchRecord& fetch) {
    events.push_back("done " + std::to_string(fetch.number) + " " +
                     std::to_string(fetch.fields.size()));
  };
  const BriefingRun run = RunBriefing(Beijing(Text("Good morning\r\nStay warm")), fetching);

  EXPECT_EQ(JoinReport(run.briefing),
            JoinReport(
                {kWeatherBlock, kNewsBlock, DailyMessageBlock(Text("Good morning\r\nStay warm"))}));
  EXPECT_EQ(FetchesExitStatus(run), kAllFieldsFound);
  ASSERT_EQ(run.fetches.size(), 14u);
  EXPECT_EQ(run.fetches[13].url, Text("https://news.baidu.com/guonei"));
  EXPECT_EQ(run.fetches[13].bytes, NewsPage().size());
  EXPECT_EQ(run.fetches[13].statusCode, 200);

  // Each fetch is finished before the next starts, with all its fields: fetch 5 with the range.
  std::vector<std::string> expected;
  for (int n = 1; n <= 14; ++n) {
    expected.push_back(
        "start " + std::to_string(n) +
        (n <= 5 ? " https://www.tianqi.com/beijing" : " https://news.baidu.com/guonei"));
    expected.push_back("done " + std::to_string(n) + (n == 5 ? " 2" : " 1"));
  }
  EXPECT_EQ(events, expected);
}

TEST(BriefingRun, TheMessageBlockOnlyWithAMessageTheHeaderAloneForAnEmptyOne) {
  FakeSite site = BeijingSite();
  EXPECT_EQ(JoinReport(RunBriefing(Beijing(), site.fetching()).briefing),
            kWeatherBlock + kNewsBlock);
  EXPECT_EQ(JoinReport(RunBriefing(Beijing(Text()), site.fetching()).briefing),
            kWeatherBlock + kNewsBlock + kDailyMessageHeader);
}

TEST(BriefingRun, ExitStatusSaysWhetherFieldsAreEmptyOrEveryFetchFailed) {
  struct Case {
    const char* what;
    std::function<void(FakeSite&)> change;
    int status;
  };
  const Case cases[] = {
      {"all found", [](FakeSite&) {}, kAllFieldsFound},
      {"a page lacks a marker",
       [](FakeSite& s) { s.pages["https://news.baidu.com/guonei"] = Text("&amp;a=2&pn=1"); },
       kFieldsEmpty},
      {"one fetch failed", [](FakeSite& s) { s.failing = {7}; }, kFieldsEmpty},
      {"all but one failed",
       [](FakeSite& s) { s.failing = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}; }, kFieldsEmpty},
      {"every fetch failed", [](FakeSite& s) { s.pages.clear(); }, kEveryFetchFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSite site = BeijingSite();
    c.change(site);
    EXPECT_EQ(FetchesExitStatus(RunBriefing(Beijing(), site.fetching())), c.status);
  }

  // Every fetch failed: the window's skeletons, and each record says so.
  FakeSite down;
  const BriefingRun run = RunBriefing(Beijing(), down.fetching());
  EXPECT_TRUE(EveryFetchFailed(run));
  EXPECT_EQ(JoinReport(run.briefing),
            Gbk(u"早报\r\n\r\n平均气温：℃ \r\n最低最高：℃\r\n━━━━━━━━━━━━━━\r\n") +
                Text("1.\r\n2.\r\n3.\r\n4.\r\n5.\r\n6.\r\n7.\r\n8.\r\n9.\r\n"));
  for (const FetchRecord& fetch : run.fetches) {
    EXPECT_TRUE(fetch.failed);
    EXPECT_EQ(fetch.failure, RequestFailure::kSend);
    EXPECT_EQ(fetch.statusText, Gbk(u"711 发送请求失败!"));
  }
}

TEST(BriefingRun, WhenTheTimeRunsOutTheFetchUnderWayIsGivenUpAndWhatCameIsWritten) {
  FakeSite site = BeijingSite();
  const RequestRoutine answer = site.routine();
  int calls = 0;
  Fetching fetching;
  fetching.request = [&](WebRequestCall& call, const RequestControl& control) {
    if (++calls < 3) return answer(call, control);
    // A server that drips: only the deadline ends this fetch (a minute as a hang guard).
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!control.StopRequested() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    call.givenUp = control.StopRequested();
    call.failure = RequestFailure::kRead;
    call.statusText = Gbk(u"713 读取数据失败!");
    return Text();
  };
  CancelToken deadline(CancelToken::Clock::now() + std::chrono::milliseconds(1500));
  fetching.control.cancel = &deadline;
  const BriefingRun run = RunBriefing(Beijing(), fetching);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(FetchesExitStatus(run), kTimeRanOut);
  EXPECT_EQ(JoinReport(run.briefing),
            Gbk(u"北京早报\r\n2026年12月11日　星期五\r\n平均气温：℃ \r\n最低最高：℃\r\n"
                u"━━━━━━━━━━━━━━\r\n1.\r\n2.\r\n3.\r\n4.\r\n5.\r\n6.\r\n7.\r\n8.\r\n9.\r\n"));
  ASSERT_EQ(run.fetches.size(), 14u);
  EXPECT_FALSE(run.fetches[1].failed);
  EXPECT_TRUE(run.fetches[2].givenUp);
  for (std::size_t i = 3; i < 14; ++i) EXPECT_TRUE(run.fetches[i].notMade) << i;
  EXPECT_EQ(DiagnosticLine(run.fetches[2]),
            Text("fetch 3/14 https://www.tianqi.com/beijing: given up, --max-time ran out, 0 "
                 "bytes; empty: now value (the page is empty)"));
  EXPECT_EQ(DiagnosticLine(run.fetches[13]),
            Text("fetch 14/14 https://news.baidu.com/guonei: not made, --max-time had run out, "
                 "0 bytes; empty: headline 9 (the page is empty)"));
}

// Past the deadline before the first fetch: none is made, and none counts as answered, so the
// bare skeleton is not posted.
TEST(BriefingRun, FetchesNotMadeCountAsFailed) {
  FakeSite site = BeijingSite();
  Fetching fetching = site.fetching();
  CancelToken past(CancelToken::Clock::now());
  fetching.control.cancel = &past;
  const BriefingRun run = RunBriefing(Beijing(), fetching);
  EXPECT_TRUE(site.urls.empty());
  ASSERT_EQ(run.fetches.size(), 14u);
  EXPECT_TRUE(EveryFetchFailed(run));
  EXPECT_EQ(FetchesExitStatus(run), kTimeRanOut);
}

TEST(BriefingRun, AFieldCutAtTheLimitIsNamedAndCountsAsAChangedPage) {
  FakeSite site = BeijingSite();
  const std::string huge(kFieldLimit + 10, 'x');
  site.pages["https://news.baidu.com/guonei"] =
      Text("&amp;a=2&pn=1\" target=\"_blank\">" + huge + "</a></li>") + NewsPage();
  const BriefingRun run = RunBriefing(Beijing(), site.fetching());
  EXPECT_EQ(FetchesExitStatus(run), kFieldsEmpty);
  const std::string line = DiagnosticLine(run.fetches[5]).str();
  EXPECT_NE(line.find("; found: headline 1; cut at 1 MiB: headline 1 (1048586 bytes between "
                      "`&amp;a=2&pn=1\" target=\"_blank\">` and `</a></li>`)"),
            std::string::npos)
      << line;
  EXPECT_NE(JoinReport(run.briefing).view().find("1." + std::string(kFieldLimit, 'x') + "\r\n2.H2"),
            std::string::npos);
}

TEST(BriefingDiagnostics, OneLineNamesStatusBytesAndTheMissingMarkers) {
  const auto field = [](std::string name, FieldOutcome outcome, bool sourceEmpty = false,
                        std::string source = "page") {
    FieldReport report;
    report.name = std::move(name);
    report.source = std::move(source);
    report.sourceEmpty = sourceEmpty;
    report.leftMarker = Text("<L>");
    report.rightMarker = Text("</R>");
    report.outcome = outcome;
    return report;
  };
  FetchRecord fetch;
  fetch.number = 5;
  fetch.url = Text("https://www.tianqi.com/beijing");
  fetch.statusText = Text("200 OK");
  fetch.bytes = 1;
  fetch.fields = {field("condition", FieldOutcome::Found)};
  EXPECT_EQ(DiagnosticLine(fetch),
            Text("fetch 5/14 https://www.tianqi.com/beijing: 200 OK, 1 byte; found: condition"));

  fetch.bytes = 380;
  // Empty fields first, then the found ones, each list in the order the fields were cut.
  fetch.fields = {field("week text", FieldOutcome::LeftMarkerMissing),
                  field("range span", FieldOutcome::RightMarkerMissing),
                  field("condition", FieldOutcome::Found),
                  field("now value", FieldOutcome::FoundEmpty),
                  field("range", FieldOutcome::LeftMarkerMissing, true, "range span")};
  EXPECT_EQ(DiagnosticLine(fetch),
            Text("fetch 5/14 https://www.tianqi.com/beijing: 200 OK, 380 bytes; empty: week text "
                 "(no `<L>`), range span (no `</R>` behind `<L>`), now value (nothing between "
                 "`<L>` and `</R>`), range (the range span is empty); found: condition"));

  fetch.statusText = Text();
  fetch.fields = {field("headline 1", FieldOutcome::LeftMarkerMissing, true)};
  EXPECT_EQ(DiagnosticLine(fetch),
            Text("fetch 5/14 https://www.tianqi.com/beijing: no status, 380 bytes; empty: "
                 "headline 1 (the page is empty)"));
}

}  // namespace
}  // namespace tovrenic
