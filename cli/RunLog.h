#pragma once

// The log the windowless command keeps of its runs (the scheduled task has no console to write
// to): each run under a heading line, the last few kept.

#include <cstddef>
#include <string>
#include <string_view>

namespace tovrenic {

inline constexpr std::size_t kLoggedRuns = 5;
inline constexpr char kRunHeading[] = "==== tovrenic-briefing, run of ";

// The log with the run (its heading included) added, and only the last kept runs left.
std::string WithRun(std::string_view log, std::string_view run, std::size_t kept = kLoggedRuns);

}  // namespace tovrenic
