/*
 * Builds the scheduler definitions for a daily run at a given minute of the day, as plain text: a
 * systemd timer drop-in, a systemd service drop-in and a Task Scheduler XML task. Each function
 * only returns its text and writes nothing. The file-local helpers quote a path as one systemd
 * command word, escape text for XML and render a signed offset, around the clock text TimeOfDay
 * gives for the minutes.
 */
#include "cli/Schedule.h"

namespace tovrenic {
namespace {

// A path as systemd reads one word of a command line: in double quotes, with "\", """ and
// the specifiers' "%" escaped.
std::string SystemdWord(const std::string& text) {
  // Example: /a b%c"d becomes "/a b%%c\"d". The surrounding quotes keep the space inside one word,
  // a backslash or quote gets a backslash before it, and each % is doubled so that systemd does
  // not read it as a specifier.
  std::string word = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') word += '\\';
    word += c == '%' ? std::string("%%") : std::string(1, c);
  }
  return word + "\"";
}

// Text in XML.
std::string Xml(const std::string& text) {
  std::string xml;
  for (const char c : text) {
    // Only &, <, > and " are replaced; every other byte, apostrophes and non-ASCII bytes included,
    // is copied as it is.
    switch (c) {
      case '&':
        xml += "&amp;";
        break;
      case '<':
        xml += "&lt;";
        break;
      case '>':
        xml += "&gt;";
        break;
      case '"':
        xml += "&quot;";
        break;
      default:
        xml += c;
    }
  }
  return xml;
}

// Sign first, then TimeOfDay of the magnitude, so that -330 becomes "-" followed by
// TimeOfDay(330).
std::string Offset(int minutes) {
  std::string offset(1, minutes < 0 ? '-' : '+');
  offset += TimeOfDay(minutes < 0 ? -minutes : minutes);
  return offset;
}

}  // namespace

std::string TimerDropIn(int minutes, const TimeZone& zone) {
  std::string when = "*-*-* " + TimeOfDay(minutes) + ":00";
  if (const std::optional<int> offset = zone.fixedOffset()) {
    // A fixed offset is turned into the UTC time. For 06:30 (390) at +480: 390 - 480 = -90, and
    // C++'s % keeps that -90, so adding 1440 before the second % yields 1350, 22:30 UTC; any
    // difference ends within 0..1439.
    when = "*-*-* " + TimeOfDay(((minutes - *offset) % 1440 + 1440) % 1440) + ":00 UTC";
  } else if (!zone.name().empty()) {
    // A named zone follows the time; with neither a name nor an offset, the expression stays in
    // the system's own zone.
    when += " " + zone.name();
  }
  // The empty OnCalendar= clears the OnCalendar entries the timer unit already has, so the
  // drop-in's time replaces them rather than adding a second trigger.
  return "# Written by tovrenic-briefing --schedule " + TimeOfDay(minutes) +
         (zone.name().empty() ? "" : " (timezone " + zone.name() + ")") +
         "; tovrenic-briefing --schedule off removes it.\n"
         "[Timer]\n"
         "OnCalendar=\n"
         "OnCalendar=" +
         when + "\n";
}

// The empty ExecStart= likewise clears the service's existing command before the new one, and both
// paths go through SystemdWord.
std::string ServiceDropIn(const std::string& program, const std::string& configPath) {
  return "# Written by tovrenic-briefing --schedule: the run with its configuration file.\n"
         "[Service]\n"
         "ExecStart=\n"
         "ExecStart=" +
         SystemdWord(program) + " --config " + SystemdWord(configPath) + "\n";
}

std::string TaskXml(int minutes, std::optional<int> offsetMinutes, const std::string& program,
                    const std::string& configPath) {
  // The fixed day only anchors the trigger; the time of day is what matters. With an offset the
  // time is tied to that UTC offset, and without one it is read as local time.
  const std::string start =
      "2026-01-01T" + TimeOfDay(minutes) + ":00" + (offsetMinutes ? Offset(*offsetMinutes) : "");
  // The declaration says UTF-16, and the Windows caller widens this text before registering it.
  // The configuration path is wrapped in quotes before escaping, so that a path with spaces stays
  // one argument.
  return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
         "<Task version=\"1.3\" "
         "xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
         "  <RegistrationInfo>\n"
         "    <Author>tovrenic-briefing --schedule</Author>\n"
         "    <Description>Tovrenic's daily briefing, posted to the groups of its configuration "
         "file</Description>\n"
         "  </RegistrationInfo>\n"
         "  <Triggers>\n"
         "    <CalendarTrigger>\n"
         "      <StartBoundary>" +
         start +
         "</StartBoundary>\n"
         "      <Enabled>true</Enabled>\n"
         "      <ScheduleByDay>\n"
         "        <DaysInterval>1</DaysInterval>\n"
         "      </ScheduleByDay>\n"
         "    </CalendarTrigger>\n"
         "  </Triggers>\n"
         "  <Principals>\n"
         "    <Principal id=\"Author\">\n"
         "      <LogonType>InteractiveToken</LogonType>\n"
         "      <RunLevel>LeastPrivilege</RunLevel>\n"
         "    </Principal>\n"
         "  </Principals>\n"
         "  <Settings>\n"
         "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n"
         "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n"
         "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n"
         "    <StartWhenAvailable>true</StartWhenAvailable>\n"
         "    <RunOnlyIfNetworkAvailable>false</RunOnlyIfNetworkAvailable>\n"
         "    <AllowStartOnDemand>true</AllowStartOnDemand>\n"
         "    <Enabled>true</Enabled>\n"
         "    <Hidden>false</Hidden>\n"
         "    <ExecutionTimeLimit>PT1H</ExecutionTimeLimit>\n"
         "    <RestartOnFailure>\n"
         "      <Interval>PT10M</Interval>\n"
         "      <Count>3</Count>\n"
         "    </RestartOnFailure>\n"
         "  </Settings>\n"
         "  <Actions Context=\"Author\">\n"
         "    <Exec>\n"
         "      <Command>" +
         Xml(program) +
         "</Command>\n"
         "      <Arguments>--config " +
         Xml("\"" + configPath + "\"") +
         "</Arguments>\n"
         "    </Exec>\n"
         "  </Actions>\n"
         "</Task>\n";
}

}  // namespace tovrenic
