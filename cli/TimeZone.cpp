#include "cli/TimeZone.h"

#include <ctime>

namespace tovrenic {
namespace {

// The moment's fields in UTC, shifted by minutes.
LocalMoment Shifted(std::chrono::system_clock::time_point moment, int minutes) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(moment) + minutes * 60;
  const long long days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  const long long rest = seconds - days * 86400;
  // Days since 1970-01-01 to a civil date (Howard Hinnant's algorithm).
  const long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  const int weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  return {year,
          month,
          day,
          static_cast<int>(rest / 3600),
          static_cast<int>(rest % 3600 / 60),
          static_cast<int>(rest % 60),
          weekday};
}

// Digits as a number; -1 for anything else.
int Number(std::string_view digits) {
  if (digits.empty()) return -1;
  int value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// "UTC", "UTC+08:00", "UTC-5", "UTC+0530": minutes east of UTC.
std::optional<int> FixedOffset(std::string_view text) {
  if (!text.starts_with("UTC")) return std::nullopt;
  text.remove_prefix(3);
  if (text.empty()) return 0;
  const int sign = text[0] == '+' ? 1 : text[0] == '-' ? -1 : 0;
  if (sign == 0) return std::nullopt;
  text.remove_prefix(1);
  int hours = -1;
  int minutes = 0;
  if (text.size() <= 2) {
    hours = Number(text);
  } else if (text.size() == 5 && text[2] == ':') {
    hours = Number(text.substr(0, 2));
    minutes = Number(text.substr(3));
  } else if (text.size() == 4) {
    hours = Number(text.substr(0, 2));
    minutes = Number(text.substr(2));
  }
  if (hours < 0 || hours > 14 || minutes < 0 || minutes > 59) return std::nullopt;
  return sign * (hours * 60 + minutes);
}

}  // namespace

std::optional<TimeZone> TimeZone::Parse(std::string_view text, std::string& problem) {
  TimeZone zone;
  zone.name_ = std::string(text);
  if (const std::optional<int> offset = FixedOffset(text)) {
    zone.kind_ = Kind::Fixed;
    zone.offsetMinutes_ = *offset;
    return zone;
  }
  const ZoneOffset known = NamedZoneOffset(text, std::chrono::system_clock::now());
  if (known.minutes) {
    zone.kind_ = Kind::Named;
    return zone;
  }
  problem = known.noData
                ? "must be a fixed offset such as UTC+08:00 here: this system has no time-zone "
                  "data to know the zones by name (Windows has them from Windows 10 1903 on)"
                : "must be a zone of the IANA database, such as Asia/Shanghai, or a fixed offset "
                  "such as UTC+08:00";
  return std::nullopt;
}

LocalMoment TimeZone::At(std::chrono::system_clock::time_point moment) const {
  switch (kind_) {
    case Kind::System:
      break;
    case Kind::Fixed:
      return Shifted(moment, offsetMinutes_);
    case Kind::Named:
      return Shifted(moment, NamedZoneOffset(name_, moment).minutes.value_or(0));
  }
  return LocalTimeOf(moment);
}

std::optional<int> TimeZone::fixedOffset() const {
  if (kind_ == Kind::Fixed) return offsetMinutes_;
  return std::nullopt;
}

std::optional<int> TimeZone::OffsetAt(std::chrono::system_clock::time_point moment) const {
  switch (kind_) {
    case Kind::System:
      break;
    case Kind::Fixed:
      return offsetMinutes_;
    case Kind::Named:
      return NamedZoneOffset(name_, moment).minutes;
  }
  return std::nullopt;
}

}  // namespace tovrenic
