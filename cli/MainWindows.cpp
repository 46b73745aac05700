// tovrenic-briefing on Windows: the arguments come as UTF-16, so that any character the user
// typed reaches the command.

#include "cli/Command.h"
#include "cli/WindowsArguments.h"
#include "report/ReportFile.h"
#include "win32/PreviewImage.h"

int wmain(int argc, wchar_t* argv[]) {
  // Ctrl+C or closing the console while --output is replaced leaves no temporary file behind.
  tovrenic::RemoveTemporaryFileOnTermination();
  tovrenic::CommandContext context;
  tovrenic::TakeArguments(argc, argv, context);
  context.errorIsTerminal = tovrenic::IsTerminal(tovrenic::Stream::Error);
  context.drawPreview = [](const tovrenic::Briefing& briefing, std::string& problem) {
    return tovrenic::win32::PreviewPng(GetModuleHandleW(nullptr), briefing, problem);
  };
  return tovrenic::RunCommand(context);
}
