// The IANA zones through the ICU that Windows 10 1903 and later ship as icu.dll, bound by name
// when first asked: an older Windows (or Wine) has none, and only fixed offsets work there.

#include <windows.h>

#include <cstdint>
#include <string>

#include "cli/TimeZone.h"

namespace tovrenic {
namespace {

// ICU's C interface as icu.dll exports it (UChar is 16 bits, UBool 8, UErrorCode an int whose
// values above zero are failures).
using UCalendar = void;
using UErrorCode = int;
constexpr int kGregorian = 1;    // UCAL_GREGORIAN
constexpr int kZoneOffset = 15;  // UCAL_ZONE_OFFSET
constexpr int kDstOffset = 16;   // UCAL_DST_OFFSET

struct Icu {
  using Open = UCalendar*(__cdecl*)(const char16_t*, std::int32_t, const char*, int, UErrorCode*);
  using SetMillis = void(__cdecl*)(UCalendar*, double, UErrorCode*);
  using Get = std::int32_t(__cdecl*)(const UCalendar*, int, UErrorCode*);
  using Close = void(__cdecl*)(UCalendar*);
  using Canonical = std::int32_t(__cdecl*)(const char16_t*, std::int32_t, char16_t*, std::int32_t,
                                           std::int8_t*, UErrorCode*);
  Open open = nullptr;
  SetMillis setMillis = nullptr;
  Get get = nullptr;
  Close close = nullptr;
  Canonical canonical = nullptr;
  bool loaded = false;
};

template <typename F>
bool Bind(HMODULE library, const char* name, F& function) {
  function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  return function != nullptr;
}

const Icu& SystemIcu() {
  static const Icu icu = [] {
    Icu bound;
    HMODULE library = LoadLibraryExW(L"icu.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    bound.loaded = library != nullptr && Bind(library, "ucal_open", bound.open) &&
                   Bind(library, "ucal_setMillis", bound.setMillis) &&
                   Bind(library, "ucal_get", bound.get) &&
                   Bind(library, "ucal_close", bound.close) &&
                   Bind(library, "ucal_getCanonicalTimeZoneID", bound.canonical);
    return bound;
  }();
  return icu;
}

}  // namespace

ZoneOffset NamedZoneOffset(std::string_view name, std::chrono::system_clock::time_point moment) {
  const Icu& icu = SystemIcu();
  if (!icu.loaded) return {std::nullopt, true};
  if (name.empty() || name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                             "0123456789/_+-") != std::string_view::npos) {
    return {};
  }
  const std::u16string id(name.begin(), name.end());
  UErrorCode status = 0;
  char16_t canonical[128];
  std::int8_t system = 0;
  icu.canonical(id.data(), static_cast<std::int32_t>(id.size()), canonical, 128, &system, &status);
  if (status > 0 || system == 0) return {};
  UCalendar* calendar =
      icu.open(id.data(), static_cast<std::int32_t>(id.size()), "", kGregorian, &status);
  if (status > 0 || calendar == nullptr) return {};
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
  icu.setMillis(calendar, static_cast<double>(millis), &status);
  const std::int32_t offset =
      icu.get(calendar, kZoneOffset, &status) + icu.get(calendar, kDstOffset, &status);
  icu.close(calendar);
  if (status > 0) return {};
  return {offset / 60000, false};
}

}  // namespace tovrenic
