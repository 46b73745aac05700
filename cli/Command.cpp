#include "cli/Command.h"

#include <chrono>
#include <optional>
#include <utility>

#include "cli/ConfigFile.h"
#include "cli/ErrorStream.h"
#include "cli/Groups.h"
#include "cli/InputFile.h"
#include "cli/Morning.h"
#include "cli/RunSteps.h"
#include "cli/Schedule.h"
#include "report/ReportFile.h"

namespace tovrenic {
namespace {

int BadUsage(const CommandContext& context, const std::string& problem,
             const SecretList& secrets = {}) {
  context.write(
      Stream::Error,
      context.locale.FromUtf8("tovrenic-briefing: " + ShownLine(problem, secrets, kLongestLine) +
                              "\n" + UsageText() + "Run tovrenic-briefing --help for more.\n"));
  return kBadUsage;
}

// The command line's town and message in UTF-8, as the configuration file holds them and a post
// sends them: from the arguments as the system handed them over in UTF-8 where it did (Windows),
// else converted from the locale's encoding. A problem for the usage message, or nothing.
std::optional<std::string> TextOptionsToUtf8(CommandLine& line, const CommandContext& context) {
  for (Setting& setting : line.settings) {
    if (!setting.option->text) continue;
    std::optional<std::string> utf8;
    const auto index = static_cast<std::size_t>(setting.argument);
    if (setting.argument >= 0 && index < context.argumentsUtf8.size()) {
      utf8 = context.argumentsUtf8[index];
    } else {
      utf8 = context.locale.ToUtf8(setting.value);
    }
    if (!utf8) {
      return "the " + std::string(setting.option->name) + " is not valid " +
             context.locale.charset() + " text";
    }
    setting.value = std::move(*utf8);
    (void)setting.option->set(line, setting.value);
  }
  return std::nullopt;
}

// The configuration file's options under the command line's. A file named with --config must be
// read. The default file may be missing; one that cannot be read (a HOME kept across sudo that
// the user may not enter) gets a warning, as git and curl treat their own defaults, and the
// run goes on without it. configPath is the file read, if any. A problem for the usage message,
// or nothing.
std::optional<std::string> Configure(CommandLine& line, const CommandContext& context,
                                     ConfigFile& config, std::string& configPath) {
  const std::optional<std::string> path = line.configFile ? line.configFile : DefaultConfigPath();
  if (!path) return std::nullopt;
  const FileRead read = ReadFileBounded(*path, kInputFileLimit);
  if (!read.bytes) {
    const std::string problem = UnreadFileProblem("configuration file", *path, read);
    if (line.configFile) return problem;
    if (!read.missing) {
      context.write(Stream::Error, context.locale.FromUtf8("tovrenic-briefing: warning: " +
                                                           problem + "; going on without it\n"));
    }
    return std::nullopt;
  }
  configPath = *path;
  config = ParseConfigFile(*read.bytes, *path, context.locale);
  if (!config.problem.empty()) return config.problem;
  if (config.holdsPost && ReadableByOthers(*path)) {
    context.write(Stream::Error,
                  context.locale.FromUtf8("tovrenic-briefing: warning: " + *path +
                                          " holds the webhook URL, a secret, and other users "
                                          "may read it; run: chmod 600 " +
                                          *path + "\n"));
  }
  return ApplyConfiguration(line, *path, config.settings);
}

// The briefing into the output file or onto standard output; false when it could not be.
bool WriteBriefing(const CommandContext& context, const BriefingOptions& options,
                   const std::string& bytes, ErrorStream& errors) {
  if (options.outputFile) {
    const WriteOutcome written = WriteFileReplacing(*options.outputFile, bytes);
    if (!written.written) {
      errors.Line("tovrenic-briefing: cannot write " + *options.outputFile + ": " + written.reason);
    }
    return written.written;
  }
  if (options.dryRun) return true;  // standard output carries the messages
  if (!context.write(Stream::Output, bytes)) {
    errors.Line("tovrenic-briefing: cannot write the briefing: " + LastSystemError());
    return false;
  }
  return true;
}

// Every group's briefing, each town's and news section's fetches made once, each fetch's line on
// standard error. --max-time bounds all fetches together: past it the fetch under way gives up
// and the rest are not made.
std::vector<BriefingRun> FetchAll(const CommandContext& context, const BriefingOptions& options,
                                  const std::vector<BriefingRequest>& requests, ErrorStream& errors,
                                  std::vector<FetchRecord>& fetches) {
  std::optional<CancelToken> deadline;
  if (options.maxTimeSeconds > 0) {
    deadline.emplace(CancelToken::Clock::now() + std::chrono::seconds(options.maxTimeSeconds));
  }
  Fetching fetching;
  fetching.request = context.fetch;
  fetching.control.cancel = deadline ? &*deadline : nullptr;
  fetching.events.started = [&](int number, const Text& url) {
    errors.FetchStarted(number, kBriefingFetches, url);
  };
  fetching.events.finished = [&](const FetchRecord& fetch) {
    fetches.push_back(fetch);
    errors.Line(TextToUtf8(DiagnosticLine(fetch)));
  };
  std::vector<BriefingRun> runs = RunBriefings(requests, fetching);
  errors.Wipe();
  return runs;
}

// What the run's groups came to, kept in the ledger; whether every group due today now has the
// briefing.
bool Record(RunLedger* ledger, const DueGroups& due, const std::vector<GroupOutcome>& outcomes,
            const LocalMoment& when) {
  bool everyDue = !due.tooLate;
  for (std::size_t index = 0; index < outcomes.size(); ++index) {
    const GroupOutcome& outcome = outcomes[index];
    if (!outcome.attempted) continue;
    everyDue = everyDue && outcome.posted;
    if (ledger != nullptr) {
      ledger->Record(due.plan.groups[index], when, outcome.posted, outcome.reason);
    }
  }
  return everyDue;
}

// Whether a group's days are judged by the calendar.
bool UsesCalendar(const RunPlan& plan) {
  return std::any_of(plan.groups.begin(), plan.groups.end(), [](const PostGroup& group) {
    return group.options.days == Days::Workdays || group.options.days == Days::RestDays;
  });
}

// The user's holidays.txt in the configuration folder over the schedules built in, when a
// group's days need them. A wrong line is a problem for the usage message.
std::optional<std::string> LoadCalendar(const RunPlan& plan, Calendar& calendar) {
  const std::optional<std::string> folder = ConfigFolder();
  if (!UsesCalendar(plan) || !folder) return std::nullopt;
  const std::string path = *folder + kHolidaysFile;
  const FileRead read = ReadFileBounded(path, kInputFileLimit);
  if (!read.bytes) {
    return read.missing ? std::nullopt
                        : std::optional(UnreadFileProblem("holidays file", path, read));
  }
  return calendar.AddFile(*read.bytes, path);
}

// When a group keeps China's working days and no schedule covers this year: a warning every run
// (the days are then Monday to Friday), and a line for the alert once a day.
std::vector<std::string> CalendarGap(const RunPlan& plan, const Today& today, RunLedger* ledger,
                                     ErrorStream& errors) {
  const int year = today.date.year;
  if (!UsesCalendar(plan) || today.calendar.Covers(year)) return {};
  const std::string gap = "the holiday schedule of " + std::to_string(year) +
                          " is not known, so working days are taken as Monday to Friday: add "
                          "its holidays and make-up days to " +
                          ConfigFolder().value_or("the configuration folder/") + kHolidaysFile +
                          " (\"" + std::to_string(year) + "-01-01 rest 元旦\", a line a day)";
  errors.Line("tovrenic-briefing: warning: " + gap);
  const std::string note = "calendar " + std::to_string(year);
  if (ledger == nullptr || ledger->Noted(today.start.Day(), note)) return {};
  ledger->Note(today.start.Day(), note);
  return {gap};
}

// The ledger of a run that posts, read under its lock (waiting within --max-time), or for
// --status and --dry-run without it; null for a run that keeps none.
std::unique_ptr<RunLedger> OpenLedger(const BriefingOptions& options, const RunPlan& plan,
                                      const std::string& configPath,
                                      std::vector<std::string>& warnings, bool& timedOut) {
  const bool posts = std::any_of(plan.groups.begin(), plan.groups.end(),
                                 [](const PostGroup& group) { return group.options.postUrl; });
  if (!posts) return nullptr;
  std::optional<FileLock::Clock::time_point> lockDeadline;
  if (options.maxTimeSeconds > 0) {
    lockDeadline = FileLock::Clock::now() + std::chrono::seconds(options.maxTimeSeconds);
  }
  return RunLedger::Open(configPath, options.dryRun || options.status, lockDeadline, warnings,
                         timedOut);
}

// The exit status of a run from its fetches, posts and deadlines. A run that posted nothing,
// every group having had its briefing before, ends well whatever its fetches gave.
int ExitStatus(const std::vector<FetchRecord>& fetches, bool fetched, const DueGroups& due,
               const std::vector<GroupOutcome>& outcomes, std::optional<int> delivery,
               bool written) {
  const bool postedBefore =
      std::none_of(outcomes.begin(), outcomes.end(),
                   [](const GroupOutcome& outcome) { return outcome.attempted; }) &&
      std::any_of(due.plan.groups.begin(), due.plan.groups.end(),
                  [](const PostGroup& group) { return group.skipPost; }) &&
      !due.tooLate;
  BriefingRun all;
  all.fetches = fetches;
  int status = !fetched || postedBefore ? kAllFieldsFound : FetchesExitStatus(all);
  if (delivery) status = FirstStatus(status, *delivery);
  if (due.tooLate) status = FirstStatus(status, kTooLate);
  return written ? status : kNotWritten;
}

// The run once its groups are prepared: today's ledger read under its lock, the groups due
// fetched for, written and posted, what went out recorded, and the heartbeat.
int RunPrepared(const CommandContext& context, const BriefingOptions& options, RunPlan plan,
                std::vector<BriefingRequest> requests, const std::string& configPath,
                const SecretList& secrets, Today& today, std::vector<std::string>& warnings) {
  const TimeZone zone = options.timeZone.value_or(TimeZone::System());
  const auto now = [&context, &zone] {
    return zone.At(context.wallClock ? context.wallClock() : std::chrono::system_clock::now());
  };
  const LocalMoment start = now();
  today.start = start;
  today.date = Date{start.year, start.month, start.day};
  bool timedOut = false;
  std::unique_ptr<RunLedger> ledger = OpenLedger(options, plan, configPath, warnings, timedOut);
  ErrorStream errors(context.write, context.locale, options.progress || context.errorIsTerminal,
                     secrets);
  for (const std::string& warning : warnings) errors.Line("tovrenic-briefing: warning: " + warning);
  if (options.status) {
    return context.write(Stream::Output,
                         context.locale.FromUtf8(StatusText(plan, ledger.get(), today)))
               ? kAllFieldsFound
               : kNotWritten;
  }
  if (timedOut) {
    errors.Line(
        "tovrenic-briefing: another run of this configuration still held its ledger when "
        "--max-time ran out: this run posted nothing");
    if (options.heartbeatUrl) Heartbeat(context, *options.heartbeatUrl, false, errors, secrets);
    return kTimeRanOut;
  }
  std::vector<std::string> gaps = CalendarGap(plan, today, ledger.get(), errors);
  DueGroups due = SortGroups(std::move(plan), std::move(requests), ledger.get(), today, errors);
  due.alertLines.insert(due.alertLines.end(), gaps.begin(), gaps.end());
  std::vector<FetchRecord> fetches;  // each made once, whatever the groups that use it
  const std::vector<BriefingRun> runs =
      due.plan.groups.empty() ? std::vector<BriefingRun>()
                              : FetchAll(context, options, due.requests, errors, fetches);
  bool written = true;
  if (!due.plan.sections) {
    const Text report = JoinReport(runs.front().briefing);
    const std::string bytes =
        options.encoding == OutputEncoding::Utf8 ? TextToUtf8(report) : report.str();
    written = WriteBriefing(context, options, bytes, errors);
  }
  std::vector<GroupOutcome> outcomes;
  const std::optional<int> delivery =
      DeliverAll(context, due.plan, runs, fetches, errors, secrets, due.alertLines, outcomes);
  const bool everyDue = Record(ledger.get(), due, outcomes, now());
  const int status = ExitStatus(fetches, !runs.empty(), due, outcomes, delivery, written);
  if (ledger) {
    if (std::optional<std::string> problem = ledger->Save(start, status)) {
      errors.Line("tovrenic-briefing: warning: " + *problem);
    }
  }
  if (options.heartbeatUrl && !options.dryRun) {
    Heartbeat(context, *options.heartbeatUrl, everyDue, errors, secrets);
  }
  return status;
}

}  // namespace

int RunCommand(const CommandContext& context) {
  CommandLine command = ParseCommandLine(context.arguments);
  if (command.action == CommandLine::Action::Help) {
    return context.write(Stream::Output, context.locale.FromUtf8(HelpText())) ? kAllFieldsFound
                                                                              : kNotWritten;
  }
  if (command.action == CommandLine::Action::Version) {
    return context.write(Stream::Output, VersionText()) ? kAllFieldsFound : kNotWritten;
  }
  if (command.action == CommandLine::Action::BadUsage) return BadUsage(context, command.problem);
  if (std::optional<std::string> problem = TextOptionsToUtf8(command, context)) {
    return BadUsage(context, *problem);
  }
  ConfigFile config;
  std::string configPath;
  if (std::optional<std::string> problem = Configure(command, context, config, configPath)) {
    return BadUsage(context, *problem);
  }
  if (command.options.schedule) {
    const std::string path = command.configFile.value_or(DefaultConfigPath().value_or(""));
    return Schedule(context, ScheduleRequest{*command.options.schedule},
                    command.options.timeZone.value_or(TimeZone::System()), path,
                    !command.configFile);
  }
  RunPlan plan;
  if (std::optional<std::string> problem = PlanRun(command, configPath, config.sections, plan)) {
    return BadUsage(context, *problem);
  }
  std::vector<BriefingRequest> requests;
  SecretList secrets;
  std::vector<std::string> warnings;
  const BriefingOptions& options = command.options;
  if (options.heartbeatUrl) {
    AddHeartbeatSecrets(*options.heartbeatUrl, secrets);
    if (std::optional<std::string> problem = HeartbeatProblem(*options.heartbeatUrl)) {
      return BadUsage(context, *problem, secrets);
    }
  }
  if (std::optional<std::string> problem =
          PrepareGroups(context, plan, configPath, requests, secrets, warnings)) {
    return BadUsage(context, *problem, secrets);
  }
  Today today;
  if (std::optional<std::string> problem = LoadCalendar(plan, today.calendar)) {
    return BadUsage(context, *problem, secrets);
  }
  return RunPrepared(context, options, std::move(plan), std::move(requests), configPath, secrets,
                     today, warnings);
}

}  // namespace tovrenic
