// tovrenic-briefingw.exe: the same command without a console, for the scheduled task, so that no
// window flashes up every morning. What it would print goes to briefing.log in
// %LOCALAPPDATA%\tovrenic instead, under a heading for the run, the last few runs kept.

#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <chrono>
#include <string>

#include "cli/Command.h"
#include "cli/InputFile.h"
#include "cli/LocalTime.h"
#include "cli/RunLog.h"
#include "cli/StateFolder.h"
#include "cli/WindowsArguments.h"
#include "report/ReportFile.h"
#include "win32/PreviewImage.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  tovrenic::RemoveTemporaryFileOnTermination();
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  tovrenic::CommandContext context;
  if (argv != nullptr) tovrenic::TakeArguments(argc, argv, context);
  LocalFree(argv);
  const tovrenic::LocalMoment start = tovrenic::LocalTimeOf(std::chrono::system_clock::now());
  std::string run =
      std::string(tovrenic::kRunHeading) + start.Day() + " " + start.Time() + " ====\r\n";
  context.write = [&run](tovrenic::Stream, std::string_view bytes) {
    run.append(bytes);
    return true;
  };
  context.drawPreview = [instance](const tovrenic::Briefing& briefing, std::string& problem) {
    return tovrenic::win32::PreviewPng(instance, briefing, problem);
  };
  const int status = tovrenic::RunCommand(context);
  run += "(exit status " + std::to_string(status) + ")\r\n";

  if (const std::optional<std::string> folder = tovrenic::DefaultStateFolder()) {
    if (!tovrenic::MakeFolders(*folder)) {
      const std::string path = tovrenic::InFolder(*folder, "briefing.log");
      const tovrenic::FileRead log = tovrenic::ReadFileBounded(path, std::size_t{4} << 20);
      tovrenic::WriteFileReplacing(path, tovrenic::WithRun(log.bytes.value_or(""), run));
    }
  }
  return status;
}
