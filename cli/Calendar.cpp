/*
 * Decides whether a date is a working day from a map of dated rules. The map is filled first from
 * the built-in rest spans and make-up days, then from a user's file, and the weekend stands in for
 * dates no rule names. Date parses, prints and orders YYYY-MM-DD dates and gives the weekday, and
 * Next steps one day at a time to expand spans. Judge reads the map, and NotDue applies a group's
 * Days to a date, asking the calendar only for workdays and rest days. years_ records which years
 * any schedule touched.
 */
#include "cli/Calendar.h"

#include <array>
#include <cstdio>

#include "cli/TextLines.h"

namespace tovrenic {
namespace {

// The State Council's schedules, as its General Office publishes them each November or December
// for the year after: the rest days of each holiday (first and last, inclusive), and the weekend
// days made working days.
struct RestSpan {
  // Both ends are YYYY-MM-DD and inclusive; BuiltIn expands every date between them.
  const char* first;
  const char* last;
  const char* name;
};
// Each date string here must parse, because BuiltIn dereferences Date::Parse without a check.
constexpr RestSpan kRest[] = {
    {"2025-01-01", "2025-01-01", "元旦"},   {"2025-01-28", "2025-02-04", "春节"},
    {"2025-04-04", "2025-04-06", "清明节"}, {"2025-05-01", "2025-05-05", "劳动节"},
    {"2025-05-31", "2025-06-02", "端午节"}, {"2025-10-01", "2025-10-08", "国庆节、中秋节"},
    {"2026-01-01", "2026-01-03", "元旦"},   {"2026-02-15", "2026-02-23", "春节"},
    {"2026-04-04", "2026-04-06", "清明节"}, {"2026-05-01", "2026-05-05", "劳动节"},
    {"2026-06-19", "2026-06-21", "端午节"}, {"2026-09-25", "2026-09-27", "中秋节"},
    {"2026-10-01", "2026-10-07", "国庆节"},
};
struct MakeUpDay {
  const char* day;
  const char* name;
};
constexpr MakeUpDay kWork[] = {
    {"2025-01-26", "春节调休"},           {"2025-02-08", "春节调休"},
    {"2025-04-27", "劳动节调休"},         {"2025-09-28", "国庆节、中秋节调休"},
    {"2025-10-11", "国庆节、中秋节调休"}, {"2026-01-04", "元旦调休"},
    {"2026-02-14", "春节调休"},           {"2026-02-28", "春节调休"},
    {"2026-05-09", "劳动节调休"},         {"2026-09-20", "国庆节调休"},
    {"2026-10-10", "国庆节调休"},
};
// Covers reports these years as scheduled even for dates the tables leave out.
constexpr int kBuiltInYears[] = {2025, 2026};

bool IsLeap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysIn(int year, int month) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month must be 1 to 12, since it indexes the table directly; February of a leap year such as
  // 2024 gives 29.
  return month == 2 && IsLeap(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

Date Next(Date date) {
  // Rolls over the day, then the month, then the year: 2024-02-28 gives 2024-02-29, and 2025-12-31
  // gives 2026-01-01.
  if (++date.day > DaysIn(date.year, date.month)) {
    date.day = 1;
    if (++date.month > 12) {
      date.month = 1;
      ++date.year;
    }
  }
  return date;
}

const char* WeekdayName(int weekday) {
  constexpr const char* kNames[] = {"a Sunday",   "a Monday", "a Tuesday", "a Wednesday",
                                    "a Thursday", "a Friday", "a Saturday"};
  // weekday must be 0 to 6, as Weekday gives it, with 0 for Sunday.
  return kNames[weekday];
}

}  // namespace

std::optional<Date> Date::Parse(std::string_view text) {
  const auto digits = [&text](std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t at = from; at < from + count; ++at) {
      // A non-digit turns the whole field into -1, which the range checks below then refuse.
      if (text[at] < '0' || text[at] > '9') return -1;
      value = value * 10 + (text[at] - '0');
    }
    return value;
  };
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const Date date{digits(0, 4), digits(5, 2), digits(8, 2)};
  // The month is checked before DaysIn reads it, so a month of 13 never indexes the table;
  // 2025-02-29 fails on the day.
  if (date.year < 1900 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > DaysIn(date.year, date.month)) {
    return std::nullopt;
  }
  return date;
}

std::string Date::Text() const {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

int Date::Weekday() const {
  // Sakamoto's method.
  constexpr std::array<int, 12> kOffsets = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  const int y = month < 3 ? year - 1 : year;
  // 2026-10-01 gives 4, a Thursday. January and February count in the year before, so a leap day
  // falls at the end of the counted year.
  return (y + y / 4 - y / 100 + y / 400 + kOffsets[static_cast<std::size_t>(month - 1)] + day) % 7;
}

std::optional<Days> ParseDays(std::string_view text) {
  if (text == "daily") return Days::Daily;
  if (text == "workdays") return Days::Workdays;
  if (text == "weekdays") return Days::Weekdays;
  if (text == "rest-days") return Days::RestDays;
  return std::nullopt;
}

Calendar Calendar::BuiltIn() {
  Calendar calendar;
  for (const RestSpan& span : kRest) {
    const Date last = *Date::Parse(span.last);
    for (Date day = *Date::Parse(span.first); day <= last; day = Next(day)) {
      // Every day of the span, both ends included, becomes a rest day with the holiday's name.
      calendar.days_[day] = Rule{false, span.name};
    }
  }
  // Make-up days go in after the rest spans, so a date in both tables ends up a working day.
  for (const MakeUpDay& day : kWork) calendar.days_[*Date::Parse(day.day)] = Rule{true, day.name};
  calendar.years_.insert(std::begin(kBuiltInYears), std::end(kBuiltInYears));
  return calendar;
}

std::optional<std::string> Calendar::AddFile(std::string_view text, const std::string& path) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int number = 0;
  while (!text.empty()) {
    // number counts every line, blank and comment lines too, so a problem points at the file's own
    // line.
    ++number;
    const std::string_view line = Trimmed(TakeLine(text));
    if (line.empty() || line.starts_with('#')) continue;
    const std::size_t space = line.find_first_of(" \t");
    const std::optional<Date> date = Date::Parse(line.substr(0, space));
    // With no space there is no kind, which the check below refuses. "2027-01-01rest" fails as
    // well, because the whole line is then parsed as the date.
    std::string_view rest = space == std::string_view::npos ? "" : Trimmed(line.substr(space));
    const std::size_t kindEnd = rest.find_first_of(" \t");
    const std::string_view kind = rest.substr(0, kindEnd);
    if (!date || (kind != "rest" && kind != "work")) {
      return path + ":" + std::to_string(number) +
             ": expected \"YYYY-MM-DD rest NAME\" or \"YYYY-MM-DD work NAME\"";
    }
    const std::string_view name =
        kindEnd == std::string_view::npos ? "" : Trimmed(rest.substr(kindEnd));
    // A later line replaces an earlier one, or a built-in day, for the same date. Without a name,
    // a work line is named 调休 and a rest line 假日. Lines before a bad line stay added.
    days_[*date] = Rule{kind == "work", name.empty() ? std::string(kind == "work" ? "调休" : "假日")
                                                     : std::string(name)};
    // Any date in the file marks its whole year as covered, so Covers reports that year as
    // scheduled.
    years_.insert(date->year);
  }
  return std::nullopt;
}

Calendar::Judgement Calendar::Judge(const Date& date) const {
  const int weekday = date.Weekday();
  const auto found = days_.find(date);
  // A rule for the date wins over its weekday, so a Saturday make-up day such as 2026-10-10 is a
  // working day.
  if (found != days_.end()) {
    return found->second.work ? Judgement{true, "a working day (" + found->second.name + ")"}
                              : Judgement{false, found->second.name};
  }
  const bool weekend = weekday == 0 || weekday == 6;
  return weekend ? Judgement{false, WeekdayName(weekday)} : Judgement{true, "a working day"};
}

std::optional<std::string> NotDue(Days days, const Date& date, const Calendar& calendar) {
  const std::string is = date.Text() + " is ";
  const int weekday = date.Weekday();
  switch (days) {
    case Days::Daily:
      return std::nullopt;
    case Days::Weekdays:
      // Weekdays ignores the calendar: a holiday on a Tuesday is still due.
      if (weekday == 0 || weekday == 6) return is + WeekdayName(weekday);
      return std::nullopt;
    case Days::Workdays:
    case Days::RestDays:
      break;
  }
  const Calendar::Judgement judgement = calendar.Judge(date);
  // A group is due when the day's working flag matches what it wants. RestDays on 2026-10-10, a
  // make-up day, gives "2026-10-10 is a working day (国庆节调休)".
  if (judgement.working == (days == Days::Workdays)) return std::nullopt;
  return is + judgement.why;
}

}  // namespace tovrenic
