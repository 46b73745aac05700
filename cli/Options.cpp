// The table of tovrenic-briefing's options: what each one is called, takes, says in the help
// and sets. The command line, the configuration file and the help all read it.

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "cli/CommandLine.h"
#include "cli/LocalTime.h"
#include "cli/Platforms.h"
#include "scrapers/Queries.h"
#include "web/UrlParts.h"

namespace tovrenic {
namespace {

// A problem never repeats the value: a careless line may hold a webhook's key or a secret.
using Problem = std::optional<std::string>;
// A setter's nullopt: the value is accepted and stored.
constexpr Problem kFine = std::nullopt;

// ASCII letters only; every other byte, GBK or UTF-8 included, passes unchanged.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Any value is taken, an empty one too.
Problem SetTown(CommandLine& line, const std::string& value) {
  line.options.town = value;
  return kFine;
}

Problem SetNews(CommandLine& line, const std::string& value) {
  // The match is exact and case-sensitive, unlike --encoding; each word maps to the section path
  // the fetch uses.
  constexpr std::array<std::pair<std::string_view, const char*>, 3> kSections = {{
      {"guonei", kDomesticNews},
      {"guoji", kWorldNews},
      {"finance", kFinanceNews},
  }};
  const auto* section = std::find_if(kSections.begin(), kSections.end(),
                                     [&](const auto& s) { return s.first == value; });
  if (section == kSections.end()) return std::string("must be guonei, guoji or finance");
  line.options.sectionPath = section->second;
  return kFine;
}

// Message and message-file replace each other, so whichever comes last counts; both carry
// kMessageGroup in the table.
Problem SetMessage(CommandLine& line, const std::string& value) {
  line.options.message = value;
  line.options.messageFile.reset();
  return kFine;
}

Problem SetMessageFile(CommandLine& line, const std::string& value) {
  line.options.messageFile = value;
  line.options.message.reset();
  return kFine;
}

Problem SetOutput(CommandLine& line, const std::string& value) {
  line.options.outputFile = value;
  return kFine;
}

// Case-insensitive: "GBK", "UTF-8" and "utf8" are all accepted.
Problem SetEncoding(CommandLine& line, const std::string& value) {
  const std::string encoding = Lower(value);
  if (encoding == "gbk") {
    line.options.encoding = OutputEncoding::Gbk;
  } else if (encoding == "utf-8" || encoding == "utf8") {
    line.options.encoding = OutputEncoding::Utf8;
  } else {
    return std::string("must be gbk or utf-8");
  }
  return kFine;
}

Problem SetPost(CommandLine& line, const std::string& value) {
  // The URL is split only to check the scheme; the value is stored as given.
  const std::optional<UrlParts> parts = SplitUrl(value);
  if (!parts || (parts->scheme != "http" && parts->scheme != "https")) {
    return std::string("must be an http or https URL in ASCII, without blanks");
  }
  line.options.postUrl = value;
  return kFine;
}

Problem SetPostFormat(CommandLine& line, const std::string& value) {
  // "auto" clears the template file, so the platform's own text message is chosen later.
  if (value == "auto") {
    line.options.postFormat = value;
    line.options.postTemplateFile.clear();
    return kFine;
  }
  // A named format takes the template file FindFormat gives for it; an unknown name lists the
  // names instead of repeating the value.
  const std::optional<Format> format = FindFormat(value);
  if (!format) return "must be one of " + FormatNames();
  line.options.postFormat = value;
  line.options.postTemplateFile = format->templateFile;
  return kFine;
}

// "all", or mobile numbers separated by commas: digits, a "+" before them where it is written.
Problem SetMention(CommandLine& line, const std::string& value) {
  Mention mention;
  // The loop runs to start == size, so an empty value or a trailing comma yields an empty item,
  // which fails the digit rule: "all," is refused.
  for (std::size_t start = 0; start <= value.size();) {
    const std::size_t end = std::min(value.find(',', start), value.size());
    std::string item = value.substr(start, end - start);
    // An item of blanks alone is cleared by both erases, since npos + 1 wraps to 0.
    item.erase(0, item.find_first_not_of(" \t"));
    item.erase(item.find_last_not_of(" \t") + 1);
    // A leading "+" is allowed and left out of the digit count: "+8613800000000" has 13 digits,
    // within 5 to 15.
    const std::size_t digits = item.starts_with('+') ? 1 : 0;
    // "ALL" counts as well, and "all" may stand beside numbers in the same list.
    if (Lower(item) == "all") {
      mention.everyone = true;
    } else if (item.size() >= digits + 5 && item.size() <= digits + 15 &&
               std::all_of(item.begin() + static_cast<std::ptrdiff_t>(digits), item.end(),
                           [](char c) { return c >= '0' && c <= '9'; })) {
      // A number listed twice is kept once, in the order first written.
      if (std::find(mention.mobiles.begin(), mention.mobiles.end(), item) ==
          mention.mobiles.end()) {
        mention.mobiles.push_back(std::move(item));
      }
    } else {
      return std::string("must be all, or mobile numbers separated by commas");
    }
    start = end + 1;
  }
  // The whole mention replaces any earlier --mention rather than adding to it.
  line.options.mention = std::move(mention);
  return kFine;
}

// The secret itself is never repeated in a problem.
Problem SetSecret(CommandLine& line, const std::string& value) {
  // An empty secret is refused, while --secret-file clears the secret to empty.
  if (value.empty()) return std::string("must not be empty");
  line.options.postSecret = value;
  line.options.postSecretFile.reset();
  return kFine;
}

Problem SetSecretFile(CommandLine& line, const std::string& value) {
  line.options.postSecretFile = value;
  // Secret and secret-file replace each other like the message pair, sharing kSecretGroup.
  line.options.postSecret.clear();
  return kFine;
}

Problem SetImage(CommandLine& line, const std::string& value) {
  // Only emptiness is checked; whether the file can be written is left to the drawing.
  if (value.empty()) return std::string("must name a file");
  line.options.imageFile = value;
  return kFine;
}

Problem SetMaxTime(CommandLine& line, const std::string& value) {
  int seconds = 0;
  const char* const end = value.data() + value.size();
  // from_chars takes the whole value or the check fails: "300" passes; "30s" stops short of end,
  // "-5" is negative, and a number too large for int reports an error. 0 is accepted.
  const auto [at, error] = std::from_chars(value.data(), end, seconds);
  // value.empty() is tested first, so value[0] is never read on an empty string.
  if (value.empty() || error != std::errc() || at != end || seconds < 0 || value[0] == '+') {
    return std::string("must be a whole number of seconds");
  }
  line.options.maxTimeSeconds = seconds;
  return kFine;
}

// A flag: "true" from the command line; true or false (yes or no) in the configuration file.
Problem SetFlag(bool& flag, const std::string& value) {
  // Case-insensitive, so "Yes" and "FALSE" are accepted too.
  const std::string lower = Lower(value);
  if (lower == "true" || lower == "yes") {
    flag = true;
  } else if (lower == "false" || lower == "no") {
    flag = false;
  } else {
    return std::string("must be true or false");
  }
  return kFine;
}

// The same check as --post; HeartbeatProblem refuses plain http to a non-loopback host before any
// fetch.
Problem SetHeartbeat(CommandLine& line, const std::string& value) {
  const std::optional<UrlParts> parts = SplitUrl(value);
  if (!parts || (parts->scheme != "http" && parts->scheme != "https")) {
    return std::string("must be an http or https URL in ASCII, without blanks");
  }
  line.options.heartbeatUrl = value;
  return kFine;
}

Problem SetDeadline(CommandLine& line, const std::string& value) {
  // Stored as minutes after midnight, the unit SortGroups compares the run's start against.
  const std::optional<int> minutes = ParseTimeOfDay(value);
  if (!minutes) return std::string("must be a time of day as HH:MM, 00:00 to 23:59");
  line.options.deadline = minutes;
  return kFine;
}

Problem SetDays(CommandLine& line, const std::string& value) {
  const std::optional<Days> days = ParseDays(value);
  // Only the four words in the problem are accepted; the value is not repeated.
  if (!days) return std::string("must be daily, workdays, weekdays or rest-days");
  line.options.days = *days;
  return kFine;
}

Problem SetTimeZone(CommandLine& line, const std::string& value) {
  std::string problem;
  std::optional<TimeZone> zone = TimeZone::Parse(value, problem);
  // The problem comes from TimeZone::Parse as it stands.
  if (!zone) return problem;
  line.options.timeZone = std::move(zone);
  return kFine;
}

Problem SetSchedule(CommandLine& line, const std::string& value) {
  if (value == "off") {
    // "off" stores an empty std::optional<int>, where a time stores its minutes.
    line.options.schedule = std::optional<int>();
    return kFine;
  }
  const std::optional<int> minutes = ParseTimeOfDay(value);
  if (!minutes) return std::string("must be a time of day as HH:MM, or off");
  line.options.schedule = minutes;
  return kFine;
}

Problem SetForce(CommandLine& line, const std::string& value) {
  return SetFlag(line.options.force, value);
}

Problem SetStatus(CommandLine& line, const std::string& value) {
  return SetFlag(line.options.status, value);
}

Problem SetDryRun(CommandLine& line, const std::string& value) {
  return SetFlag(line.options.dryRun, value);
}

Problem SetProgress(CommandLine& line, const std::string& value) {
  return SetFlag(line.options.progress, value);
}

Problem SetConfig(CommandLine& line, const std::string& value) {
  // Only the path is kept here; the file is read elsewhere.
  line.configFile = value;
  return kFine;
}

Problem SetHelp(CommandLine& line, const std::string&) {
  // The value is ignored; the action is all these setters record.
  line.action = CommandLine::Action::Help;
  return kFine;
}

Problem SetVersion(CommandLine& line, const std::string&) {
  line.action = CommandLine::Action::Version;
  return kFine;
}

// The two options of each replacing pair carry the same number in the table.
constexpr int kMessageGroup = 1;
constexpr int kSecretGroup = 2;

// Options() and FindOption both read this array, so an option exists for the command line, the
// configuration file and the help exactly when it has an entry here.
constexpr OptionSpec kOptions[] = {
    // Help lines: at most 56 columns, beside the 24 of the options' column.
    {"town", "TOWN", "the town whose weather is fetched (default 石家庄)", true, 0, nullptr,
     SetTown, '\0', true, true},
    {"news", "SECTION", "guonei (national, the default), guoji (world) or\nfinance", true, 0,
     nullptr, SetNews},
    {"message", "TEXT",
     "the daily message; its line breaks become CR LF. A\npost carries it as typed, with the "
     "characters GBK\nlacks (\"?\" in the briefing)",
     true, kMessageGroup, nullptr, SetMessage, '\0', true, true},
    {"message-file", "FILE",
     "the daily message read from FILE (at most 1 MiB), or\nfrom standard input for -", true,
     kMessageGroup, "", SetMessageFile},
    {"output", "FILE",
     "replace FILE with the briefing (through a temporary\nfile and a rename, as wx.txt) "
     "instead of writing to\nstandard output",
     true, 0, "", SetOutput},
    {"encoding", "ENC", "gbk (default: the bytes of wx.txt) or utf-8", true, 0, nullptr,
     SetEncoding},
    {"post", "URL",
     "then post the briefing to the group-robot webhook URL\nas UTF-8 with LF line ends, the "
     "server's certificate\nverified; retried after 2 s and 10 s when the server\nis out of "
     "reach or fails (5xx), and while --max-time\nlasts when it answers \"too many requests\"",
     true, 0, nullptr, SetPost},
    {"post-format", "FORMAT",
     "the message posted: one of the formats below; by\ndefault (auto) the text message of the "
     "URL's\nplatform, msgtype for a URL the command does not know.\nA briefing longer than the "
     "platform takes goes in\nparts, cut at line ends",
     true, 0, "template:", SetPostFormat},
    {"mention", "WHO",
     "all, or mobile numbers separated by commas: whom the\npost mentions, where the platform "
     "can (WeCom,\nDingTalk; Feishu everyone alone)",
     true, 0, nullptr, SetMention},
    {"secret", "SECRET",
     "the signing secret of a DingTalk or Feishu robot made\nwith signing (加签); in the "
     "configuration file only",
     true, kSecretGroup, nullptr, SetSecret, '\0', false},
    {"secret-file", "FILE", "the signing secret read from FILE (its final line end\nleft out)",
     true, kSecretGroup, "", SetSecretFile},
    {"image", "FILE",
     "also draw the preview, the chat picture with the\nthree panels as the window shows them, "
     "into the PNG\nfile FILE; posted after the text where the platform\ntakes a picture",
     true, 0, "", SetImage},
    {"deadline", "HH:MM",
     "a run that starts after HH:MM (where today is\nreckoned) posts nothing to the groups not "
     "posted\ntoday: exit status 7, and the alert is told",
     true, 0, nullptr, SetDeadline},
    {"days", "DAYS",
     "the days the briefing is for: daily (the default),\nworkdays (China's working days, the "
     "make-up days of\nthe holiday schedule included), weekdays (Monday to\nFriday) or "
     "rest-days; on another day a group is not\nposted, and a run with no group due fetches "
     "nothing",
     true, 0, nullptr, SetDays},
    {"timezone", "ZONE",
     "where today is reckoned: an IANA zone such as\nAsia/Shanghai, or UTC+08:00 (default: the "
     "system's)",
     true, 0, nullptr, SetTimeZone},
    {"heartbeat", "URL",
     "after every run, GET URL when every group due today\nhas the briefing, URL/fail when one "
     "has not (a\nmonitor's ping URL, healthchecks.io's say)",
     true, 0, nullptr, SetHeartbeat},
    {"schedule", "HH:MM",
     "set up the daily run at HH:MM with this configuration\nfile ({scheduler}), and say what "
     "was done; off\ntakes it away",
     false, 0, nullptr, SetSchedule},
    {"force", "",
     "post to every group, whatever today's ledger says\nwent out already and whatever the "
     "deadline",
     false, 0, nullptr, SetForce},
    {"status", "",
     "tell, for each group, what went out today and when,\nand how the last run ended; fetch "
     "and post nothing",
     false, 0, nullptr, SetStatus},
    {"dry-run", "",
     "fetch and print what would be posted, a message a\nline, unsigned; post nothing (the "
     "briefing goes only\nto --output)",
     true, 0, nullptr, SetDryRun},
    {"max-time", "SECONDS",
     "give up the fetches after SECONDS in all (default\n300, 0 for no limit) and write the "
     "briefing with\nwhat came; each fetch also ends after 30 s without\ndata. The post has "
     "as long again",
     true, 0, nullptr, SetMaxTime},
    {"progress", "",
     "show the 14 fetches on one line of standard error\n(the default when standard error is a "
     "terminal)",
     true, 0, nullptr, SetProgress},
    {"config", "FILE", "read options from FILE instead of {config}", false, 0, nullptr, SetConfig},
    {"help", "", "show this help and exit", false, 0, nullptr, SetHelp, 'h'},
    {"version", "", "show the version and exit", false, 0, nullptr, SetVersion},
};

}  // namespace

std::span<const OptionSpec> Options() {
  // A span over the static array, valid for the whole run.
  return kOptions;
}

const OptionSpec* FindOption(std::string_view name) {
  // A linear search comparing names exactly, case included; null when no entry has the name.
  const auto* found = std::find_if(std::begin(kOptions), std::end(kOptions),
                                   [&](const OptionSpec& option) { return option.name == name; });
  return found == std::end(kOptions) ? nullptr : found;
}

}  // namespace tovrenic
