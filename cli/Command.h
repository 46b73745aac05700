#pragma once

// tovrenic-briefing as a whole, below main(): options and configuration, the fetches, the
// briefing written, the post. What it touches of the world comes in one structure, so that a
// test can run the command whole, in-process, against local servers.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/BriefingCommand.h"
#include "cli/LocaleText.h"
#include "cli/System.h"
#include "cli/Webhook.h"

namespace tovrenic {

struct CommandContext {
  std::vector<std::string> arguments;  // behind the program name, in the locale's encoding
  // The same arguments as UTF-8, where the system hands them over so (Windows); empty elsewhere,
  // where the town and the message are converted from the locale's encoding.
  std::vector<std::string> argumentsUtf8;
  LocaleEncoding locale = LocaleEncoding("UTF-8");
  std::function<bool(Stream, std::string_view)> write = WriteAll;
  bool errorIsTerminal = false;
  RequestRoutine fetch = DefaultRequest;
  PostSettings post;  // the heartbeat's request too
  // Runs a program (systemctl, for --schedule) and gives its exit status, or -1; a program on
  // PATH, its output left out, when not given.
  std::function<int(const std::vector<std::string>& arguments)> runProgram;
  // The wall clock: what "today" and a deadline are reckoned from. The system's when not given.
  std::function<std::chrono::system_clock::time_point()> wallClock;
  // The preview as the window shows it, drawn into PNG bytes by the front end's own code; on
  // failure nothing, and the reason in problem. Not given: the command cannot draw.
  std::function<std::optional<std::string>(const Briefing&, std::string& problem)> drawPreview;
};

// The exit status.
int RunCommand(const CommandContext& context);

}  // namespace tovrenic
