// The configuration reader with its sections on arbitrary bytes: the file parsed, its options
// applied under a command line, the groups planned. Whatever the file holds, nothing recurses or
// grows without bound, and a problem is one line that names the file.
//
// Input: a flag byte (bit 0: a GB18030 locale; bit 1: a --post on the command line; bit 2: a
// --town on the command line), then the file's bytes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/CommandLine.h"
#include "cli/ConfigFile.h"
#include "cli/Groups.h"
#include "fuzz/FuzzInput.h"

namespace {

constexpr char kPath[] = "/home/u/.config/tovrenic/briefing.conf";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tovrenic;
  using namespace tovrenic::fuzz;
  FuzzInput input(data, size);
  const std::uint8_t flags = input.Byte();
  const std::string bytes = input.Rest();
  const LocaleEncoding locale((flags & 1) != 0 ? "GB18030" : "UTF-8");

  std::vector<std::string> arguments;
  if ((flags & 2) != 0) arguments.insert(arguments.end(), {"--post", "https://h/x?key=a"});
  if ((flags & 4) != 0) arguments.insert(arguments.end(), {"--town", "北京"});
  CommandLine line = ParseCommandLine(arguments);
  if (line.action != CommandLine::Action::Run) Fail("the fuzzer's own command line");

  const ConfigFile config = ParseConfigFile(bytes, kPath, locale);
  std::string problem = config.problem;
  if (problem.empty()) problem = ApplyConfiguration(line, kPath, config.settings).value_or("");
  RunPlan plan;
  if (problem.empty()) problem = PlanRun(line, kPath, config.sections, plan).value_or("");
  if (problem.empty()) {
    if (plan.groups.empty()) Fail("a plan without a group");
    for (const PostGroup& group : plan.groups) (void)group.Label();
    return 0;
  }
  if (problem.find(kPath) == std::string::npos && !problem.starts_with("image ") &&
      !problem.starts_with("output ")) {
    Fail("a problem that names no file: " + Printable(problem));
  }
  if (problem.find('\n') != std::string::npos)
    Fail("a problem of two lines: " + Printable(problem));
  return 0;
}
