// --schedule on Linux: drop-ins for the systemd user timer and service, then the user manager
// told; where none answers (a machine without a session, a container), the two commands to run.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/Schedule.h"
#include "cli/StateFolder.h"
#include "report/ExecutableDirectory.h"
#include "report/ReportFile.h"

// posix_spawnp takes the environment explicitly, so the child gets this process's own environ.
extern char** environ;

namespace tovrenic {
namespace {

// The timer unit's name serves both as its drop-in folder (name plus ".d") and as the unit passed
// to systemctl.
constexpr char kTimer[] = "tovrenic-briefing.timer";

// A set, non-empty XDG_CONFIG_HOME wins, else HOME/.config, and an empty variable counts as unset.
// With neither set the result is nothing, which Schedule reports as kNotWritten.
std::optional<std::string> UserUnitFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config != '\0') return std::string(config) + "/systemd/user";
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  return std::string(home) + "/.config/systemd/user";
}

// Runs a program found on PATH, its output left out; its exit status, or -1.
int Spawn(const std::vector<std::string>& arguments) {
  // The argv pointers borrow the strings in arguments, which outlive the call, and the trailing
  // null ends the list.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output and error go to /dev/null, so systemctl's messages do not mix with
  // the command's own lines.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  // posix_spawnp looks argv[0] up on PATH. A nonzero return means the program never started, which
  // gives -1.
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  // The wait is retried when a signal interrupts it; any other error gives -1.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child ended by a signal also gives -1, so callers compare only with 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes a drop-in, its folder made where missing; the reason when it could not.
std::optional<std::string> WriteDropIn(const std::string& file, const std::string& text) {
  // The folder is everything before the last '/', and the paths Schedule builds always contain
  // one.
  if (std::optional<std::string> problem = MakeFolders(file.substr(0, file.rfind('/')))) {
    return problem;
  }
  const WriteOutcome written = WriteFileReplacing(file, text);
  if (!written.written) return written.reason;
  return std::nullopt;
}

// The timer stopped and the manager told; false when no user manager answers.
template <typename Run>
bool Unscheduled(const Run& run) {
  // Because of &&, daemon-reload runs only after disable succeeded, and either one failing is read
  // as no user manager.
  return run({"systemctl", "--user", "disable", "--now", kTimer}) == 0 &&
         run({"systemctl", "--user", "daemon-reload"}) == 0;
}

}  // namespace

int Schedule(const CommandContext& context, const ScheduleRequest& request, const TimeZone& zone,
             const std::string& configPath, bool defaultConfig) {
  const auto say = [&context](const std::string& line) {
    context.write(Stream::Output, context.locale.FromUtf8(line + "\n"));
  };
  const auto complain = [&context](const std::string& line) {
    context.write(Stream::Error, context.locale.FromUtf8("tovrenic-briefing: " + line + "\n"));
  };
  // A set context.runProgram replaces Spawn, so that the systemctl calls can be observed without
  // running them.
  const auto run = [&context](const std::vector<std::string>& arguments) {
    return context.runProgram ? context.runProgram(arguments) : Spawn(arguments);
  };
  const std::optional<std::string> folder = UserUnitFolder();
  if (!folder) {
    complain("no folder for the user's systemd units (neither XDG_CONFIG_HOME nor HOME is set)");
    return kNotWritten;
  }
  // Both drop-ins are schedule.conf inside the units' .d folders, so the unit files themselves are
  // never touched.
  const std::string timer = *folder + "/" + kTimer + ".d/schedule.conf";
  const std::string service = *folder + "/tovrenic-briefing.service.d/schedule.conf";
  const std::string reload = "systemctl --user daemon-reload";
  // With "off", only drop-ins that existed are reported as removed. The status is kAllFieldsFound
  // even when no manager answers, after printing the command to run by hand.
  if (!request.minutes) {
    for (const std::string& file : {timer, service}) {
      if (::unlink(file.c_str()) == 0) say("removed " + file);
    }
    say(Unscheduled(run)
            ? std::string("ran: systemctl --user disable --now ") + kTimer + "; " + reload
            : std::string("no systemd user manager answers here; to stop the "
                          "timer, run:\n  systemctl --user disable --now ") +
                  kTimer);
    return kAllFieldsFound;
  }
  // For the default configuration the service text is empty, so the loop removes a stale service
  // drop-in instead of writing one.
  for (const auto& [file, text] :
       {std::pair{timer, TimerDropIn(*request.minutes, zone)},
        std::pair{service, defaultConfig
                               ? std::string()
                               : ServiceDropIn(ExecutableDirectory() + "/tovrenic-briefing",
                                               AbsolutePath(configPath))}}) {
    if (text.empty()) {
      if (::unlink(file.c_str()) == 0) say("removed " + file);
      continue;
    }
    // A failed write returns before the service file and before any systemctl call; a timer
    // drop-in already written stays in place.
    if (std::optional<std::string> problem = WriteDropIn(file, text)) {
      complain("cannot write " + file + ": " + *problem);
      return kNotWritten;
    }
    say("wrote " + file);
  }
  say("the briefing runs every day at " + TimeOfDay(*request.minutes) +
      (zone.name().empty() ? std::string(" (the system's time)") : " (" + zone.name() + ")"));
  const std::string enable = std::string("systemctl --user enable --now ") + kTimer;
  // daemon-reload must run first so that the manager reads the new drop-ins before enable --now
  // starts the timer.
  if (run({"systemctl", "--user", "daemon-reload"}) == 0 &&
      run({"systemctl", "--user", "enable", "--now", kTimer}) == 0) {
    say("ran: " + reload + "; " + enable);
  } else {
    say("no systemd user manager answers here; once you are logged in, run:\n  " + reload + "\n  " +
        enable);
  }
  return kAllFieldsFound;
}

}  // namespace tovrenic
