// Which mornings: China's working days with their make-up days (2025 and 2026 built in, a user's
// file adding and overriding), the days a group's briefing is for, the time zone "today" is
// reckoned in, and the schedule --schedule writes (the systemd drop-ins, the Task Scheduler's
// XML). Built for Linux and Windows.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "cli/Calendar.h"
#include "cli/RunLog.h"
#include "cli/Schedule.h"
#include "cli/TimeZone.h"

namespace tovrenic {
namespace {

Date D(const char* text) {
  return *Date::Parse(text);
}

TEST(BriefingCalendar, TheHolidaysAndMakeUpDaysOfBothYears) {
  const Calendar calendar = Calendar::BuiltIn();
  struct Case {
    const char* date;
    int weekday;
    bool working;
    const char* why;
  };
  const Case cases[] = {
      // The schedule's own checks.
      {"2026-10-10", 6, true, "a working day (国庆节调休)"},
      {"2026-10-11", 0, false, "a Sunday"},
      {"2026-10-08", 4, true, "a working day"},
      {"2025-10-08", 3, false, "国庆节、中秋节"},
      // Holidays on weekdays, make-up weekend days, and a plain weekend of each year.
      {"2026-10-01", 4, false, "国庆节"},
      {"2026-02-16", 1, false, "春节"},
      {"2026-02-14", 6, true, "a working day (春节调休)"},
      {"2026-09-20", 0, true, "a working day (国庆节调休)"},
      {"2026-01-04", 0, true, "a working day (元旦调休)"},
      {"2026-03-07", 6, false, "a Saturday"},
      {"2025-01-26", 0, true, "a working day (春节调休)"},
      {"2025-05-05", 1, false, "劳动节"},
      {"2025-06-02", 1, false, "端午节"},
      {"2025-03-08", 6, false, "a Saturday"},
      {"2025-03-10", 1, true, "a working day"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(D(c.date).Weekday(), c.weekday);
    const Calendar::Judgement judgement = calendar.Judge(D(c.date));
    EXPECT_EQ(judgement.working, c.working);
    EXPECT_EQ(judgement.why, c.why);
  }
  EXPECT_TRUE(calendar.Covers(2025));
  EXPECT_TRUE(calendar.Covers(2026));
  EXPECT_FALSE(calendar.Covers(2027));
  for (const char* bad : {"2026-02-29", "2026-13-01", "2026-1-01", "26-01-01", "2026-01-01x"}) {
    EXPECT_FALSE(Date::Parse(bad)) << bad;
  }
  EXPECT_EQ(D("2028-02-29").Text(), "2028-02-29");
}

TEST(BriefingCalendar, EachKindOfDaysIsDueWhenItShouldBe) {
  const Calendar calendar = Calendar::BuiltIn();
  struct Case {
    Days days;
    const char* date;
    std::optional<std::string> notDue;
  };
  const Case cases[] = {
      {Days::Daily, "2026-10-01", std::nullopt},
      {Days::Workdays, "2026-10-01", "2026-10-01 is 国庆节"},
      {Days::Workdays, "2026-10-10", std::nullopt},  // the make-up Saturday
      {Days::Workdays, "2026-10-11", "2026-10-11 is a Sunday"},
      {Days::Weekdays, "2026-10-01", std::nullopt},
      {Days::Weekdays, "2026-10-10", "2026-10-10 is a Saturday"},
      {Days::RestDays, "2026-10-01", std::nullopt},
      {Days::RestDays, "2026-10-10", "2026-10-10 is a working day (国庆节调休)"},
      {Days::RestDays, "2026-10-12", "2026-10-12 is a working day"},
      // A year no schedule covers: Monday to Friday.
      {Days::Workdays, "2027-01-01", std::nullopt},
      {Days::Workdays, "2027-01-02", "2027-01-02 is a Saturday"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(NotDue(c.days, D(c.date), calendar), c.notDue);
  }
  EXPECT_EQ(ParseDays("rest-days"), Days::RestDays);
  EXPECT_FALSE(ParseDays("Workdays"));
}

TEST(BriefingCalendar, AUserFileAddsAYearAndOverridesDays) {
  Calendar calendar = Calendar::BuiltIn();
  EXPECT_EQ(calendar.AddFile("\xEF\xBB\xBF# 2027, as published\r\n"
                             "2027-01-01 rest 元旦\n"
                             "  2027-02-06\twork   春节调休  \n"
                             "\n"
                             "2026-10-12 rest 公司假日\n"
                             "2026-10-01 work\n",
                             "/home/u/.config/tovrenic/holidays.txt"),
            std::nullopt);
  EXPECT_TRUE(calendar.Covers(2027));
  EXPECT_EQ(NotDue(Days::Workdays, D("2027-01-01"), calendar), "2027-01-01 is 元旦");
  EXPECT_EQ(NotDue(Days::Workdays, D("2027-02-06"), calendar), std::nullopt);
  EXPECT_EQ(NotDue(Days::Workdays, D("2026-10-12"), calendar), "2026-10-12 is 公司假日");
  EXPECT_EQ(calendar.Judge(D("2026-10-01")).why, "a working day (调休)");

  for (const char* bad :
       {"2027-01-01 holiday 元旦\n", "2027-02-30 rest x\n", "元旦 2027-01-01\n", "2027-01-01\n"}) {
    SCOPED_TRACE(bad);
    Calendar other = Calendar::BuiltIn();
    EXPECT_EQ(other.AddFile(std::string("# a comment\n") + bad, "/h/holidays.txt"),
              "/h/holidays.txt:2: expected \"YYYY-MM-DD rest NAME\" or \"YYYY-MM-DD work NAME\"");
  }
}

std::chrono::system_clock::time_point Utc(int day, int hour, int minute) {
  // 2026-12-01 00:00:00 UTC, then on.
  return std::chrono::system_clock::time_point(std::chrono::seconds(1796083200)) +
         std::chrono::hours(24 * (day - 1) + hour) + std::chrono::minutes(minute);
}

TEST(BriefingTimeZone, TodayIsReckonedInTheZoneGiven) {
  std::string problem;
  struct Case {
    const char* zone;
    const char* day;
    const char* time;
  };
  const Case cases[] = {
      {"UTC", "2026-12-14", "23:30:00"},       {"UTC+08:00", "2026-12-15", "07:30:00"},
      {"UTC+8", "2026-12-15", "07:30:00"},     {"UTC+0530", "2026-12-15", "05:00:00"},
      {"UTC-05:00", "2026-12-14", "18:30:00"}, {"UTC+14", "2026-12-15", "13:30:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const std::optional<TimeZone> zone = TimeZone::Parse(c.zone, problem);
    ASSERT_TRUE(zone) << problem;
    const LocalMoment at = zone->At(Utc(14, 23, 30));
    EXPECT_EQ(at.Day(), c.day);
    EXPECT_EQ(at.Time(), c.time);
  }
  for (const char* bad : {"UTC+15", "UTC+08:60", "UTC8", "GMT+8", "Mars/Olympus", "", "../etc"}) {
    EXPECT_FALSE(TimeZone::Parse(bad, problem)) << bad;
  }
  // A zone by its IANA name needs the system's time-zone data: ICU on Linux, icu.dll from
  // Windows 10 1903 on (Wine has none, and says so).
  const std::optional<TimeZone> shanghai = TimeZone::Parse("Asia/Shanghai", problem);
  if (!shanghai) {
    EXPECT_NE(problem.find("must be a fixed offset such as UTC+08:00 here"), std::string::npos);
    GTEST_SKIP() << "no time-zone data on this system: " << problem;
  }
  EXPECT_EQ(shanghai->At(Utc(14, 23, 30)).Day(), "2026-12-15");
  EXPECT_EQ(shanghai->At(Utc(14, 23, 30)).Time(), "07:30:00");
  // Summer time where a zone has it: New York is UTC-4 in July, UTC-5 in December.
  const std::optional<TimeZone> newYork = TimeZone::Parse("America/New_York", problem);
  ASSERT_TRUE(newYork);
  EXPECT_EQ(newYork->At(Utc(14, 23, 30)).Time(), "18:30:00");
  EXPECT_EQ(newYork->At(Utc(14, 23, 30) - std::chrono::hours(24 * 150)).Time(), "19:30:00");
}

TEST(BriefingSchedule, TheTimersDropInsSayTheTimeInTheirZone) {
  std::string problem;
  EXPECT_EQ(TimerDropIn(390, TimeZone::System()),
            "# Written by tovrenic-briefing --schedule 06:30; tovrenic-briefing --schedule off "
            "removes it.\n[Timer]\nOnCalendar=\nOnCalendar=*-*-* 06:30:00\n");
  EXPECT_TRUE(TimerDropIn(390, *TimeZone::Parse("UTC+08:00", problem))
                  .ends_with("OnCalendar=\nOnCalendar=*-*-* 22:30:00 UTC\n"));
  EXPECT_TRUE(TimerDropIn(1380, *TimeZone::Parse("UTC-05:00", problem))
                  .ends_with("OnCalendar=*-*-* 04:00:00 UTC\n"));
  if (const std::optional<TimeZone> zone = TimeZone::Parse("Asia/Shanghai", problem)) {
    EXPECT_TRUE(TimerDropIn(390, *zone).ends_with("OnCalendar=*-*-* 06:30:00 Asia/Shanghai\n"));
  }
  EXPECT_EQ(ServiceDropIn("/opt/my apps/tovrenic-briefing", "/home/u/100%\"b\".conf"),
            "# Written by tovrenic-briefing --schedule: the run with its configuration file.\n"
            "[Service]\nExecStart=\nExecStart=\"/opt/my apps/tovrenic-briefing\" --config "
            "\"/home/u/100%%\\\"b\\\".conf\"\n");
}

TEST(BriefingSchedule, TheTaskHoldsWhatAMorningRunNeeds) {
  const std::string xml =
      TaskXml(390, std::nullopt,
              "C:\\Users\\张三\\AppData\\Local\\Programs\\Tovrenic\\tovrenic-briefingw.exe",
              "C:\\Users\\张三\\AppData\\Roaming\\tovrenic\\<b>&.conf");
  for (const char* part : {
           "<?xml version=\"1.0\" encoding=\"UTF-16\"?>",
           // Daily at the time, local.
           "<CalendarTrigger>",
           "<StartBoundary>2026-01-01T06:30:00</StartBoundary>",
           "<ScheduleByDay>\n        <DaysInterval>1</DaysInterval>",
           // As the user, without a password.
           "<LogonType>InteractiveToken</LogonType>",
           "<RunLevel>LeastPrivilege</RunLevel>",
           // As soon as possible after a missed start, on battery too.
           "<StartWhenAvailable>true</StartWhenAvailable>",
           "<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>",
           "<StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>",
           // Three restarts ten minutes apart, stopped after an hour.
           "<RestartOnFailure>\n      <Interval>PT10M</Interval>\n      <Count>3</Count>",
           "<ExecutionTimeLimit>PT1H</ExecutionTimeLimit>",
           // The windowless command with the configuration's path.
           "<Command>C:\\Users\\张三\\AppData\\Local\\Programs\\Tovrenic\\tovrenic-briefingw.exe"
           "</Command>",
           "<Arguments>--config &quot;C:\\Users\\张三\\AppData\\Roaming\\tovrenic\\&lt;b&gt;&amp;"
           ".conf&quot;</Arguments>",
       }) {
    EXPECT_NE(xml.find(part), std::string::npos) << part;
  }
  EXPECT_NE(TaskXml(390, 480, "p.exe", "c.conf").find("<StartBoundary>2026-01-01T06:30:00+08:00<"),
            std::string::npos);
  EXPECT_NE(TaskXml(390, -330, "p.exe", "c.conf").find("T06:30:00-05:30<"), std::string::npos);
}

TEST(BriefingSchedule, TheWindowlessCommandsLogKeepsItsLastRuns) {
  const auto run = [](int n) {
    return std::string(kRunHeading) + "2026-12-" + std::to_string(10 + n) + " 06:30:00 ====\r\n" +
           "fetch 1/14 ...\r\n(exit status " + std::to_string(n) + ")\r\n";
  };
  std::string log;
  for (int n = 1; n <= 7; ++n) log = WithRun(log, run(n));
  EXPECT_EQ(log, run(3) + run(4) + run(5) + run(6) + run(7));
  // What came before the first heading (a log cut short) goes with the oldest run.
  EXPECT_EQ(WithRun("half a line", run(1), 5), "half a line\r\n" + run(1));
  EXPECT_EQ(WithRun(run(1) + run(2), run(3), 1), run(3));
}

}  // namespace
}  // namespace tovrenic
