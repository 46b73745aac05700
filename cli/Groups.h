#pragma once

// The groups one run serves: each "[post NAME]" section of the configuration file is one
// destination with its own briefing, the top's options its defaults; "[alert]" is the
// destination told when the run goes wrong.

#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/ConfigFile.h"
#include "cli/Destination.h"

namespace tovrenic {

struct PostGroup {
  std::string name;         // the section's NAME; empty for the one post of the top's options
  BriefingOptions options;  // the top's and the command line's, the section's keys over them
  bool alert = false;       // the [alert] destination
  // Once prepared, before anything is fetched: where the post goes (its template and secret
  // read), and the message as typed, which the post carries whole.
  Destination destination;
  std::optional<std::string> messageUtf8;
  bool skipPost = false;  // its briefing went out today already; it is written, not posted

  // "[post NAME] " or "[alert] " before the destination's lines, or nothing.
  std::string Label() const;
};

struct RunPlan {
  std::vector<PostGroup> groups;   // one briefing each; the first alone without sections
  bool sections = false;           // the groups are the file's [post] sections
  std::optional<PostGroup> alert;  // its options hold the destination and the flags alone
};

// The plan of a run with the options merged from the file and the command line. The [post]
// sections are the groups unless the command line gives --post; the command line's town, news
// and message hold for every group. The problem (naming the file and line) when a section is
// wrong.
std::optional<std::string> PlanRun(const CommandLine& line, const std::string& path,
                                   const std::vector<Section>& sections, RunPlan& plan);

}  // namespace tovrenic
