// The IANA zones through ICU's calendar, whose own copy of the time-zone database ships with it.

#include <unicode/ucal.h>

#include <memory>

#include "cli/TimeZone.h"

namespace tovrenic {
namespace {

struct CalendarClose {
  void operator()(UCalendar* calendar) const { ucal_close(calendar); }
};

}  // namespace

ZoneOffset NamedZoneOffset(std::string_view name, std::chrono::system_clock::time_point moment) {
  // Each byte is widened to one UTF-16 unit. This is right for the ASCII names that the check
  // below lets through.
  const std::u16string id(name.begin(), name.end());
  if (name.empty() || name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                             "0123456789/_+-") != std::string_view::npos) {
    // An empty or oddly spelled name is reported as no such zone, with noData false, before ICU is
    // asked.
    return {};
  }
  UErrorCode status = U_ZERO_ERROR;
  UChar canonical[128];
  UBool system = false;
  ucal_getCanonicalTimeZoneID(id.data(), static_cast<int32_t>(id.size()), canonical, 128, &system,
                              &status);
  // Only a name that ICU counts as a system zone goes on; the canonical ID written into the buffer
  // is not used.
  if (U_FAILURE(status) || !system) return {};
  // The deleter closes the calendar on every return below.
  const std::unique_ptr<UCalendar, CalendarClose> calendar(
      ucal_open(id.data(), static_cast<int32_t>(id.size()), "", UCAL_GREGORIAN, &status));
  if (U_FAILURE(status)) return {};
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
  ucal_setMillis(calendar.get(), static_cast<UDate>(millis), &status);
  // Both parts are in milliseconds. Any error from the calls above is kept in status and is
  // checked once below.
  const int32_t offset = ucal_get(calendar.get(), UCAL_ZONE_OFFSET, &status) +
                         ucal_get(calendar.get(), UCAL_DST_OFFSET, &status);
  if (U_FAILURE(status)) return {};
  // Milliseconds to minutes, for example 28800000 ms becomes 480, which is UTC+08:00.
  return {offset / 60000, false};
}

}  // namespace tovrenic
