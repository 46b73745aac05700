#pragma once

// --schedule: the daily run set up by the command. On Linux a drop-in for the systemd user timer
// (and for its service, when the configuration is not the default one); on Windows a task in the
// user's Task Scheduler, whose action runs the windowless form of the command. The definitions are
// text made here, so that tests read them as they are; putting them in place is the system's
// (SchedulePosix.cpp, ScheduleWindows.cpp).

#include <optional>
#include <string>

#include "cli/Command.h"
#include "cli/TimeZone.h"

namespace tovrenic {

// The task's name in the Task Scheduler, and the windowless command its action runs.
inline constexpr char kTaskName[] = "Tovrenic briefing";
inline constexpr char kWindowlessProgram[] = "tovrenic-briefingw.exe";

// "06:30" as minutes since midnight, or nothing for "off".
struct ScheduleRequest {
  std::optional<int> minutes;
};

// The timer's drop-in: every day at the time, in the zone (a named zone by its name, a fixed
// offset as the time in UTC it is, the system's zone without one).
std::string TimerDropIn(int minutes, const TimeZone& zone);

// The service's drop-in, for a configuration other than the default: the command run with it.
std::string ServiceDropIn(const std::string& program, const std::string& configPath);

// The task as Task Scheduler XML: daily at the time (at that offset from UTC when one is given,
// else the local time), as the user without a password, started as soon as possible after a
// missed start, on battery too, restarted on failure three times ten minutes apart, stopped after
// an hour; its action the windowless program with the configuration's path.
std::string TaskXml(int minutes, std::optional<int> offsetMinutes, const std::string& program,
                    const std::string& configPath);

// Sets the schedule up, or with "off" takes it away, printing what it did; the exit status.
int Schedule(const CommandContext& context, const ScheduleRequest& request, const TimeZone& zone,
             const std::string& configPath, bool defaultConfig);

}  // namespace tovrenic
