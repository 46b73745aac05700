#include "cli/Command.h"

#include <chrono>
#include <optional>
#include <utility>

#include "cli/ConfigFile.h"
#include "cli/Groups.h"
#include "cli/InputFile.h"
#include "report/ReportFile.h"

namespace tovrenic {
namespace {

// Standard error: the diagnostics lines, and with progress one line that is redrawn in place
// and wiped before anything else is written.
class ErrorStream {
 public:
  ErrorStream(const CommandContext& context, bool progress)
      : context_(context), progress_(progress) {}

  void line(std::string_view localeText) {
    wipe();
    context_.write(Stream::Error, std::string(localeText) + "\n");
  }
  void utf8Line(std::string_view utf8) { line(context_.locale.FromUtf8(utf8)); }

  void fetchStarted(int number, const Text& url) {
    std::string bar(static_cast<std::size_t>(kBriefingFetches), '.');
    bar.replace(0, static_cast<std::size_t>(number - 1), static_cast<std::size_t>(number - 1), '#');
    show("[" + bar + "] " + std::to_string(number) + "/" + std::to_string(kBriefingFetches) + " " +
         context_.locale.FromText(url));
  }

  void postStarted(const std::string& what) { show(context_.locale.FromUtf8(what)); }

  void wipe() {
    if (shown_ == 0) return;
    std::string blank(shown_ + 2, ' ');
    blank.front() = '\r';
    blank.back() = '\r';
    context_.write(Stream::Error, blank);
    shown_ = 0;
  }

 private:
  void show(const std::string& text) {
    if (!progress_) return;
    wipe();
    context_.write(Stream::Error, "\r" + text);
    shown_ = text.size();
  }

  const CommandContext& context_;
  bool progress_;
  std::size_t shown_ = 0;
};

int BadUsage(const CommandContext& context, const std::string& problem) {
  context.write(Stream::Error,
                context.locale.FromUtf8("tovrenic-briefing: " + problem + "\n" + UsageText() +
                                        "Run tovrenic-briefing --help for more.\n"));
  return kBadUsage;
}

// The configuration file's options under the command line's. A file named with --config must be
// read. The default file may be missing; one that cannot be read (a HOME kept across sudo that
// the user may not enter) gets a warning, as git and curl treat their own defaults, and the
// run goes on without it. A problem for the usage message, or nothing.
std::optional<std::string> Configure(CommandLine& line, const CommandContext& context,
                                     ConfigFile& config, std::string& configPath) {
  const std::optional<std::string> path = line.configFile ? line.configFile : DefaultConfigPath();
  if (!path) return std::nullopt;
  configPath = *path;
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

// The template's text, checked before anything is fetched.
std::optional<std::string> LoadTemplate(const BriefingOptions& options, std::string& text) {
  if (options.postShape != PostShape::Template) return std::nullopt;
  const FileRead read = ReadFileBounded(options.postTemplateFile, kInputFileLimit);
  if (!read.bytes) return UnreadFileProblem("post template", options.postTemplateFile, read);
  if (std::optional<std::string> problem = TemplateProblem(*read.bytes)) {
    return "the post template " + options.postTemplateFile + " " + *problem;
  }
  text = *read.bytes;
  return std::nullopt;
}

// WeCom's picture message takes a picture of at most 2 MB.
constexpr std::size_t kWeComPictureLimit = std::size_t{2} << 20;

// A secret is a line of a few dozen characters.
constexpr std::size_t kSecretFileLimit = 4096;

// The signing secret from --secret-file: the file's text without its final line end. Warns when
// other users may read the file. A problem for the usage message, or nothing.
std::optional<std::string> LoadSecret(const CommandContext& context, BriefingOptions& options) {
  if (!options.postSecretFile) return std::nullopt;
  const std::string& path = *options.postSecretFile;
  const FileRead read = ReadFileBounded(path, kSecretFileLimit);
  if (!read.bytes) {
    return read.tooLarge ? "the secret file " + path + " holds more than a secret (4 KiB)"
                         : "cannot read the secret file " + path + ": " + read.reason;
  }
  std::string secret = *read.bytes;
  if (secret.ends_with('\n')) secret.pop_back();
  if (secret.ends_with('\r')) secret.pop_back();
  if (secret.empty()) return "the secret file " + path + " is empty";
  if (secret.find_first_of("\r\n") != std::string::npos) {
    return "the secret file " + path + " holds more than one line";
  }
  if (ReadableByOthers(path)) {
    context.write(Stream::Error,
                  context.locale.FromUtf8("tovrenic-briefing: warning: other users may read "
                                          "the secret file " +
                                          path + "; run: chmod 600 " + path + "\n"));
  }
  options.postSecret = std::move(secret);
  return std::nullopt;
}

// Only DingTalk's and Feishu's robots are signed: a secret for any other would silently go
// unused, and the robot refuse every post.
std::optional<std::string> UnusedSecret(const BriefingOptions& options) {
  if (options.postSecret.empty() || !options.postUrl) return std::nullopt;
  const Platform platform = MakeDestination(*options.postUrl, options.postShape).platform;
  if (platform == Platform::DingTalk || platform == Platform::Feishu) return std::nullopt;
  return "a secret signs the posts to DingTalk and Feishu robots, and the URL " +
         ShownUrl(*options.postUrl) +
         " is neither's: name the platform with post-format (format in a section)";
}

// The briefing into the output file or onto standard output; false when it could not be.
bool WriteBriefing(const CommandContext& context, const BriefingOptions& options,
                   const std::string& bytes, ErrorStream& errors) {
  if (options.outputFile) {
    const WriteOutcome written = WriteFileReplacing(*options.outputFile, bytes);
    if (!written.written) {
      errors.utf8Line("tovrenic-briefing: cannot write " + *options.outputFile + ": " +
                      written.reason);
    }
    return written.written;
  }
  if (options.dryRun) return true;  // standard output carries the JSON
  if (!context.write(Stream::Output, bytes)) {
    errors.utf8Line("tovrenic-briefing: cannot write the briefing: " + LastSystemError());
    return false;
  }
  return true;
}

// The post of one group, or with --dry-run what would be posted on standard output. The exit
// status it calls for: kPostFailed, kNotWritten when the dry run's output could not be printed,
// or nothing. A failed post's reason goes to failure, for the alert.
std::optional<int> Deliver(const CommandContext& context, const PostGroup& group,
                           const std::string& briefing, bool everyFetchFailed, ErrorStream& errors,
                           std::string* failure = nullptr) {
  const BriefingOptions& options = group.options;
  const std::string label = group.Label();
  const Destination destination =
      MakeDestination(options.postUrl.value_or(std::string()), options.postShape,
                      options.postSecret, group.templateText);
  if (options.dryRun) {
    // The requests as they would go, unsigned: a dry run neither needs nor shows a signature.
    Destination unsigned_ = destination;
    unsigned_.secret.clear();
    const std::vector<std::string> parts = SplitForDestination(unsigned_, briefing);
    std::string out;
    for (std::size_t index = 0; index < parts.size(); ++index) {
      const PostRequest request = BuildPostRequest(unsigned_, parts[index], 0);
      if (options.postUrl) {
        const std::string part = parts.size() == 1 ? ""
                                                   : "part " + std::to_string(index + 1) + " of " +
                                                         std::to_string(parts.size()) + ", ";
        errors.utf8Line("dry run: " + label + part + std::to_string(request.body.size()) +
                        " bytes not posted to " + ShownUrl(*options.postUrl) +
                        (destination.secret.empty() ? "" : " (signed when posted)"));
      }
      out += request.body + "\n";
    }
    if (context.write(Stream::Output, out)) return std::nullopt;
    errors.utf8Line("tovrenic-briefing: cannot write the post: " + LastSystemError());
    return kNotWritten;
  }
  if (!options.postUrl) return std::nullopt;
  if (everyFetchFailed) {
    const std::string line = label + "every fetch failed; the bare skeleton is not posted";
    if (failure != nullptr) *failure = line;
    errors.utf8Line("tovrenic-briefing: " + line);
    return std::nullopt;
  }
  if (destination.shape == PostShape::WeComImage && briefing.size() > kWeComPictureLimit) {
    const std::string line = label + "the preview was not posted to " + ShownUrl(*options.postUrl) +
                             ": its PNG of " + std::to_string(briefing.size()) +
                             " bytes is more than the 2 MB WeCom takes";
    if (failure != nullptr) *failure = line;
    errors.utf8Line("tovrenic-briefing: " + line);
    return kPostFailed;
  }
  PostSettings post = context.post;
  // --max-time bounds each group's post too, counted from its start.
  if (options.maxTimeSeconds > 0 && !post.deadline) {
    const auto now = post.now ? post.now() : PostSettings::Clock::now();
    post.deadline = now + std::chrono::seconds(options.maxTimeSeconds);
  }
  post.label = label;
  post.attemptStarted = [&](const std::string& what) { errors.postStarted(what); };
  post.report = [&](const std::string& line) { errors.utf8Line(line); };
  std::optional<std::string> notPosted = PostBriefing(destination, briefing, post);
  errors.wipe();
  if (!notPosted) return std::nullopt;
  if (failure != nullptr) *failure = std::move(*notPosted);
  return kPostFailed;
}

// What went wrong in a run, as the alert tells it (UTF-8, a line each); empty when nothing did.
std::string AlertText(const std::vector<std::string>& failedPosts,
                      const std::vector<FetchRecord>& fetches) {
  std::string text;
  for (const std::string& failure : failedPosts) text += failure + "\n";
  bool everyFailed = !fetches.empty();
  for (const FetchRecord& fetch : fetches) everyFailed = everyFailed && fetch.failed;
  if (everyFailed) {
    text +=
        "every fetch failed, the first with " + TextToUtf8(DiagnosticLine(fetches.front())) + "\n";
  } else {
    std::string empty;
    for (const FetchRecord& fetch : fetches) {
      if (!fetch.failed && fetch.AnyFieldEmptyOrCut())
        empty += TextToUtf8(DiagnosticLine(fetch)) + "\n";
    }
    if (!empty.empty()) {
      text += "fields came out empty: the site has probably changed its pages\n" + empty;
    }
  }
  return text.empty() ? text : "tovrenic-briefing: the morning's run went wrong\n" + text;
}

// Every group's secret, template and request, and the alert's secret and template, before
// anything is fetched. A problem for the usage message, or nothing.
std::optional<std::string> PrepareGroups(const CommandContext& context, RunPlan& plan,
                                         std::vector<BriefingRequest>& requests) {
  for (PostGroup& group : plan.groups) {
    std::optional<std::string> problem = LoadSecret(context, group.options);
    if (!problem) problem = LoadTemplate(group.options, group.templateText);
    if (!problem) problem = UnusedSecret(group.options);
    PreparedRequest prepared = PrepareRequest(group.options, context.locale);
    if (!problem && !prepared.request) problem = prepared.problem;
    if (problem) return group.Label() + *problem;
    requests.push_back(std::move(*prepared.request));
  }
  if (plan.alert) {
    std::optional<std::string> problem = LoadSecret(context, plan.alert->options);
    if (!problem) problem = LoadTemplate(plan.alert->options, plan.alert->templateText);
    if (!problem) problem = UnusedSecret(plan.alert->options);
    if (problem) return plan.alert->Label() + *problem;
  }
  return std::nullopt;
}

// The group's preview drawn into a PNG, and written to its image file when it names one; nothing
// when it could not be drawn or written, with the reason on standard error and in failure.
std::optional<std::string> Picture(const CommandContext& context, const PostGroup& group,
                                   const Briefing& briefing, ErrorStream& errors,
                                   std::string& failure) {
  const std::string label = group.Label();
  std::string problem = "this tovrenic-briefing cannot draw";
  std::optional<std::string> png;
  if (context.drawPreview) png = context.drawPreview(briefing, problem);
  if (!png) {
    failure = label + "the preview was not drawn: " + problem;
    errors.utf8Line("tovrenic-briefing: " + failure);
    return std::nullopt;
  }
  if (group.options.imageFile) {
    const WriteOutcome written = WriteFileReplacing(*group.options.imageFile, *png);
    if (!written.written) {
      failure = label + "cannot write " + *group.options.imageFile + ": " + written.reason;
      errors.utf8Line("tovrenic-briefing: " + failure);
      return std::nullopt;
    }
  }
  return png;
}

// Each group's post, then the alert when the run went wrong. The exit status the posts call
// for (the lowest), or nothing.
std::optional<int> DeliverAll(const CommandContext& context, const RunPlan& plan,
                              const std::vector<BriefingRun>& runs,
                              const std::vector<FetchRecord>& fetches, ErrorStream& errors) {
  std::optional<int> delivery;
  const auto count = [&delivery](std::optional<int> status) {
    if (status && (!delivery || *status < *delivery)) delivery = status;
  };
  std::vector<std::string> failedPosts;
  for (std::size_t index = 0; index < plan.groups.size(); ++index) {
    const PostGroup& group = plan.groups[index];
    std::string failure;
    const bool posted = group.options.postShape == PostShape::WeComImage;
    std::optional<std::string> picture;
    if (group.options.imageFile || posted) {
      picture = Picture(context, group, runs[index].briefing, errors, failure);
      if (!picture) count(group.options.imageFile ? kNotWritten : kPostFailed);
      if (!failure.empty()) failedPosts.push_back(std::exchange(failure, std::string()));
    }
    if (!posted) {
      count(Deliver(context, group, TextToUtf8(JoinReport(runs[index].briefing)),
                    EveryFetchFailed(runs[index]), errors, &failure));
    } else if (picture) {
      count(Deliver(context, group, *picture, EveryFetchFailed(runs[index]), errors, &failure));
    }
    if (!failure.empty()) failedPosts.push_back(std::move(failure));
  }
  if (plan.alert) {
    const std::string text = AlertText(failedPosts, fetches);
    if (!text.empty()) count(Deliver(context, *plan.alert, text, false, errors));
  }
  return delivery;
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
  ConfigFile config;
  std::string configPath;
  if (std::optional<std::string> problem = Configure(command, context, config, configPath)) {
    return BadUsage(context, *problem);
  }
  RunPlan plan;
  if (std::optional<std::string> problem = PlanRun(command, configPath, config.sections, plan)) {
    return BadUsage(context, *problem);
  }
  std::vector<BriefingRequest> requests;
  if (std::optional<std::string> problem = PrepareGroups(context, plan, requests)) {
    return BadUsage(context, *problem);
  }
  const BriefingOptions& options = command.options;

  ErrorStream errors(context, options.progress || context.errorIsTerminal);
  // --max-time bounds all fetches together: past it the fetch under way gives up and the rest
  // are not made.
  std::optional<CancelToken> deadline;
  if (options.maxTimeSeconds > 0) {
    deadline.emplace(CancelToken::Clock::now() + std::chrono::seconds(options.maxTimeSeconds));
  }
  Fetching fetching;
  fetching.request = context.fetch;
  fetching.control.cancel = deadline ? &*deadline : nullptr;
  fetching.events.started = [&](int number, const Text& url) { errors.fetchStarted(number, url); };
  std::vector<FetchRecord> fetches;  // each made once, whatever the groups that use it
  fetching.events.finished = [&](const FetchRecord& fetch) {
    fetches.push_back(fetch);
    errors.line(context.locale.FromText(DiagnosticLine(fetch)));
  };
  const std::vector<BriefingRun> runs = RunBriefings(requests, fetching);
  errors.wipe();

  bool written = true;
  if (!plan.sections) {
    const Text report = JoinReport(runs.front().briefing);
    const std::string bytes =
        options.encoding == OutputEncoding::Utf8 ? TextToUtf8(report) : report.str();
    written = WriteBriefing(context, options, bytes, errors);
  }
  const std::optional<int> delivery = DeliverAll(context, plan, runs, fetches, errors);
  if (!written) return kNotWritten;
  BriefingRun all;
  all.fetches = std::move(fetches);
  return delivery.value_or(FetchesExitStatus(all));
}

}  // namespace tovrenic
