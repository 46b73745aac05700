// Every morning, exactly once: the ledger of what went out (its file, read and written as a
// person can read it), a second run that posts to no group twice, a failed group retried alone,
// --force, two runs at once, a damaged ledger, --status, the heartbeat and the deadline. The
// command runs whole, in-process, against stand-in robots; the wall clock is the test's.

#include <ctime>
#include <filesystem>
#include <thread>

#include "cli/Ledger.h"
#include "cli/StateFolder.h"
#include "tests/BriefingPostFixture.h"

namespace tovrenic::posttest {
namespace {

// ---- The ledger as a file -------------------------------------------------------------------

TEST(BriefingLedger, AFileAPersonCanReadThatKeepsSixtyDays) {
  // A ledger built by hand: one run line and two group entries, one posted with an empty reason
  // and one failed whose group name holds a tab and whose reason holds a newline, so the text form
  // has to escape both.
  Ledger ledger;
  // The run's day, start time and exit status; it becomes the "run" line, written after the two
  // comment lines and before every entry.
  ledger.lastRun = LedgerRun{"2026-12-13", "06:30:01", 5};
  ledger.Record(
      {"2026-12-13", "06:30:05", true, UrlDigest("https://h/a?key=SECRET1"), "家长群", ""});
  // In the text, the tab and the newline come out as the two characters \t and \n, so each entry
  // stays on one tab-separated line and a reader can still split it.
  ledger.Record({"2026-12-13", "06:30:07", false, UrlDigest("https://h/b?key=SECRET2"), "同事\t群",
                 "200 OK, errcode 93000:\ninvalid"});
  // LedgerText names the configuration path in its first comment line, so the same ledger written
  // for another path gives other text.
  const std::string text = LedgerText(ledger, "/home/u/.config/tovrenic/briefing.conf");
  EXPECT_EQ(text,
            "# tovrenic-briefing: what went out for /home/u/.config/tovrenic/briefing.conf\n"
            "# day, time, posted or failed, the URL's digest, the group (and why)\n"
            "run\t2026-12-13\t06:30:01\t5\n"
            "2026-12-13\t06:30:05\tposted\t" +
                UrlDigest("https://h/a?key=SECRET1") +
                "\t家长群\n"
                "2026-12-13\t06:30:07\tfailed\t" +
                UrlDigest("https://h/b?key=SECRET2") +
                "\t同事\\t群\t200 OK, errcode 93000:\\ninvalid\n");
  // Only the URL's digest is written, so no piece of the key in the query reaches the file.
  EXPECT_EQ(text.find("SECRET"), std::string::npos);
  // The digest is 16 characters, and two URLs that differ only in their key give two digests,
  // which is what makes a robot whose key changed count as another group.
  EXPECT_EQ(UrlDigest("https://h/a?key=SECRET1").size(), 16u);
  EXPECT_NE(UrlDigest("https://h/a?key=SECRET1"), UrlDigest("https://h/a?key=SECRET2"));

  std::string problem;
  // On damaged text ParseLedger gives no ledger and says why in problem; here it must succeed.
  const std::optional<Ledger> read = ParseLedger(text, problem);
  ASSERT_TRUE(read) << problem;
  // Writing the parsed ledger gives back the same text, comment lines included, so the escapes are
  // undone on reading exactly as they were made on writing.
  EXPECT_EQ(LedgerText(*read, "/home/u/.config/tovrenic/briefing.conf"), text);
  // Find matches on day, group name and URL digest together; the two lookups after this one change
  // only the day, or only the key.
  ASSERT_NE(read->Find("2026-12-13", "家长群", UrlDigest("https://h/a?key=SECRET1")), nullptr);
  EXPECT_EQ(read->Find("2026-12-14", "家长群", UrlDigest("https://h/a?key=SECRET1")), nullptr);
  // A group whose robot changed is another group.
  EXPECT_EQ(read->Find("2026-12-13", "家长群", UrlDigest("https://h/a?key=OTHER")), nullptr);

  // A run line without its exit status, a line of no known form, a time without seconds, and a
  // state word that is neither posted nor failed.
  for (const std::string& damaged : {std::string("run\t2026-12-13\n"), std::string("garbage\n"),
                                     std::string("2026-12-13\t06:30\tposted\tab\tg\n"),
                                     std::string("2026-12-13\t06:30:05\tsent\tab\tg\n")}) {
    SCOPED_TRACE(damaged);
    EXPECT_FALSE(ParseLedger("# a comment\n" + damaged, problem));
    EXPECT_EQ(problem.rfind("line 2 is ", 0), 0u) << problem;
  }

  // A group posted again the same day has one entry; 61 days keep the latest 60.
  Ledger days;
  for (int day = 1; day <= 61; ++day) {
    char date[16];
    // The zero padding makes dates compare as strings in day order; days 1 to 31 fall in January,
    // and day 32 becomes 2026-02-01.
    std::snprintf(date, sizeof date, "2026-%02d-%02d", day <= 31 ? 1 : 2,
                  day <= 31 ? day : day - 31);
    // Each day gets a failed entry at 06:30 and then a posted one at 06:40 for the same group and
    // digest.
    days.Record({date, "06:30:00", false, "d", "g", "x"});
    // Record keeps one entry per day, group and digest, so this posted entry takes the place of
    // the failed one; the day still has a single entry.
    days.Record({date, "06:40:00", true, "d", "g", ""});
  }
  // Prune keeps the latest 60 days; of 61 days only 2026-01-01 goes, which is why the front entry
  // is 2026-01-02.
  days.Prune();
  EXPECT_EQ(days.entries.size(), 60u);
  EXPECT_EQ(days.entries.front().day, "2026-01-02");
  // The entry kept for the last day is the later, posted one.
  EXPECT_TRUE(days.entries.back().posted);

  // A run with no configuration file still gets a ledger, under one fixed name.
  EXPECT_EQ(LedgerFileName(""), "command-line.ledger");
  const std::string name = LedgerFileName("/home/u/.config/tovrenic/briefing.conf");
  // The name begins with the configuration file's own name and a dash, and includes something that
  // tells the folders apart: two briefing.conf files in different folders keep different ledgers.
  EXPECT_EQ(name.rfind("briefing.conf-", 0), 0u) << name;
  EXPECT_TRUE(name.ends_with(".ledger"));
  EXPECT_NE(name, LedgerFileName("/home/v/.config/tovrenic/briefing.conf"));
}

// ---- Runs of one configuration --------------------------------------------------------------

// A moment of the local time zone.
std::chrono::system_clock::time_point At(int day, int hour, int minute) {
  // Value-initialised, so every field not set below is zero.
  std::tm local{};
  local.tm_year = 2026 - 1900;
  // tm_mon counts from 0, so 11 is December; At(14, 6, 30) is 2026-12-14 06:30 in the local zone.
  local.tm_mon = 11;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  // -1 lets mktime work out for itself whether daylight saving applies to that moment.
  local.tm_isdst = -1;
  // mktime reads the fields as local time; from_time_t turns the result into the system clock's
  // time point that the command reads as its wall clock.
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

// Robots by path: each takes the briefing, or refuses while refusing says so; a slow one waits
// before it answers. Every post is counted by path.
class Robots {
 public:
  explicit Robots(testnet::TestAuthority& authority) : server_(authority.Issue("IP:127.0.0.1")) {
    // Every one-word path is a robot of its own; capture group 1 is that word.
    server_.server().Post(
        R"(/(\w+))", [this](const httplib::Request& request, httplib::Response& response) {
          const std::string path = request.matches[1];
          // The sleep comes before the lock, so posts to two slow paths can be in flight at the
          // same moment instead of queuing behind the mutex.
          if (path.starts_with("slow")) std::this_thread::sleep_for(std::chrono::milliseconds(700));
          std::lock_guard lock(mutex_);
          // The post is counted whether or not it is refused, so a refused post still adds one to
          // Posts.
          ++posts_[path];
          // A refusal still has HTTP status 200; only the errcode in the body tells the command
          // that the post failed.
          response.set_content(refusing_.count(path) > 0
                                   ? R"({"errcode":93000,"errmsg":"invalid webhook url"})"
                                   : R"({"errcode":0})",
                               "application/json");
        });
    // Everything after /ping/ is recorded, so a failure ping shows up with "/fail" after the ID.
    server_.server().Get(R"(/ping/(.*))",
                         [this](const httplib::Request& request, httplib::Response& response) {
                           std::lock_guard lock(mutex_);
                           pings_.push_back(request.matches[1]);
                           response.status = pingStatus_;
                         });
    server_.Start();
  }

  std::string Url(const std::string& path) const {
    // The key in the query is kSecret, which Command checks never appears in anything a run
    // printed.
    return server_.Url("/" + path + "?key=" + std::string(kSecret));
  }
  // The path's ID is what the heartbeat test adds to secrets, so it too must never be printed.
  std::string PingUrl() const { return server_.Url("/ping/0a1b2c3d-4e5f-6a7b-8c9d"); }
  void Refuse(const std::string& path, bool refusing) {
    std::lock_guard lock(mutex_);
    if (refusing) {
      refusing_.insert(path);
    } else {
      refusing_.erase(path);
    }
  }
  void PingStatus(int status) { pingStatus_ = status; }
  // A path never posted to counts 0.
  int Posts(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto found = posts_.find(path);
    return found == posts_.end() ? 0 : found->second;
  }
  // Returns a copy taken under the lock, since server threads append to the list.
  std::vector<std::string> Pings() const {
    std::lock_guard lock(mutex_);
    return pings_;
  }

 private:
  CertifiedServer server_;
  mutable std::mutex mutex_;
  // Posts per path, refused ones included.
  std::map<std::string, int> posts_;
  std::set<std::string> refusing_;
  std::vector<std::string> pings_;
  // Pings are answered 200 until PingStatus sets another status.
  int pingStatus_ = 200;
};

// Every run of these tests shares one ledger folder and reads the wall clock from clock, so a test
// moves the morning on by assigning clock between calls to Command.
class BriefingMorning : public BriefingPost {
 protected:
  void SetUp() override {
    BriefingPost::SetUp();
    // The ledger folder is shared from here on; state is the folder in which LedgerFile looks.
    state = ShareLedger();
    // The lambda reads clock when the command asks, not when it is made, so later assignments take
    // effect.
    wallClock = [this] { return clock; };
  }

  // Two groups, an alert, and whatever the test adds at the top.
  std::string Config(const std::string& top = "", const std::string& groupA = "a",
                     const std::string& groupB = "b") {
    const std::string path = dir.File("briefing.conf");
    // top comes before the first section, so what a test puts there (deadline, days, timezone,
    // heartbeat) applies to the whole configuration.
    WriteFile(path, top + "[post 家长群]\nurl = " + robots.Url(groupA) +
                        "\nformat = wecom\n[post 同事群]\nurl = " + robots.Url(groupB) +
                        "\nformat = wecom\n[alert]\nurl = " + robots.Url("alert") +
                        "\nformat = wecom\n");
    ::chmod(path.c_str(), 0600);
    return path;
  }

  // The first .ledger file the directory listing yields, or empty if there is none.
  std::string LedgerFile() const {
    // directory_iterator throws if the state folder does not exist yet, so this is called only
    // after a run that posted.
    for (const auto& entry : std::filesystem::directory_iterator(state)) {
      if (entry.path().extension() == ".ledger") return entry.path().string();
    }
    return "";
  }

  // --status must end with 0; only its standard output is returned.
  std::string Status(const std::string& config) {
    const CommandRun run = Command({"--config", config, "--status"});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }

  // authority belongs to the base class and is built before this member, so robots can have their
  // certificate issued here.
  Robots robots{authority};
  std::string state;
  // 2026-12-14 06:30 local until a test moves it.
  std::chrono::system_clock::time_point clock = At(14, 6, 30);
};

TEST_F(BriefingMorning, ASecondRunPostsToNoGroupTwiceAndAFailedGroupIsRetriedAlone) {
  const std::string config = Config();
  // Before any run, both groups are due and the ledger holds no run.
  EXPECT_EQ(Status(config),
            "[post 家长群] due\n[post 同事群] due\nlast run: none kept in the ledger\n");

  robots.Refuse("b", true);
  const CommandRun first = Command({"--config", config});
  // Exit status 5: one group failed, and the alert robot was posted to once.
  EXPECT_EQ(first.status, 5) << first.err;
  EXPECT_EQ(robots.Posts("a"), 1);
  EXPECT_EQ(robots.Posts("b"), 1);
  EXPECT_EQ(robots.Posts("alert"), 1);
  // One briefing takes fourteen fetches, made once and sent to both groups.
  EXPECT_EQ(fetches, 14);
  // The failure is kept with its reason, the robot's URL shown with its key replaced by ….
  EXPECT_EQ(
      Status(config),
      "[post 家长群] posted today at 06:30:00\n"
      "[post 同事群] failed today at 06:30:00: [post 同事群] the briefing was not posted to " +
          robots.Url("b").substr(0, robots.Url("b").find('?')) +
          "?key=…: 200 OK, errcode 93000: invalid webhook url\n"
          "last run: started 2026-12-14 06:30:00, exit status 5\n");

  // Ten minutes on, the robot mended: only the failed group is posted.
  clock = At(14, 6, 40);
  robots.Refuse("b", false);
  const CommandRun second = Command({"--config", config});
  // Only 同事群 is posted; 家长群 is skipped with a line on standard error.
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_TRUE(second.err.starts_with("[post 家长群] already posted today at 06:30:00\n"))
      << second.err;
  EXPECT_EQ(robots.Posts("a"), 1);
  EXPECT_EQ(robots.Posts("b"), 2);
  // The alert is not told again, since this run failed nothing.
  EXPECT_EQ(robots.Posts("alert"), 1);

  // Every group has it: a third run fetches nothing, posts nothing and ends well.
  const CommandRun third = Command({"--config", config});
  EXPECT_EQ(third.status, 0) << third.err;
  EXPECT_EQ(third.err,
            "[post 家长群] already posted today at 06:30:00\n"
            "[post 同事群] already posted today at 06:40:00\n");
  // Still 28: the second run fetched once, and the third run fetched nothing.
  EXPECT_EQ(fetches, 28);
  EXPECT_EQ(Status(config),
            "[post 家长群] posted today at 06:30:00\n[post 同事群] posted today at 06:40:00\n"
            "last run: started 2026-12-14 06:40:00, exit status 0\n");

  // --dry-run says what it would leave out and changes nothing; --force posts to every group.
  const CommandRun dry = Command({"--config", config, "--dry-run"});
  EXPECT_NE(dry.err.find("dry run: [post 家长群] already posted today at 06:30:00\n"),
            std::string::npos)
      << dry.err;
  // --force posts to every group even though the ledger shows both have already had the briefing
  // today.
  const CommandRun forced = Command({"--config", config, "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(robots.Posts("a"), 2);
  EXPECT_EQ(robots.Posts("b"), 3);

  // The next day every group is due again.
  clock = At(15, 6, 30);
  // On a new day nothing is found for it in the ledger, so both groups are posted.
  EXPECT_EQ(Command({"--config", config}).status, 0);
  EXPECT_EQ(robots.Posts("a"), 3);
  EXPECT_EQ(robots.Posts("b"), 4);
}

TEST_F(BriefingMorning, TwoRunsAtOnceAgainstASlowRobotPostOncePerGroup) {
  // Both groups are slow paths, so each post takes 700 ms and the two runs overlap.
  const std::string config = Config("", "slowa", "slowb");
  CommandRun runs[2];
  // One run on another thread and one on this thread, against the same configuration and the same
  // ledger.
  std::thread other([&] { runs[1] = Command({"--config", config}); });
  runs[0] = Command({"--config", config});
  other.join();
  for (const CommandRun& run : runs) EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(robots.Posts("slowa"), 1);
  EXPECT_EQ(robots.Posts("slowb"), 1);
  EXPECT_EQ(fetches, 14);  // the second run waited, read the ledger and had nothing to do
  EXPECT_EQ(Status(config),
            "[post 家长群] posted today at 06:30:00\n[post 同事群] posted today at 06:30:00\n"
            "last run: started 2026-12-14 06:30:00, exit status 0\n");

  // A run that cannot have the lock within --max-time posts nothing.
  std::string reason;
  // The test takes the lock file itself; it sits beside the ledger, with .lock added to its name.
  const auto held = FileLock::Acquire(LedgerFile() + ".lock", std::nullopt, reason);
  ASSERT_TRUE(held) << reason;
  // The next morning, so both groups would be due if the run could get the lock.
  clock = At(15, 6, 30);
  const CommandRun blocked = Command({"--config", config, "--max-time", "1"});
  // Exit status 6 after waiting at most the one second that --max-time allows.
  EXPECT_EQ(blocked.status, 6);
  EXPECT_NE(blocked.err.find("another run of this configuration still held its ledger"),
            std::string::npos)
      << blocked.err;
  // Nothing was posted while the lock was held by the test.
  EXPECT_EQ(robots.Posts("slowa"), 1);
}

TEST_F(BriefingMorning, ADamagedLedgerIsAWarningNeverAReasonNotToPost) {
  const std::string config = Config();
  // The first run posts and writes a well-formed ledger.
  ASSERT_EQ(Command({"--config", config}).status, 0);
  const std::string file = LedgerFile();
  // Written over with a line of no known form.
  WriteFile(file, "2026-12-14\tnonsense\n");
  const CommandRun run = Command({"--config", config});
  // The run still ends with 0: a damaged ledger only brings a warning.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.err.starts_with("tovrenic-briefing: warning: the ledger " + file +
                                  " is damaged (line 1 is no entry of a group); it is taken as "
                                  "empty and written anew\n"))
      << run.err;
  // 家长群 is posted a second time today, because the damaged ledger was taken as empty.
  EXPECT_EQ(robots.Posts("a"), 2);
  std::string problem;
  std::ifstream in(file);
  // The ledger was written anew and parses again.
  EXPECT_TRUE(ParseLedger(std::string(std::istreambuf_iterator<char>(in), {}), problem)) << problem;
  EXPECT_NE(Status(config).find("[post 家长群] posted today at 06:30:00"), std::string::npos);
}

TEST_F(BriefingMorning, ARunWithoutAPostKeepsNoLedgerAndOnePostKeepsOneEntry) {
  // A briefing written only to standard output posts nothing, so no state folder is created.
  EXPECT_EQ(Command({"--town", "北京"}).status, 0);
  EXPECT_FALSE(std::filesystem::exists(state));

  const std::string url = robots.Url("single");
  EXPECT_EQ(Command({"--post", url}).status, 0);
  const CommandRun again = Command({"--post", url});
  EXPECT_EQ(again.status, 0) << again.err;
  // The second --post of the same URL on the same day is skipped.
  EXPECT_EQ(robots.Posts("single"), 1);
  // The message names the URL only as far as its scheme here; the key never appears.
  EXPECT_NE(again.err.find("the briefing was already posted today at 06:30:00 to https://"),
            std::string::npos)
      << again.err;
  // The briefing itself is still written, as without a ledger.
  EXPECT_TRUE(again.out.starts_with("\xB1\xB1\xBE\xA9")) << again.out;  // 北京
  std::ifstream in(LedgerFile());
  const std::string text(std::istreambuf_iterator<char>(in), {});
  // A URL given with --post is kept under the group name "post".
  EXPECT_NE(text.find("\tposted\t" + UrlDigest(url) + "\tpost\n"), std::string::npos) << text;
}

TEST_F(BriefingMorning, TheHeartbeatTellsAMonitorWhetherEveryGroupHasTheBriefing) {
  std::string config = Config("heartbeat = " + robots.PingUrl() + "\n");
  // The ping ID joins the secrets checked by Command, so no eight characters of it may appear in
  // the output.
  secrets = {"0a1b2c3d-4e5f-6a7b-8c9d"};
  EXPECT_EQ(Command({"--config", config}).status, 0);
  // A run in which every group has the briefing pings the URL as it is.
  EXPECT_EQ(robots.Pings(), std::vector<std::string>{"0a1b2c3d-4e5f-6a7b-8c9d"});

  clock = At(15, 6, 30);
  robots.Refuse("a", true);
  // The monitor answers 404, so the heartbeat itself fails on this run.
  robots.PingStatus(404);
  const CommandRun failed = Command({"--config", config});
  // Exit status 5 comes from the refused group; the heartbeat failing only warns.
  EXPECT_EQ(failed.status, 5);
  EXPECT_EQ(robots.Pings(),
            (std::vector<std::string>{"0a1b2c3d-4e5f-6a7b-8c9d", "0a1b2c3d-4e5f-6a7b-8c9d/fail"}));
  // Its own failure is a warning, its URL shown without its path.
  EXPECT_NE(failed.err.find("tovrenic-briefing: warning: the heartbeat https://127.0.0.1:"),
            std::string::npos)
      << failed.err;
  // Each segment of the heartbeat's path is shown as ….
  EXPECT_NE(failed.err.find("/…/…/… was not heard: 404 Not Found"), std::string::npos)
      << failed.err;

  config = Config("heartbeat = http://hc-ping.example/0a1b2c3d-4e5f-6a7b-8c9d\n");
  const CommandRun plain = Command({"--config", config});
  // A plain-http heartbeat is a configuration error, exit status 2, before anything is posted.
  EXPECT_EQ(plain.status, 2);
  EXPECT_NE(plain.err.find("the heartbeat URL http://hc-ping.example/… is plain http"),
            std::string::npos)
      << plain.err;
}

TEST_F(BriefingMorning, ARunAfterTheDeadlinePostsNothingOwedAndTellsTheAlert) {
  const std::string path = dir.File("briefing.conf");
  // A deadline of 09:00 set at the top; 同事群 has its own deadline of 11:00.
  WriteFile(path, "deadline = 09:00\n[post 家长群]\nurl = " + robots.Url("a") +
                      "\nformat = wecom\n[post 同事群]\nurl = " + robots.Url("b") +
                      "\nformat = wecom\ndeadline = 11:00\n[alert]\nurl = " + robots.Url("alert") +
                      "\nformat = wecom\n");
  ::chmod(path.c_str(), 0600);
  clock = At(14, 9, 0);  // at the deadline is in time
  robots.Refuse("a", true);
  // 家长群 is refused at 09:00, so the ledger keeps it as failed today.
  EXPECT_EQ(Command({"--config", path}).status, 5);
  robots.Refuse("a", false);

  // 10:02 is past 家长群's 09:00, but 同事群 already had the briefing.
  clock = At(14, 10, 2);
  const CommandRun late = Command({"--config", path});
  // Exit status 7: a group was still owed the briefing after its deadline.
  EXPECT_EQ(late.status, 7) << late.err;
  EXPECT_NE(late.err.find("tovrenic-briefing: [post 家长群] this morning's briefing was not sent "
                          "to " +
                          robots.Url("a").substr(0, robots.Url("a").find('?')) +
                          "?key=…: the run started at 10:02, after the deadline 09:00\n"),
            std::string::npos)
      << late.err;
  EXPECT_EQ(robots.Posts("a"), 1);  // the first run's refused post alone
  EXPECT_EQ(robots.Posts("b"), 1);
  // The alert is told twice: of the refusal at 09:00, and of the missed deadline.
  EXPECT_EQ(robots.Posts("alert"), 2);
  const std::string status = Status(path);
  // The missed deadline is kept in the ledger as a failure at the time of the late run.
  EXPECT_NE(status.find("[post 家长群] failed today at 10:02:00: not posted: the run started "
                        "at 10:02, after the deadline 09:00"),
            std::string::npos)
      << status;
  // --force sends it all the same.
  EXPECT_EQ(Command({"--config", path, "--force"}).status, 0);
  EXPECT_EQ(robots.Posts("a"), 2);
}

// ---- Which mornings -------------------------------------------------------------------------

std::chrono::system_clock::time_point At(int year, int month, int day, int hour, int minute) {
  std::tm local{};
  local.tm_year = year - 1900;
  // This At takes the month counting from 1, so it subtracts one.
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

TEST_F(BriefingMorning, EachGroupIsPostedOnItsDaysOnly) {
  const std::string path = dir.File("days.conf");
  // One group posted on working days, one on rest days, and one with no days setting.
  WriteFile(path,
            "[post 工作群]\nurl = " + robots.Url("work") + "\nformat = wecom\ndays = workdays\n" +
                "[post 周末群]\nurl = " + robots.Url("rest") +
                "\nformat = wecom\ndays = rest-days\n[post 每天群]\nurl = " + robots.Url("daily") +
                "\nformat = wecom\n");
  ::chmod(path.c_str(), 0600);

  clock = At(2026, 10, 1, 6, 30);  // 国庆节, a Thursday
  const CommandRun holiday = Command({"--config", path});
  // Exit status 0 although one group was not due.
  EXPECT_EQ(holiday.status, 0) << holiday.err;
  EXPECT_TRUE(holiday.err.starts_with("[post 工作群] not today: 2026-10-01 is 国庆节\n"))
      << holiday.err;
  EXPECT_EQ(robots.Posts("work"), 0);
  EXPECT_EQ(robots.Posts("rest"), 1);
  EXPECT_EQ(robots.Posts("daily"), 1);
  EXPECT_EQ(Status(path),
            "[post 工作群] not today: 2026-10-01 is 国庆节\n"
            "[post 周末群] posted today at 06:30:00\n[post 每天群] posted today at 06:30:00\n"
            "last run: started 2026-10-01 06:30:00, exit status 0\n");

  clock = At(2026, 10, 10, 6, 30);  // the make-up Saturday
  EXPECT_EQ(Command({"--config", path}).status, 0);
  // The make-up Saturday counts as a working day, and the rest-day group is not posted.
  EXPECT_EQ(robots.Posts("work"), 1);
  EXPECT_EQ(robots.Posts("rest"), 1);
  EXPECT_EQ(robots.Posts("daily"), 2);

  // A day no group is due fetches nothing and ends well.
  WriteFile(path,
            "days = workdays\n[post 工作群]\nurl = " + robots.Url("work") + "\nformat = wecom\n");
  clock = At(2026, 10, 11, 6, 30);
  const int before = fetches;
  const CommandRun sunday = Command({"--config", path});
  EXPECT_EQ(sunday.status, 0);
  // The reason names the weekday when the day is no holiday.
  EXPECT_EQ(sunday.err, "[post 工作群] not today: 2026-10-11 is a Sunday\n");
  // No group is due, so nothing is fetched.
  EXPECT_EQ(fetches, before);
  // The next day it is due.
  clock = At(2026, 10, 12, 6, 30);
  EXPECT_EQ(Command({"--config", path}).status, 0);
  EXPECT_EQ(robots.Posts("work"), 2);
}

TEST_F(BriefingMorning, AYearNoScheduleCoversIsMondayToFridayAndTheAlertIsToldOnceADay) {
  // days at the top applies to both groups.
  const std::string path = Config("days = workdays\n");
  clock = At(2027, 1, 4, 6, 30);  // a Monday of a year not built in
  const CommandRun first = Command({"--config", path});
  EXPECT_EQ(first.status, 0) << first.err;
  const std::string warning =
      "tovrenic-briefing: warning: the holiday schedule of 2027 is not known, so working days "
      "are taken as Monday to Friday: add its holidays and make-up days to " +
      dir.File("tovrenic/holidays.txt") + " (\"2027-01-01 rest 元旦\", a line a day)\n";
  // The warning names the user's holidays file and the form of a line in it.
  EXPECT_TRUE(first.err.starts_with(warning)) << first.err;
  EXPECT_EQ(robots.Posts("a"), 1);
  EXPECT_EQ(robots.Posts("alert"), 1);
  const CommandRun again = Command({"--config", path, "--force"});
  EXPECT_TRUE(again.err.starts_with(warning)) << again.err;
  // The --force run warns again, but the alert is told of the unknown year only once a day.
  EXPECT_EQ(robots.Posts("alert"), 1);  // once a day

  // The user's file adds the year: a holiday of theirs is kept, and nothing is warned of.
  ::mkdir(dir.File("tovrenic").c_str(), 0700);
  // A user's line marks 2027-01-04 as a rest day, with its name.
  WriteFile(dir.File("tovrenic/holidays.txt"), "# 2027\n2027-01-04 rest 测试假日\n");
  const CommandRun kept = Command({"--config", path, "--force"});
  // Even --force leaves out a group that is not due that day; only the rest day is reported, with
  // no warning.
  EXPECT_EQ(kept.err,
            "[post 家长群] not today: 2027-01-04 is 测试假日\n"
            "[post 同事群] not today: 2027-01-04 is 测试假日\n");
  WriteFile(dir.File("tovrenic/holidays.txt"), "2027-01-04 holiday\n");
  const CommandRun wrong = Command({"--config", path});
  // A line that is not in the expected form is a configuration error, exit status 2, reported with
  // its file and line.
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find(dir.File("tovrenic/holidays.txt") + ":1: expected"), std::string::npos)
      << wrong.err;
}

TEST_F(BriefingMorning, TodayIsReckonedInTheConfiguredTimeZoneInTheLedgerToo) {
  const std::string path = Config("timezone = Asia/Shanghai\n");
  // 23:30 on a machine that keeps UTC is 07:30 the next morning in Shanghai.
  clock = std::chrono::system_clock::time_point(std::chrono::seconds(1796083200)) +
          std::chrono::hours(13 * 24 + 23) + std::chrono::minutes(30);  // 2026-12-14 23:30 UTC
  // The run happens at 23:30 UTC on 2026-12-14.
  ASSERT_EQ(Command({"--config", path}).status, 0);
  // Times and days are shown in the configured zone, not in the machine's.
  EXPECT_EQ(Status(path),
            "[post 家长群] posted today at 07:30:00\n[post 同事群] posted today at 07:30:00\n"
            "last run: started 2026-12-15 07:30:00, exit status 0\n");
  std::ifstream in(LedgerFile());
  const std::string text(std::istreambuf_iterator<char>(in), {});
  // The ledger keeps the Shanghai day, so the run an hour later looks up the same day.
  EXPECT_NE(text.find("2026-12-15\t07:30:00\tposted\t"), std::string::npos) << text;
  // An hour later in UTC it is still that morning there: nothing twice.
  clock += std::chrono::hours(1);
  EXPECT_EQ(
      Command({"--config", path}).err.find("already posted today at 07:30:00") != std::string::npos,
      true);
  // The second run skipped 家长群, so it was posted only once.
  EXPECT_EQ(robots.Posts("a"), 1);

  WriteFile(path, "timezone = Mars/Olympus_Mons\n");
  const CommandRun unknown = Command({"--config", path});
  EXPECT_EQ(unknown.status, 2);
  // An unknown zone is reported with its file and line, and exit status 2.
  EXPECT_NE(unknown.err.find(path + ":1: timezone must be a zone of the IANA database"),
            std::string::npos)
      << unknown.err;
}

// --schedule on Linux: the drop-ins written, the user manager told, or the commands to run.
TEST_F(BriefingMorning, ScheduleWritesTheTimersDropInAndTellsTheManager) {
  std::vector<std::string> ran;
  int answer = 0;
  // Runs no program: it records each command as one line of its arguments joined by spaces, and
  // answers with answer as the exit status.
  runProgram = [&](const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) line += (line.empty() ? "" : " ") + argument;
    ran.push_back(line);
    return answer;
  };
  // The units folder lies under XDG_CONFIG_HOME, which the fixture points at the test's folder.
  const std::string units = dir.File("systemd/user");
  // Without --config, only the timer's drop-in is written.
  const CommandRun made = Command({"--schedule", "06:45"});
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out, "wrote " + units +
                          "/tovrenic-briefing.timer.d/schedule.conf\n"
                          "the briefing runs every day at 06:45 (the system's time)\n"
                          "ran: systemctl --user daemon-reload; systemctl --user enable --now "
                          "tovrenic-briefing.timer\n");
  EXPECT_EQ(ran,
            (std::vector<std::string>{"systemctl --user daemon-reload",
                                      "systemctl --user enable --now tovrenic-briefing.timer"}));
  std::ifstream timer(units + "/tovrenic-briefing.timer.d/schedule.conf");
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(timer), {})
                .find("[Timer]\nOnCalendar=\nOnCalendar=*-*-* 06:45:00\n"),
            std::string::npos);
  // Scheduling fetches no page.
  EXPECT_EQ(fetches, 0);

  // A configuration of one's own, in its time zone, where no user manager answers.
  answer = 1;
  const std::string config = Config("timezone = UTC+08:00\n");
  // The user manager answers 1, yet the run still ends with 0 and prints the commands for the user
  // to run.
  const CommandRun own = Command({"--config", config, "--schedule", "06:30"});
  EXPECT_EQ(own.status, 0);
  EXPECT_NE(own.out.find("wrote " + units + "/tovrenic-briefing.service.d/schedule.conf\n"),
            std::string::npos);
  EXPECT_NE(
      own.out.find("the briefing runs every day at 06:30 (UTC+08:00)\nno systemd user "
                   "manager answers here; once you are logged in, run:\n  systemctl --user "
                   "daemon-reload\n  systemctl --user enable --now tovrenic-briefing.timer\n"),
      std::string::npos)
      << own.out;
  std::ifstream service(units + "/tovrenic-briefing.service.d/schedule.conf");
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(service), {})
                .find(" --config \"" + config + "\"\n"),
            std::string::npos);

  answer = 0;
  const CommandRun off = Command({"--schedule", "off"});
  // off removes both drop-ins, then disables the timer before reloading, the reverse of the order
  // used when enabling.
  EXPECT_EQ(off.out, "removed " + units +
                         "/tovrenic-briefing.timer.d/schedule.conf\n"
                         "removed " +
                         units +
                         "/tovrenic-briefing.service.d/schedule.conf\n"
                         "ran: systemctl --user disable --now tovrenic-briefing.timer; systemctl "
                         "--user daemon-reload\n");
  // An hour past 23 is refused as a usage error, exit status 2.
  EXPECT_EQ(Command({"--schedule", "25:00"}).status, 2);
}

}  // namespace
}  // namespace tovrenic::posttest
