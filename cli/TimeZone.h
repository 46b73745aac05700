#pragma once

// The time zone in which "today" and the time of day are reckoned: the system's, a fixed offset
// from UTC ("UTC+08:00"), or a zone of the IANA database ("Asia/Shanghai"), whose rules the
// system's ICU knows (on Windows, ICU ships with Windows 10 1903 and later).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "cli/LocalTime.h"

namespace tovrenic {

class TimeZone {
 public:
  static TimeZone System() { return TimeZone(); }

  // "Asia/Shanghai", "UTC", "UTC+08:00", "UTC-05:30", "UTC+8"; nothing with the problem when the
  // zone is not known.
  static std::optional<TimeZone> Parse(std::string_view text, std::string& problem);

  LocalMoment At(std::chrono::system_clock::time_point moment) const;

  // As written in the configuration; empty for the system's.
  const std::string& name() const { return name_; }
  // A fixed offset's minutes east of UTC, or nothing for a named zone or the system's.
  std::optional<int> fixedOffset() const;
  // The minutes east of UTC at the moment, or nothing for the system's zone.
  std::optional<int> OffsetAt(std::chrono::system_clock::time_point moment) const;

 private:
  enum class Kind { System, Fixed, Named };
  Kind kind_ = Kind::System;
  int offsetMinutes_ = 0;
  std::string name_;
};

// What the system's time-zone data says of an IANA zone. Written once per system (ZoneIcu.cpp,
// ZoneWindows.cpp).
struct ZoneOffset {
  std::optional<int> minutes;  // east of UTC at the moment asked for; nothing: no such zone
  bool noData = false;         // the system has no time-zone data to ask
};
ZoneOffset NamedZoneOffset(std::string_view name, std::chrono::system_clock::time_point moment);

}  // namespace tovrenic
