#pragma once

// The command line of tovrenic-briefing and its configuration file, both read through one table
// of options (Options()). Parsing only looks at the words: the town and the message stay as the
// bytes given, in the locale's encoding, until the briefing is prepared.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovrenic {

enum class OutputEncoding { Gbk, Utf8 };

// The shapes of the post: Auto, the one the webhook URL's platform takes; the two JSON shapes
// that the widespread group-robot webhooks take; each platform's own; and a template of the
// user's own.
enum class PostShape {
  Auto,
  MsgType,
  MsgUnderscoreType,
  Template,
  WeCom,
  WeComMarkdown,
  WeComImage,  // the preview as a picture
  DingTalk,
  DingTalkMarkdown,
  Feishu,
  Slack,
  Discord,
  Telegram,
  Ntfy,
};

inline constexpr int kDefaultMaxTimeSeconds = 300;

struct BriefingOptions {
  std::optional<std::string> town;
  std::string sectionPath = "/guonei";
  std::optional<std::string> message;
  std::optional<std::string> messageFile;  // "-" is standard input
  std::optional<std::string> outputFile;
  OutputEncoding encoding = OutputEncoding::Gbk;
  bool progress = false;
  std::optional<std::string> postUrl;
  PostShape postShape = PostShape::Auto;
  std::string postTemplateFile;  // with PostShape::Template
  std::string postSecret;        // a signed robot's secret; empty for none
  std::optional<std::string> postSecretFile;
  std::optional<std::string> imageFile;         // the preview drawn into this PNG
  int maxTimeSeconds = kDefaultMaxTimeSeconds;  // 0: no overall limit
  bool dryRun = false;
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
};

std::span<const OptionSpec> Options();
const OptionSpec* FindOption(std::string_view name);

// An option with its value, as the command line or the configuration file gave it.
struct Setting {
  const OptionSpec* option = nullptr;
  std::string value;
  int line = 0;  // in the configuration file; 0 on the command line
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
