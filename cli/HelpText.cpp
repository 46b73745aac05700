// The usage line, the help and the version of tovrenic-briefing. The options' part is drawn
// from the table of options, so it cannot leave one out.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/ConfigFile.h"
#include "cli/Platforms.h"
#include "cli/StateFolder.h"
#include "cli/System.h"

#ifndef TOVRENIC_VERSION
#error "TOVRENIC_VERSION is the project's version, set by the build"
#endif

namespace tovrenic {
namespace {

constexpr std::string_view kProgram = "tovrenic-briefing";
constexpr std::size_t kWidth = 80;

// "--town TOWN", "-h, --help". Built by appending: GCC 12 at -O3 takes a literal + string&&
// for an overlapping copy (-Wrestrict).
// An option of the configuration file alone is shown as its line there: "secret = SECRET".
std::string Spelling(const OptionSpec& option) {
  std::string text;
  if (!option.onCommandLine) return text.append(option.name).append(" = ").append(option.valueName);
  if (option.shortName != '\0') text.append("-").append(1, option.shortName).append(", ");
  text.append("--").append(option.name);
  if (!option.valueName.empty()) text.append(" ").append(option.valueName);
  return text;
}

// "[--town TOWN]", or the whole group once: "[--message TEXT | --message-file FILE]".
// The options of the configuration file alone are left out.
std::string UsageItem(const OptionSpec& option, std::vector<int>& groupsShown) {
  std::string item = "[";
  if (option.group == 0) return item.append(Spelling(option)).append("]");
  if (std::find(groupsShown.begin(), groupsShown.end(), option.group) != groupsShown.end()) {
    return "";
  }
  groupsShown.push_back(option.group);
  for (const OptionSpec& member : Options()) {
    if (member.group != option.group || !member.onCommandLine) continue;
    if (item.size() > 1) item.append(" | ");
    item.append(Spelling(member));
  }
  return item.append("]");
}

// How much a message holds, as the platform counts it.
std::string LimitText(const Shape& shape) {
  if (shape.limit == 0) return "";
  if (shape.picture) {
    constexpr std::size_t kMebibyte = std::size_t{1} << 20;
    return std::to_string(shape.limit % kMebibyte == 0 ? shape.limit / kMebibyte
                                                       : shape.limit / 1000000) +
           " MB";
  }
  switch (shape.measure) {
    case Measure::Utf8Bytes:
      return std::to_string(shape.limit) + " bytes";
    case Measure::Utf16Units:
      return std::to_string(shape.limit) + " characters";
    case Measure::JsonBytes:
      break;
  }
  return std::to_string(shape.limit) + " bytes as JSON";
}

// The text from column on, its line broken at word ends, each further line behind indent, none
// past kWidth.
std::string Wrapped(std::string_view text, std::size_t column, const std::string& indent) {
  std::string out;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    const bool first = start == 0;
    if (column > indent.size() && column + (first ? 0 : 1) + word.size() > kWidth) {
      out += "\n" + indent;
      column = indent.size();
    } else if (!first) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    start = end + 1;
  }
  return out;
}

// The formats of the platforms' table, platform by platform: their names, what each posts and
// how much a message holds.
std::string FormatsHelp() {
  std::string help;
  const std::string indent(24, ' ');
  for (const Platform* platform : Platforms()) {
    help += platform->urls.empty()
                ? std::string("  Any other webhook")
                : "  " + std::string(platform->name) + "  " + std::string(platform->urlExample);
    help += "\n";
    for (const Shape& shape : platform->shapes) {
      std::string name =
          "    " + std::string(shape.format) + (shape.format.ends_with(':') ? "FILE" : "");
      name.resize(std::max(name.size() + 1, indent.size()), ' ');
      std::string what(shape.help);
      const std::string limit = LimitText(shape);
      if (!limit.empty()) what += ", " + limit;
      if (shape.mentions == Mentions::EveryoneAndMobiles) what += "; mentions";
      if (shape.mentions == Mentions::Everyone) what += "; mentions everyone";
      help += name + Wrapped(what, name.size(), indent) + "\n";
    }
  }
  return help;
}

}  // namespace

std::string UsageText() {
  const std::string head = "Usage: " + std::string(kProgram) + " ";
  const std::string indent(head.size(), ' ');
  std::string usage = head;
  std::size_t column = head.size();
  std::vector<int> groupsShown;
  for (const OptionSpec& option : Options()) {
    if ((!option.inConfig && option.name != "config") || !option.onCommandLine) continue;
    const std::string item = UsageItem(option, groupsShown);
    if (item.empty()) continue;
    if (column > indent.size() && column + 1 + item.size() > kWidth) {
      usage += "\n" + indent;
      column = indent.size();
    } else if (column > indent.size()) {
      usage += " ";
      ++column;
    }
    usage += item;
    column += item.size();
  }
  return usage + "\n       " + std::string(kProgram) + " --help | --version\n";
}

std::string OptionsHelp() {
  std::size_t width = 0;
  for (const OptionSpec& option : Options()) width = std::max(width, Spelling(option).size());
  const std::string indent(2 + width + 2, ' ');
  std::string help;
  for (const OptionSpec& option : Options()) {
    const std::string spelling = Spelling(option);
    help += "  " + spelling + std::string(width + 2 - spelling.size(), ' ');
    for (const char c : option.help) help += c == '\n' ? "\n" + indent : std::string(1, c);
    help += "\n";
  }
  return help;
}

namespace {

// The formats and where a post's secrets travel.
std::string PostingHelp() {
  return "Formats (post-format; format in a section), by platform and webhook URL:\n" +
         FormatsHelp() +
         "  auto, the default, is the URL's platform's text message (msgtype for a URL\n"
         "  the command does not know). A briefing longer than a message holds goes in\n"
         "  parts, cut at line ends.\n"
         "\n"
         "Where a post's secrets travel:\n"
         "  A plain http:// URL of a platform's host, or of a signed robot, is refused:\n"
         "  its key or signature would cross the network unencrypted. Any other http://\n"
         "  URL gets a warning. Addresses of this machine (127.0.0.0/8, [::1], localhost)\n"
         "  may be http. Nothing a run prints, posts to the alert or shows in the dry run\n"
         "  holds a secret: replies are shown with their control characters escaped, and\n"
         "  no problem with the configuration repeats a value.\n"
         "\n"
         "Every morning, exactly once:\n"
         "  A run that posts keeps a ledger of what went out today, a file per\n"
         "  configuration in " +
         Wrapped(StateFolderHelp() +
                     ": a run posts only to the groups not posted today, and two runs of "
                     "one configuration take turns. --status tells what went out, --force "
                     "posts again, deadline keeps a late run from posting, heartbeat tells a "
                     "monitor.",
                 20, "  ") +
         "\n\n";
}

std::string ExitStatusHelp() {
  return "Exit status:\n"
         "  0  every field was found (and the briefing was posted, with --post, or had\n"
         "     been posted today already)\n"
         "  1  the briefing, or the preview picture, could not be written\n"
         "  2  bad usage, or a configuration, message or template file that is wrong\n"
         "  3  some fields are empty, or were cut at 1 MiB\n"
         "  4  every fetch failed: the bare skeleton is written and not posted\n"
         "  5  the post failed: no 2xx status, or the platform's reply said it failed\n"
         "  6  --max-time ran out: the briefing is written (and posted) with what came\n"
         "  7  too late: the run started after a group's deadline, and that group was not\n"
         "     posted\n"
         "  The briefing is written in every case but 1 and 2. When several apply, the\n"
         "  first of 1, 7, 5, 6, 4 and 3 is given.\n"
         "\n";
}

}  // namespace

std::string HelpText() {
  // One usage line, as help2man reads it for the man page's synopsis; the options follow.
  return "Usage: " + std::string(kProgram) +
         " [OPTION]...\n"
         "  or:  " +
         std::string(kProgram) +
         " --help | --version\n"
         "\n"
         "Fetches the weather of TOWN and nine headlines of a news section, exactly as the\n"
         "Tovrenic window's 查天气 and news buttons do, and writes the briefing: the weather\n"
         "block, the news block and, when a message is given, the daily-message block. The\n"
         "text is byte for byte what the window's 生成文本 writes to wx.txt. With --post it\n"
         "then goes to a group chat through the chat platform's group-robot webhook.\n"
         "\n"
         "Options:\n" +
         OptionsHelp() +
         "\n"
         "TOWN, TEXT and the message file are read in the locale's encoding (UTF-8 in\n"
         "the C locale); the configuration file is UTF-8 whatever the locale. A post\n"
         "carries the message as typed, the characters GBK lacks too. Standard error gets\n"
         "one line per fetch: the URL, the status or the failure text, the bytes received,\n"
         "and the fields that came out empty with the marker the page lacked, or that\n"
         "were cut at 1 MiB. A post adds a line per attempt; the webhook URL shows there\n"
         "only as its host and path, its query as key=… and a secret in its path as ….\n"
         "\n" +
         PostingHelp() + "Configuration file:\n" + ConfigFileLocationHelp() +
         "  \"key = value\" a line, the key named as the long option (\"town = 北京\",\n"
         "  \"dry-run = true\"), UTF-8, lines starting with # are comments. Relative paths\n"
         "  count from the file's folder. The command line overrides the file. A default\n"
         "  file that cannot be read gets a warning and is left out; one named with\n"
         "  --config must be read. A file that holds post or secret should be readable by\n"
         "  you alone" +
         ConfigFilePrivacyHelp() +
         "  Below the top's keys, each section \"[post NAME]\" posts to one group: " +
         Wrapped(SectionKeys(false) +
                     " where the group's differ from the top's (url it must "
                     "have).",
                 72, "  ") +
         "\n"
         "  Each town and news section is fetched once for all groups, and each group gets\n"
         "  its own briefing. A section \"[alert]\" (" +
         Wrapped(SectionKeys(true) +
                     ") is told when a post failed, every fetch failed, or a "
                     "page lacked the markers of its fields.",
                 44, "  ") +
         "\n"
         "\n" +
         ExitStatusHelp() + "Examples:\n" + ScheduleExamplesHelp();
}

std::string VersionText() {
  return std::string(kProgram) + " (Tovrenic) " + TOVRENIC_VERSION + "\n";
}

}  // namespace tovrenic
