// After the fetches: each group's picture and post, or with --dry-run what each would post, then
// the alert when the run went wrong.

#include <chrono>
#include <utility>

#include "cli/RunSteps.h"
#include "report/ReportFile.h"

namespace tovrenic {
namespace {

// "2 MB" for 2 MiB, "15 MB" for 15 000 000 bytes: a platform's limit as it states it.
std::string Megabytes(std::size_t bytes) {
  constexpr std::size_t kMebibyte = std::size_t{1} << 20;
  return std::to_string(bytes % kMebibyte == 0 ? bytes / kMebibyte : bytes / 1000000) + " MB";
}

// The messages with --dry-run, unsigned, on standard output; false when they could not be printed.
bool PrintDryRun(const CommandContext& context, const PostGroup& group,
                 const std::vector<OutgoingMessage>& messages, ErrorStream& errors,
                 const SecretList& secrets) {
  Destination unsigned_ = group.destination;
  unsigned_.secret.clear();
  std::string out;
  for (const OutgoingMessage& message : messages) {
    const PostRequest request = BuildPostRequest(unsigned_, message, 0);
    if (group.options.postUrl) {
      errors.Line("dry run: " + group.Label() + (message.note.empty() ? "" : message.note + ", ") +
                  std::to_string(request.body.size()) + " bytes not posted to " +
                  ShownUrl(unsigned_.url, unsigned_.platform) +
                  (group.destination.secret.empty() ? "" : " (signed when posted)"));
    }
    out += ShownWhole(request.body, secrets) + "\n";
  }
  if (context.write(Stream::Output, out)) return true;
  errors.Line("tovrenic-briefing: cannot write the post: " + LastSystemError());
  return false;
}

// The post of one group, or with --dry-run what would be posted. The exit status it calls for:
// kPostFailed, kNotWritten when the dry run's output could not be printed, or nothing. A failed
// post's reason goes to failure, for the alert.
std::optional<int> Deliver(const CommandContext& context, const PostGroup& group,
                           const std::string& text, const std::string* png, bool everyFetchFailed,
                           ErrorStream& errors, const SecretList& secrets,
                           std::string* failure = nullptr) {
  const BriefingOptions& options = group.options;
  if (group.skipPost) return std::nullopt;
  const std::string label = group.Label();
  const Destination& destination = group.destination;
  const std::vector<OutgoingMessage> messages = MessagesFor(destination, text, png);
  if (options.dryRun) {
    return PrintDryRun(context, group, messages, errors, secrets) ? std::nullopt
                                                                  : std::optional(kNotWritten);
  }
  if (!options.postUrl) return std::nullopt;
  const auto failed = [&](const std::string& line) {
    if (failure != nullptr) *failure = line;
    errors.Line("tovrenic-briefing: " + line);
  };
  if (everyFetchFailed) {
    failed(label + "every fetch failed; the bare skeleton is not posted");
    return std::nullopt;
  }
  for (const OutgoingMessage& message : messages) {
    if (message.shape->picture && message.content.size() > message.shape->limit) {
      failed(label + "the preview was not posted to " +
             ShownUrl(destination.url, destination.platform) + ": its PNG of " +
             std::to_string(message.content.size()) + " bytes is more than the " +
             Megabytes(message.shape->limit) + " " + std::string(destination.platform->name) +
             " takes");
      return kPostFailed;
    }
  }
  PostSettings post = context.post;
  // --max-time bounds each group's post too, counted from its start.
  if (options.maxTimeSeconds > 0 && !post.deadline) {
    const auto now = post.now ? post.now() : PostSettings::Clock::now();
    post.deadline = now + std::chrono::seconds(options.maxTimeSeconds);
  }
  post.label = label;
  post.secrets = &secrets;
  post.attemptStarted = [&](const std::string& what) { errors.PostStarted(what); };
  post.report = [&](const std::string& line) { errors.Line(line); };
  std::optional<std::string> notPosted = PostBriefing(destination, messages, post);
  errors.Wipe();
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
    errors.Line("tovrenic-briefing: " + failure);
    return std::nullopt;
  }
  if (group.options.imageFile) {
    const WriteOutcome written = WriteFileReplacing(*group.options.imageFile, *png);
    if (!written.written) {
      failure = label + "cannot write " + *group.options.imageFile + ": " + written.reason;
      errors.Line("tovrenic-briefing: " + failure);
      return std::nullopt;
    }
  }
  return png;
}

}  // namespace

std::optional<int> DeliverAll(const CommandContext& context, const RunPlan& plan,
                              const std::vector<BriefingRun>& runs,
                              const std::vector<FetchRecord>& fetches, ErrorStream& errors,
                              const SecretList& secrets, const std::vector<std::string>& alertLines,
                              std::vector<GroupOutcome>& outcomes) {
  std::optional<int> delivery;
  const auto count = [&delivery](std::optional<int> status) {
    if (status) delivery = delivery ? FirstStatus(*delivery, *status) : *status;
  };
  std::vector<std::string> failedPosts;
  outcomes.assign(plan.groups.size(), GroupOutcome());
  for (std::size_t index = 0; index < plan.groups.size(); ++index) {
    const PostGroup& group = plan.groups[index];
    const bool posting = group.options.postUrl && !group.skipPost;
    const bool pictureAlone = posting && group.destination.shape->picture;
    const bool pictureToo = posting && group.destination.picture != nullptr;
    std::string failure;
    std::optional<std::string> picture;
    if (group.options.imageFile || pictureAlone) {
      picture = Picture(context, group, runs[index].briefing, errors, failure);
      if (!picture) count(group.options.imageFile ? kNotWritten : kPostFailed);
      if (!failure.empty()) failedPosts.push_back(std::exchange(failure, std::string()));
    }
    if (!pictureAlone || picture) {
      const std::string text = PostText(runs[index].briefing, group.messageUtf8);
      const std::string* png = (pictureAlone || pictureToo) && picture ? &*picture : nullptr;
      count(Deliver(context, group, text, png, EveryFetchFailed(runs[index]), errors, secrets,
                    &failure));
    }
    GroupOutcome& outcome = outcomes[index];
    outcome.attempted = posting && !group.options.dryRun;
    outcome.posted = outcome.attempted && failure.empty() && (!pictureAlone || picture);
    if (outcome.attempted && !outcome.posted) {
      outcome.reason = !failure.empty() ? failure : failedPosts.empty() ? "" : failedPosts.back();
    }
    if (!failure.empty()) failedPosts.push_back(std::move(failure));
  }
  failedPosts.insert(failedPosts.end(), alertLines.begin(), alertLines.end());
  if (plan.alert) {
    const std::string text = secrets.Hidden(AlertText(failedPosts, fetches));
    if (!text.empty()) count(Deliver(context, *plan.alert, text, nullptr, false, errors, secrets));
  }
  return delivery;
}

}  // namespace tovrenic
