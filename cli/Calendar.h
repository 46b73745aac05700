#pragma once

// Which days are working days in China: the State Council's schedule of public holidays and of
// the weekend days made working days (调休) for each year, 2025 and 2026 built in, a user's file
// adding or overriding days; Monday to Friday where no schedule covers the year.

#include <compare>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tovrenic {

struct Date {
  int year = 1970;
  int month = 1;
  int day = 1;

  // "2026-10-01"; nothing for anything else, or a day no month has.
  static std::optional<Date> Parse(std::string_view text);
  std::string Text() const;
  int Weekday() const;  // 0 for Sunday
  auto operator<=>(const Date&) const = default;
};

// Which days a group's briefing is for.
enum class Days {
  Daily,     // every day
  Workdays,  // China's working days, make-up days included, holidays left out
  Weekdays,  // Monday to Friday, whatever the holidays
  RestDays,  // every day that is not a working day
};

// "daily", "workdays", "weekdays" or "rest-days".
std::optional<Days> ParseDays(std::string_view text);

class Calendar {
 public:
  // The schedules built in (2025 and 2026).
  static Calendar BuiltIn();

  // Adds or overrides days from a user's file: one a line, "2027-01-01 rest 元旦" or
  // "2027-02-06 work 春节调休", "#" for comments. The problem names the file and the line.
  std::optional<std::string> AddFile(std::string_view text, const std::string& path);

  // Whether a schedule covers the year.
  bool Covers(int year) const { return years_.count(year) > 0; }

  // What the day is: a working day or not, and in words why ("国庆节", "a Saturday", "a working
  // day (国庆节调休)").
  struct Judgement {
    bool working = false;
    std::string why;
  };
  Judgement Judge(const Date& date) const;

 private:
  struct Rule {
    bool work = false;
    std::string name;
  };
  std::map<Date, Rule> days_;
  std::set<int> years_;
};

// Nothing when a group of these days is due on the date; otherwise why not, "2026-10-01 is
// 国庆节", "2026-10-10 is a Saturday".
std::optional<std::string> NotDue(Days days, const Date& date, const Calendar& calendar);

}  // namespace tovrenic
