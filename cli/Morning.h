#pragma once

// Every morning, exactly once: the ledger of what went out today, read and written under a lock
// that one run of a configuration holds at a time; which groups are due, already posted or too
// late; what --status tells; and the heartbeat that lets a monitor notice a morning without a run.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/Calendar.h"
#include "cli/Command.h"
#include "cli/ErrorStream.h"
#include "cli/Groups.h"
#include "cli/Ledger.h"
#include "cli/LocalTime.h"
#include "cli/StateFolder.h"

namespace tovrenic {

// Today as a run reckons it: when it started, in its time zone, and the calendar by which its
// groups' days are judged.
struct Today {
  LocalMoment start;
  Date date;
  Calendar calendar = Calendar::BuiltIn();
};

// The name a group goes by in the ledger: its section's, "post" for a run without sections.
std::string LedgerGroupName(const PostGroup& group);

// The ledger of one configuration for one run.
class RunLedger {
 public:
  // The configuration's ledger (configPath empty: a run without a configuration file), under its
  // lock, waiting for another run until lockDeadline; read, or empty with a warning when it is
  // damaged or unreadable. Null when the run can keep no ledger (a warning says why) or, with
  // timedOut set, when another run held the lock past lockDeadline. A dry run reads it unlocked.
  static std::unique_ptr<RunLedger> Open(const std::string& configPath, bool dryRun,
                                         std::optional<FileLock::Clock::time_point> lockDeadline,
                                         std::vector<std::string>& warnings, bool& timedOut);

  // The group's entry for that day, or null.
  const LedgerEntry* Entry(const PostGroup& group, const std::string& day) const;
  void Record(const PostGroup& group, const LocalMoment& when, bool posted, std::string reason);
  // Keeps the run's start and exit status, prunes old days and writes the file whole; the reason
  // when it could not be written. A dry run writes nothing.
  std::optional<std::string> Save(const LocalMoment& start, int exitStatus);
  const Ledger& ledger() const { return ledger_; }
  // What is told once a day (the alert of a gap in the calendar): whether it was told today, and
  // that it was.
  bool Noted(const std::string& day, const std::string& text) const {
    return ledger_.Noted(day, text);
  }
  void Note(const std::string& day, const std::string& text) { ledger_.Note(day, text); }

 private:
  RunLedger() = default;
  std::string path_;
  std::string configuration_;
  bool dryRun_ = false;
  std::unique_ptr<FileLock> lock_;
  Ledger ledger_;
};

// The groups a run fetches for and posts to, once the ledger and the deadlines have had their say.
struct DueGroups {
  RunPlan plan;  // without the groups posted today and those too late, where there are sections
  std::vector<BriefingRequest> requests;  // one a group of plan
  std::vector<std::string> alertLines;    // the groups too late, as the alert is told
  bool tooLate = false;
};

// Sorts the groups of a run: one whose days leave today out is not due; one posted today already
// is left out (with --force, posted again); one whose deadline has passed is not posted and is
// recorded in the ledger as such. Without sections the one group stays, to be written, and only
// its post is left out. A line on standard error for each group left out.
DueGroups SortGroups(RunPlan plan, std::vector<BriefingRequest> requests, RunLedger* ledger,
                     const Today& today, ErrorStream& errors);

// What --status prints: a line per group for today (posted and when, failed, when and why, not
// today and why, due, or too late), then the last run's start and exit status.
std::string StatusText(const RunPlan& plan, const RunLedger* ledger, const Today& today);

// GETs the heartbeat URL, or the URL with "/fail" behind its path when not every group due today
// has the briefing; bounded to 10 s, its failure a warning on standard error.
void Heartbeat(const CommandContext& context, const std::string& url, bool success,
               ErrorStream& errors, const SecretList& secrets);

// The problem with a heartbeat URL before anything is fetched: it is a secret, so it must not
// travel in clear.
std::optional<std::string> HeartbeatProblem(const std::string& url);

// The heartbeat URL's secret pieces: its path and query.
void AddHeartbeatSecrets(const std::string& url, SecretList& secrets);

}  // namespace tovrenic
