#pragma once

// The wall clock as a person reads it where the command runs: the day that "today" means for the
// ledger and the deadline, and the time of day.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tovrenic {

struct LocalMoment {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 4;  // 0 for Sunday

  std::string Day() const;   // "2026-12-13"
  std::string Time() const;  // "06:30:05"
  int MinuteOfDay() const { return hour * 60 + minute; }
};

// The moment in the system's time zone. Written once per system (SystemPosix.cpp,
// SystemWindows.cpp).
LocalMoment LocalTimeOf(std::chrono::system_clock::time_point moment);

// "06:30" as minutes since midnight; nothing for anything else.
std::optional<int> ParseTimeOfDay(std::string_view text);

// Minutes since midnight as "06:30".
std::string TimeOfDay(int minutes);

}  // namespace tovrenic
