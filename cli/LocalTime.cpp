/*
 * Formats a LocalMoment's day and time with zero padding, and converts between "HH:MM" and minutes
 * since midnight.
 */
#include "cli/LocalTime.h"

#include <cstdio>

namespace tovrenic {
namespace {

std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

std::string LocalMoment::Day() const {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

std::string LocalMoment::Time() const {
  return TwoDigits(hour) + ":" + TwoDigits(minute) + ":" + TwoDigits(second);
}

std::optional<int> ParseTimeOfDay(std::string_view text) {
  const auto digit = [&text](std::size_t at) { return text[at] >= '0' && text[at] <= '9'; };
  if (text.size() != 5 || text[2] != ':' || !digit(0) || !digit(1) || !digit(3) || !digit(4)) {
    return std::nullopt;
  }
  // Digits and the colon are checked first, then the ranges: "07:45" gives 465, and "24:00" gives
  // nothing.
  const int hour = (text[0] - '0') * 10 + (text[1] - '0');
  const int minute = (text[3] - '0') * 10 + (text[4] - '0');
  if (hour > 23 || minute > 59) return std::nullopt;
  return hour * 60 + minute;
}

// The inverse of ParseTimeOfDay: 465 gives "07:45" (465 / 60 = 7, 465 % 60 = 45).
std::string TimeOfDay(int minutes) {
  return TwoDigits(minutes / 60) + ":" + TwoDigits(minutes % 60);
}

}  // namespace tovrenic
