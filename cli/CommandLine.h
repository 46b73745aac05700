#pragma once

// The command line of tovrenic-briefing and its configuration file, both read through one table
// of options (Options()). The town and the message are held as UTF-8: the configuration file's
// bytes are, and the command line's are converted from the locale's encoding before they are
// set (TextOptionsToUtf8). Paths stay in the encoding the system opens them with.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Calendar.h"
#include "cli/Platform.h"
#include "cli/TimeZone.h"

namespace tovrenic {

enum class OutputEncoding { Gbk, Utf8 };

inline constexpr int kDefaultMaxTimeSeconds = 300;

struct BriefingOptions {
  std::optional<std::string> town;  // UTF-8
  std::string sectionPath = "/guonei";
  std::optional<std::string> message;      // UTF-8
  std::optional<std::string> messageFile;  // "-" is standard input; read in the locale's encoding
  std::optional<std::string> outputFile;
  OutputEncoding encoding = OutputEncoding::Gbk;
  bool progress = false;
  std::optional<std::string> postUrl;
  std::string postFormat = "auto";  // a format of the platforms' table, or auto
  std::string postTemplateFile;     // behind "template:"
  std::string postSecret;           // a signed robot's secret, as the file holds it; empty for none
  std::optional<std::string> postSecretFile;
  std::optional<std::string> imageFile;  // the preview drawn into this PNG
  Mention mention;
  int maxTimeSeconds = kDefaultMaxTimeSeconds;  // 0: no overall limit
  bool dryRun = false;
  bool force = false;                          // post to every group whatever the ledger says
  bool status = false;                         // tell what went out today, and do nothing else
  std::optional<std::string> heartbeatUrl;     // pinged after every run
  std::optional<int> deadline;                 // minutes since midnight: no first post after it
  Days days = Days::Daily;                     // the days a group's briefing is for
  std::optional<TimeZone> timeZone;            // where "today" is reckoned; the system's if not
  std::optional<std::optional<int>> schedule;  // --schedule: a time of day, or nothing for off
};

struct CommandLine;

// One option: its long name (also its key in the configuration file), the name of its value in
// the help (empty for a flag, which takes none), its help text and what it sets.
struct OptionSpec {
  std::string_view name;
  std::string_view valueName;
  std::string_view help;  // UTF-8; a line break continues under the text's column
  bool inConfig;          // may stand in the configuration file
  int group;              // the options of one group other than 0 exclude each other
  // For a configuration file: the value is a path (behind this prefix) that, when relative,
  // counts from the file's folder. Null when the value is no path.
  const char* pathAfter;
  // Takes the value, "true" for a flag given on the command line; the problem, without the
  // option's name, when the value is bad.
  std::optional<std::string> (*set)(CommandLine& line, const std::string& value);
  char shortName = '\0';
  // A secret may stand only in a file: on the command line other users would see it (ps).
  bool onCommandLine = true;
  // The value is text (the town, the message): UTF-8 in the configuration file, converted from
  // the locale's encoding on the command line.
  bool text = false;
};

std::span<const OptionSpec> Options();
const OptionSpec* FindOption(std::string_view name);

// An option with its value, as the command line or the configuration file gave it.
struct Setting {
  const OptionSpec* option = nullptr;
  std::string value;
  int line = 0;       // in the configuration file; 0 on the command line
  int argument = -1;  // on the command line: the index of the argument that holds the value
};

struct CommandLine {
  enum class Action { Run, Help, Version, BadUsage };
  Action action = Action::Run;
  BriefingOptions options;
  std::optional<std::string> configFile;  // --config
  std::vector<Setting> settings;          // the command line's, in their order
  std::string problem;                    // with BadUsage: what is wrong, in one line
};

// The arguments behind the program name, left to right; the first problem, --help or --version
// decides. Options take their value as the next argument or behind "=".
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// "FILE:5: message-file and message (line 2) exclude each other" when two settings of one group
// stand among these (a section's, the top's); key names an option as the file writes it.
std::optional<std::string> ExclusionProblem(const std::vector<Setting>& settings,
                                            const std::string& path,
                                            std::string (*key)(const OptionSpec&));

// The options of the configuration file's settings with the command line's over them: an
// option given on the command line replaces the file's, and so does another of its group. The
// problem (naming the file and line) when a setting is bad.
std::optional<std::string> ApplyConfiguration(CommandLine& line, const std::string& path,
                                              const std::vector<Setting>& configSettings);

// The short usage shown beside a problem, the options' lines of the help, the whole help with
// its examples, and the version line. All UTF-8.
std::string UsageText();
std::string OptionsHelp();
std::string HelpText();
std::string VersionText();

}  // namespace tovrenic
