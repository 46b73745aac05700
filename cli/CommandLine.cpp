/*
 * Turns the arguments behind the program name into a CommandLine through the option table, then
 * lays a configuration file's settings under it. ParseCommandLine stops at the first problem, or
 * as soon as an option's setter changes the action. Otherwise it records each accepted option as a
 * Setting that holds the index of the argument carrying its value. ApplyConfiguration runs
 * afterwards and uses those settings to decide which of the file's settings are replaced.
 * Exclusive groups are checked on each side separately: CommandLineConflict for the command line,
 * ExclusionProblem for the file.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <utility>

#include "cli/Shown.h"

namespace tovrenic {
namespace {

// Only action and problem are set; the options and settings stay at their defaults.
CommandLine Problem(std::string problem) {
  CommandLine line;
  line.action = CommandLine::Action::BadUsage;
  line.problem = std::move(problem);
  return line;
}

// "--message and --message-file exclude each other" when two options of one group were given.
std::optional<std::string> CommandLineConflict(const std::vector<Setting>& settings) {
  // Each pair is checked once (j > i), so the first clashing pair in argument order is the one
  // reported; group 0 means no group, so ungrouped options never clash.
  for (std::size_t i = 0; i < settings.size(); ++i) {
    for (std::size_t j = i + 1; j < settings.size(); ++j) {
      const OptionSpec& a = *settings[i].option;
      const OptionSpec& b = *settings[j].option;
      if (a.group != 0 && a.group == b.group && a.name != b.name) {
        return "--" + std::string(a.name) + " and --" + std::string(b.name) + " exclude each other";
      }
    }
  }
  return std::nullopt;
}

// An argument where an option was expected, as it may be shown: a URL without its secrets (its
// option was perhaps left out), anything else with its control characters escaped and cut short.
std::string ShownArgument(const std::string& argument) {
  // A URL standing where an option was expected may carry a token, so ShownUrl strips it rather
  // than echoing it in the problem.
  if (argument.find("://") != std::string::npos) return ShownUrl(argument);
  return Shown(argument, SecretList(), 80);
}

const OptionSpec* FindArgument(std::string_view name) {
  // Only the exact form "-x" is a short name: "-h" looks up shortName 'h', while "-ht" falls
  // through and is unknown.
  if (name.size() == 2 && name[0] == '-' && name[1] != '-') {
    for (const OptionSpec& option : Options()) {
      if (option.shortName == name[1]) return &option;
    }
    return nullptr;
  }
  return name.starts_with("--") ? FindOption(name.substr(2)) : nullptr;
}

bool GivenBefore(const std::vector<Setting>& settings, const OptionSpec& option) {
  return std::any_of(settings.begin(), settings.end(),
                     [&](const Setting& s) { return s.option == &option; });
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" is refused here, but a value "-" (standard input) never reaches this check,
    // because the option before it consumes it as its value.
    if (!argument.starts_with("-") || argument == "-") {
      return Problem("unexpected argument \"" + ShownArgument(argument) + "\"");
    }
    // The name runs up to the first '=': "--town=Foo" gives name "--town" and value "Foo", while
    // "-t=x" gives name "-t".
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const OptionSpec* option = FindArgument(name);
    if (option == nullptr) return Problem("unknown option " + name);
    if (!option->onCommandLine) {
      return Problem(name + " cannot be given on the command line, where other users see it: " +
                     "put it in the configuration file, or name a file that holds it with " + name +
                     "-file");
    }

    // A flag keeps "true" and an argument index of -1.
    std::string value = "true";
    int at = -1;
    if (option->valueName.empty()) {
      if (equals != std::string::npos) return Problem(name + " takes no value");
    } else if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
      at = static_cast<int>(i);
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken whatever it looks like: "--town --help" sets the town to
      // "--help".
      value = arguments[++i];
      at = static_cast<int>(i);
    } else {
      return Problem(name + " needs a value");
    }
    // Repetition is caught after the value is taken but before the setter runs, so no setter sees
    // the same option twice.
    if (GivenBefore(line.settings, *option)) return Problem(name + " is given twice");

    if (std::optional<std::string> bad = option->set(line, value)) {
      return Problem(name + " " + *bad);
    }
    // A setter that changes the action ends parsing at once: later arguments go unread and the
    // setting is not recorded. So with "--message x --message-file y --help", help wins over the
    // conflict.
    if (line.action != CommandLine::Action::Run) return line;
    line.settings.push_back({option, std::move(value), 0, at});
  }
  if (std::optional<std::string> conflict = CommandLineConflict(line.settings)) {
    return Problem(*conflict);
  }
  return line;
}

std::optional<std::string> ExclusionProblem(const std::vector<Setting>& settings,
                                            const std::string& path,
                                            std::string (*key)(const OptionSpec&)) {
  // Reports the earliest later setting that clashes, naming it first with its line and the earlier
  // one's line in parentheses.
  for (std::size_t j = 0; j < settings.size(); ++j) {
    for (std::size_t i = 0; i < j; ++i) {
      const OptionSpec& first = *settings[i].option;
      const OptionSpec& later = *settings[j].option;
      if (first.group != 0 && first.group == later.group && first.name != later.name) {
        return path + ":" + std::to_string(settings[j].line) + ": " + key(later) + " and " +
               key(first) + " (line " + std::to_string(settings[i].line) + ") exclude each other";
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> ApplyConfiguration(CommandLine& line, const std::string& path,
                                              const std::vector<Setting>& configSettings) {
  // What the command line gives, or another option of its group, replaces the file's.
  const auto overridden = [&](const OptionSpec& option) {
    return std::any_of(line.settings.begin(), line.settings.end(), [&](const Setting& given) {
      return given.option == &option || (option.group != 0 && given.option->group == option.group);
    });
  };
  // Merged starts from the defaults; the file's settings are set first and the command line's are
  // set again over them, so the command line wins.
  CommandLine merged;
  std::vector<Setting> kept;
  for (const Setting& setting : configSettings) {
    const std::string where = path + ":" + std::to_string(setting.line) + ": ";
    const std::string name(setting.option->name);
    // Duplicates in the file are reported even for an option the command line replaces.
    const auto earlier = std::find_if(kept.begin(), kept.end(),
                                      [&](const Setting& s) { return s.option == setting.option; });
    if (earlier != kept.end()) {
      return where + name + " is given twice (first on line " + std::to_string(earlier->line) + ")";
    }
    kept.push_back(setting);
    // An overridden setting stays in kept, so the exclusion check still reports the file's own
    // clashing pair.
    if (overridden(*setting.option)) continue;
    if (std::optional<std::string> bad = setting.option->set(merged, setting.value)) {
      return where + name + " " + *bad;
    }
  }
  if (std::optional<std::string> conflict = ExclusionProblem(
          kept, path, [](const OptionSpec& option) { return std::string(option.name); })) {
    return conflict;
  }
  // The same setter accepted these values while parsing, so its result is discarded here.
  for (const Setting& setting : line.settings) (void)setting.option->set(merged, setting.value);
  // Only the options change; the line's action, configFile and settings stay as parsed.
  line.options = std::move(merged.options);
  return std::nullopt;
}

}  // namespace tovrenic
