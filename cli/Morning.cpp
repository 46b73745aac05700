/*
 * Decides, for each morning's run, which post groups go out, and records the outcome.
 * RunLedger::Open finds the configuration's ledger in the state folder, takes its file lock unless
 * the run is a dry one, and reads it within a size bound; SortGroups then consults its entries,
 * the groups' days and deadlines to drop groups or mark them skipPost, Record adds outcomes, and
 * Save writes the file whole at the end. StatusText reads the same ledger for --status without
 * changing it. Heartbeat pings a monitor URL, hiding the URL's secret segments through kPing.
 */
#include "cli/Morning.h"

#include <utility>

#include "cli/InputFile.h"
#include "cli/Platforms.h"
#include "report/ReportFile.h"
#include "web/RequestFailure.h"

namespace tovrenic {
namespace {

// A ledger is a few lines a group a day for 60 days: one much larger is none.
constexpr std::size_t kLedgerLimit = std::size_t{1} << 20;

// Both the cancel deadline of the heartbeat request and the seconds named in its "no answer
// within" warning.
constexpr std::chrono::seconds kHeartbeatLimit{10};

// A monitor's ping URL holds its secret in its path: every segment is hidden.
constexpr Platform kPing{.name = "the heartbeat",
                         .urlExample = "",
                         .urls = {},
                         .shapes = {},
                         .sign = nullptr,
                         .reply = {ReplyKind::Status, {}, {}, false, std::nullopt},
                         .secretSegment = [](std::size_t, std::string_view) { return true; }};

// The group's webhook URL with the secret parts its platform defines hidden.
std::string Shown(const PostGroup& group) {
  return ShownUrl(group.destination.url, group.destination.platform);
}

// How a status line names the group: "[post NAME]", or "the post to URL:".
std::string GroupTitle(const PostGroup& group) {
  // A named group is shown by its Label without the Label's last character.
  return group.name.empty() ? "the post to " + Shown(group) + ":"
                            : group.Label().substr(0, group.Label().size() - 1);
}

}  // namespace

std::string LedgerGroupName(const PostGroup& group) {
  // Unnamed groups share the name "post" in the ledger; entries are also keyed by the URL's
  // digest, so they stay apart by URL.
  return group.name.empty() ? "post" : group.name;
}

std::unique_ptr<RunLedger> RunLedger::Open(const std::string& configPath, bool dryRun,
                                           std::optional<FileLock::Clock::time_point> lockDeadline,
                                           std::vector<std::string>& warnings, bool& timedOut) {
  // Cleared first, so every null return except the lock timeout leaves it false.
  timedOut = false;
  const std::optional<std::string> folder = DefaultStateFolder();
  const std::string unkept = "; no ledger is kept, and every group is posted";
  if (!folder) {
    warnings.push_back("no folder for the ledger of what went out (the environment names none)" +
                       unkept);
    return nullptr;
  }
  if (std::optional<std::string> problem = MakeFolders(*folder)) {
    warnings.push_back("cannot make the folder " + *folder + ": " + *problem + unkept);
    return nullptr;
  }
  std::unique_ptr<RunLedger> run(new RunLedger());
  // The ledger stores the configuration's absolute path, and the file name is derived from that
  // rather than from the path as typed; an empty path gives the command-line ledger.
  run->configuration_ = configPath.empty() ? "the command line" : AbsolutePath(configPath);
  run->path_ = InFolder(*folder, LedgerFileName(configPath.empty() ? "" : run->configuration_));
  run->dryRun_ = dryRun;
  // A dry run takes no lock, so it waits for no other run, and Save writes nothing for it.
  if (!dryRun) {
    std::string reason;
    run->lock_ = FileLock::Acquire(run->path_ + ".lock", lockDeadline, reason);
    if (!run->lock_) {
      // Only kLockStillHeld counts as a timeout, which adds no warning here; any other lock
      // failure warns and runs without a ledger.
      timedOut = reason == kLockStillHeld;
      if (!timedOut)
        warnings.push_back("cannot lock the ledger " + run->path_ + ": " + reason + unkept);
      return nullptr;
    }
  }
  // At most kLedgerLimit (1 MiB) is read; a larger file comes back without bytes and with tooLarge
  // set.
  const FileRead read = ReadFileBounded(run->path_, kLedgerLimit);
  const std::string anew = "; it is taken as empty and written anew";
  // A missing file is a first run and gets no warning; any other failure warns. Either way the run
  // proceeds with an empty ledger under the lock, and Save writes the file anew.
  if (!read.bytes) {
    if (!read.missing) {
      warnings.push_back("cannot read the ledger " + run->path_ + ": " +
                         (read.tooLarge ? std::string("it holds more than 1 MiB") : read.reason) +
                         anew);
    }
    return run;
  }
  std::string problem;
  // A ledger that does not parse is replaced whole at the next Save, its old entries lost.
  if (std::optional<Ledger> ledger = ParseLedger(*read.bytes, problem)) {
    run->ledger_ = std::move(*ledger);
  } else {
    warnings.push_back("the ledger " + run->path_ + " is damaged (" + problem + ")" + anew);
  }
  return run;
}

const LedgerEntry* RunLedger::Entry(const PostGroup& group, const std::string& day) const {
  // Matched on day, ledger name and URL digest together: a section whose URL changed finds no
  // entry for today and is due again.
  return ledger_.Find(day, LedgerGroupName(group), UrlDigest(group.destination.url));
}

void RunLedger::Record(const PostGroup& group, const LocalMoment& when, bool posted,
                       std::string reason) {
  // Day and time come from the same LocalMoment, so the entry's day is the day the run reckons, in
  // its time zone.
  ledger_.Record({when.Day(), when.Time(), posted, UrlDigest(group.destination.url),
                  LedgerGroupName(group), std::move(reason)});
}

std::optional<std::string> RunLedger::Save(const LocalMoment& start, int exitStatus) {
  // A dry run returns before lastRun is set, so --status keeps showing the last real run.
  if (dryRun_) return std::nullopt;
  ledger_.lastRun = LedgerRun{start.Day(), start.Time(), exitStatus};
  // Old days are pruned before the text is built, which keeps the file within its read bound on
  // later runs.
  ledger_.Prune();
  const WriteOutcome written = WriteFileReplacing(path_, LedgerText(ledger_, configuration_));
  if (written.written) return std::nullopt;
  return "cannot write the ledger " + path_ + ": " + written.reason;
}

// requests must be parallel to plan.groups: requests[index] is moved out alongside
// plan.groups[index], and the two output vectors stay aligned the same way.
DueGroups SortGroups(RunPlan plan, std::vector<BriefingRequest> requests, RunLedger* ledger,
                     const Today& today, ErrorStream& errors) {
  const LocalMoment& start = today.start;
  DueGroups due;
  due.plan.sections = plan.sections;
  due.plan.alert = std::move(plan.alert);
  for (std::size_t index = 0; index < plan.groups.size(); ++index) {
    PostGroup& group = plan.groups[index];
    const BriefingOptions& options = group.options;
    const std::string dryRun = options.dryRun ? "dry run: " : "";
    // Days are judged only for groups that post; a group without postUrl is always kept, to be
    // written.
    const std::optional<std::string> notToday =
        options.postUrl ? NotDue(options.days, today.date, today.calendar) : std::nullopt;
    if (notToday) {
      errors.Line(dryRun + group.Label() + "not today: " + *notToday +
                  (group.name.empty() ? " (" + Shown(group) + ")" : ""));
      // With sections a group not due today is dropped; without them the single group falls
      // through, is kept, and only its post is skipped.
      if (plan.sections) continue;
    }
    const LedgerEntry* entry = ledger != nullptr ? ledger->Entry(group, start.Day()) : nullptr;
    // A ledger entry with posted false, a failure, does not count, so a later run the same day
    // tries again; --force makes both this and the deadline check false.
    const bool posted =
        !notToday && options.postUrl && !options.force && entry != nullptr && entry->posted;
    const bool late = !notToday && options.postUrl && !options.force && !posted &&
                      options.deadline && start.MinuteOfDay() > *options.deadline;
    if (posted) {
      errors.Line(dryRun + (group.name.empty()
                                ? "the briefing was already posted today at " + entry->time +
                                      " to " + Shown(group)
                                : group.Label() + "already posted today at " + entry->time));
    } else if (late) {
      const std::string why = "the run started at " + TimeOfDay(start.MinuteOfDay()) +
                              ", after the deadline " + TimeOfDay(*options.deadline);
      const std::string notSent =
          group.Label() + "this morning's briefing was not sent to " + Shown(group) + ": " + why;
      errors.Line("tovrenic-briefing: " + dryRun + notSent);
      due.alertLines.push_back(notSent);
      // Recorded as not posted, so --status shows "failed today at" with this reason, and a later
      // run that day finds the group not posted yet.
      if (ledger != nullptr) ledger->Record(group, start, false, "not posted: " + why);
      due.tooLate = true;
    }
    if ((posted || late) && plan.sections) continue;
    // Reached with sections only by due groups, where this is false; without sections it marks the
    // kept group so nothing is posted.
    group.skipPost = posted || late || notToday;
    due.plan.groups.push_back(std::move(group));
    due.requests.push_back(std::move(requests[index]));
  }
  return due;
}

// Walks the plan's groups that post, skipping the rest. Checks run in order: not due today,
// posted, a failed entry, a passed deadline, else due. --force is not consulted, and with no
// ledger every due group reads as "due" or past its deadline.
std::string StatusText(const RunPlan& plan, const RunLedger* ledger, const Today& today) {
  std::string text;
  const LocalMoment& now = today.start;
  for (const PostGroup& group : plan.groups) {
    if (!group.options.postUrl) continue;
    const LedgerEntry* entry = ledger != nullptr ? ledger->Entry(group, now.Day()) : nullptr;
    const std::optional<std::string> notToday =
        NotDue(group.options.days, today.date, today.calendar);
    text += GroupTitle(group) + " ";
    if (notToday) {
      text += "not today: " + *notToday;
    } else if (entry != nullptr && entry->posted) {
      text += "posted today at " + entry->time;
    } else if (entry != nullptr) {
      text += "failed today at " + entry->time + ": " + entry->reason;
    } else if (group.options.deadline && now.MinuteOfDay() > *group.options.deadline) {
      text += "not posted today, and its deadline " + TimeOfDay(*group.options.deadline) +
              " has passed";
    } else {
      text += "due";
    }
    text += "\n";
  }
  // Set only when no group has a post URL, since each group that posts adds a line.
  if (text.empty()) text = "no group is posted to\n";
  const std::optional<LedgerRun>& last =
      ledger != nullptr ? ledger->ledger().lastRun : std::nullopt;
  // Without a ledger, or before any real run has been saved, the line says none is kept.
  text += last ? "last run: started " + last->day + " " + last->time + ", exit status " +
                     std::to_string(last->exitStatus) + "\n"
               : std::string("last run: none kept in the ledger\n");
  return text;
}

void Heartbeat(const CommandContext& context, const std::string& url, bool success,
               ErrorStream& errors, const SecretList& secrets) {
  std::string target = url;
  if (!success) {
    const std::size_t schemeEnd = target.find("://");
    std::size_t pathEnd =
        target.find_first_of("?#", schemeEnd == std::string::npos ? 0 : schemeEnd + 3);
    if (pathEnd == std::string::npos) pathEnd = target.size();
    target.insert(pathEnd, target[pathEnd - 1] == '/' ? "fail" : "/fail");
  }
  WebRequestCall call;
  call.url = Text(target);
  // The certificate is verified, no redirect is followed and the reply body is bounded; the body
  // itself is never looked at.
  call.verifyCertificate = true;
  call.noRedirect = true;
  call.bodyLimit = 64 * 1024;
  CancelToken deadline(CancelToken::Clock::now() + kHeartbeatLimit);
  RequestControl control;
  control.cancel = &deadline;
  context.post.request(call, control);
  const std::string shown = ShownUrl(target, &kPing);
  // Heard only when a response came, was not cut off by the deadline, and is 2xx; a redirect
  // status, not being followed, counts as unheard.
  if (!NoResponse(call.failure) && !call.givenUp && call.statusCode >= 200 &&
      call.statusCode <= 299) {
    return;
  }
  // The deadline first, then a missing status text; otherwise the server's status text, converted
  // to UTF-8 and passed through Shown with the run's secrets.
  const std::string reason =
      call.givenUp ? "no answer within " + std::to_string(kHeartbeatLimit.count()) + " s"
      : call.statusText.empty() ? std::string("no answer")
                                : Shown(TextToUtf8(call.statusText), secrets, 100);
  // A failed heartbeat is only a warning line; nothing is returned for the exit status to take up.
  errors.Line("tovrenic-briefing: warning: the heartbeat " + shown + " was not heard: " + reason);
}

std::optional<std::string> HeartbeatProblem(const std::string& url) {
  const std::optional<UrlParts> parts = SplitUrl(url);
  // Plain http is refused only for a host that is not loopback; a URL that does not split raises
  // no problem here, SetHeartbeat having already checked it.
  if (parts && parts->scheme == "http" && !IsLoopbackHost(parts->host)) {
    return "the heartbeat URL " + ShownUrl(url, &kPing) +
           " is plain http: its path, a secret, would cross the network unencrypted; write "
           "https://";
  }
  return std::nullopt;
}

void AddHeartbeatSecrets(const std::string& url, SecretList& secrets) {
  // kPing marks every path segment secret, so the whole path is hidden wherever the list is
  // applied.
  secrets.AddUrl(url, &kPing);
}

}  // namespace tovrenic
