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

// The columns a word takes on a terminal: two for an ideograph (three bytes and more in UTF-8),
// one for anything else.
std::size_t Columns(std::string_view word) {
  std::size_t columns = 0;
  for (std::size_t at = 0; at < word.size();) {
    const auto lead = static_cast<unsigned char>(word[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // "…" (E2 80 A6) and the other marks of the E2 block take one column.
    columns += length >= 3 && lead != 0xE2 ? 2 : 1;
    at += length;
  }
  return columns;
}

// The text from column on, its line broken at blanks, each further line behind indent, none
// past kWidth. Line breaks in the text count as blanks.
std::string Wrapped(std::string_view text, std::size_t column, const std::string& indent) {
  std::string out;
  bool first = true;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find_first_of(" \n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    if (column > indent.size() && column + (first ? 0 : 1) + Columns(word) > kWidth) {
      out += "\n" + indent;
      column = indent.size();
    } else if (!first) {
      out += ' ';
      ++column;
    }
    out += word;
    column += Columns(word);
    first = false;
  }
  return out;
}

// A blank that keeps the words on either side on one line ("key = value"); a plain one in the
// help as it is printed.
constexpr std::string_view kKeepTogether = "\u00A0";

// A paragraph of the help, each line behind indent.
std::string Paragraph(std::string_view text, const std::string& indent = "") {
  std::string wrapped(indent);
  wrapped += Wrapped(text, indent.size(), indent);
  wrapped += '\n';
  std::string paragraph;
  std::size_t from = 0;
  for (std::size_t at = wrapped.find(kKeepTogether); at != std::string::npos;
       at = wrapped.find(kKeepTogether, from)) {
    paragraph.append(wrapped, from, at - from);
    paragraph += ' ';
    from = at + kKeepTogether.size();
  }
  paragraph.append(wrapped, from);
  return paragraph;
}

// The text with each {name} of the system's words put in.
std::string WithSystemWords(std::string text) {
  const SystemWords& words = WordsOfSystem();
  const std::pair<std::string_view, const std::string*> names[] = {
      {"{config}", &words.configFile},
      {"{scheduler}", &words.scheduler},
  };
  for (const auto& [name, value] : names) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
      text.replace(at, name.size(), *value);
      at += value->size();
    }
  }
  return text;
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
    help += "  " + spelling + std::string(width + 2 - spelling.size(), ' ') +
            Wrapped(WithSystemWords(std::string(option.help)), indent.size(), indent) + "\n";
  }
  return help;
}

namespace {

// The formats and where a post's secrets travel.
std::string PostingHelp() {
  const std::string indent = "  ";
  return "Formats (post-format; format in a section), by platform and webhook URL:\n" +
         FormatsHelp() +
         Paragraph(
             "auto, the default, is the URL's platform's text message (msgtype for a URL "
             "the command does not know). A briefing longer than a message holds goes in "
             "parts, cut at line ends.",
             indent) +
         "\nWhere a post's secrets travel:\n" +
         Paragraph(
             "A plain http:// URL of a platform's host, or of a signed robot, is refused: "
             "its key or signature would cross the network unencrypted. Any other http:// "
             "URL gets a warning. Addresses of this machine (127.0.0.0/8, [::1], "
             "localhost) may be http. Nothing a run prints, posts to the alert or shows in "
             "the dry run holds a secret: replies are shown with their control characters "
             "escaped, and no problem with the configuration repeats a value.",
             indent) +
         "\nEvery morning, exactly once:\n" +
         Paragraph(
             "A run that posts keeps a ledger of what went out today, a file per "
             "configuration in " +
                 WordsOfSystem().stateFolder +
                 ": a run posts only to the groups not posted today, and two runs of one "
                 "configuration take turns. --status tells what went out, --force posts "
                 "again, deadline keeps a late run from posting, heartbeat tells a monitor, "
                 "days and timezone say which mornings are due, and --schedule sets up " +
                 WordsOfSystem().scheduler + ".",
             indent) +
         "\n";
}

// The configuration file and its sections.
std::string ConfigurationHelp() {
  const std::string indent = "  ";
  const SystemWords& words = WordsOfSystem();
  return "Configuration file:\n" +
         Paragraph("Options may also stand in " + words.configFile +
                       " or in the file that --config names: one \"key\u00A0=\u00A0value\" a "
                       "line, the key named as the long option (\"town\u00A0=\u00A0北京\", "
                       "\"dry-run\u00A0=\u00A0true\"), "
                       "UTF-8, lines starting with # are comments. Relative paths count from the "
                       "file's folder. The command line overrides the file. A default file that "
                       "cannot be read gets a warning and is left out; one named with --config "
                       "must be read. " +
                       words.privacy,
                   indent) +
         Paragraph("Below the top's keys, each section \"[post NAME]\" posts to one group: " +
                       SectionKeys(false) +
                       " where the group's differ from the top's (url it must have). Each town "
                       "and news section is fetched once for all groups, and each group gets its "
                       "own briefing. A section \"[alert]\" (" +
                       SectionKeys(true) +
                       ") is told when a post failed, every fetch failed, or a page lacked the "
                       "markers of its fields.",
                   indent) +
         "\n";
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
  return "Usage: " + std::string(kProgram) + " [OPTION]...\n  or:  " + std::string(kProgram) +
         " --help | --version\n\n" +
         Paragraph(
             "Fetches the weather of TOWN and nine headlines of a news section, exactly as "
             "the Tovrenic window's 查天气 and news buttons do, and writes the briefing: the "
             "weather block, the news block and, when a message is given, the "
             "daily-message block. The text is byte for byte what the window's 生成文本 "
             "writes to wx.txt. With --post it then goes to a group chat through the chat "
             "platform's group-robot webhook.") +
         "\nOptions:\n" + OptionsHelp() + "\n" +
         Paragraph("TOWN, TEXT and the message file are read in " + WordsOfSystem().encoding +
                   "; the configuration file is UTF-8 whatever the locale. A post carries the "
                   "message as typed, the characters GBK lacks too. Standard error gets one line "
                   "per fetch: the URL, the status or the failure text, the bytes received, and "
                   "the fields that came out empty with the marker the page lacked, or that were "
                   "cut at 1 MiB. A post adds a line per attempt; the webhook URL shows there "
                   "only as its host and path, its query as key=… and a secret in its path as "
                   "….") +
         "\n" + PostingHelp() + ConfigurationHelp() + ExitStatusHelp() + "Examples:\n" +
         WordsOfSystem().examples;
}

std::string VersionText() {
  return std::string(kProgram) + " (Tovrenic) " + TOVRENIC_VERSION + "\n";
}

}  // namespace tovrenic
