#pragma once

// The steps of a run between its plan and its exit status: every group prepared before anything
// is fetched, and every group's post with the alert after the fetches.

#include <optional>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/ErrorStream.h"
#include "cli/Groups.h"
#include "cli/Shown.h"

namespace tovrenic {

// Every group's and the alert's secret file and template read, destination made and checked,
// and briefing request prepared (into requests, one a group); no output that is an input or
// another output; every secret of the run added to secrets. A problem for the usage message, or
// nothing; warnings for standard error either way.
std::optional<std::string> PrepareGroups(const CommandContext& context, RunPlan& plan,
                                         const std::string& configPath,
                                         std::vector<BriefingRequest>& requests,
                                         SecretList& secrets, std::vector<std::string>& warnings);

// What came of one group's post.
struct GroupOutcome {
  bool attempted = false;  // a post was made, or refused before it was made
  bool posted = false;
  std::string reason;  // why not, as standard error said it
};

// Each group's picture and post (or with --dry-run what each would post, on standard output),
// then the alert when the run went wrong or alertLines (groups too late, say) tell it something.
// The exit status the posts and pictures call for, or nothing; each group's outcome in outcomes.
std::optional<int> DeliverAll(const CommandContext& context, const RunPlan& plan,
                              const std::vector<BriefingRun>& runs,
                              const std::vector<FetchRecord>& fetches, ErrorStream& errors,
                              const SecretList& secrets, const std::vector<std::string>& alertLines,
                              std::vector<GroupOutcome>& outcomes);

}  // namespace tovrenic
