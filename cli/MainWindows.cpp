// tovrenic-briefing on Windows: the arguments come as UTF-16, so that any character the user
// typed reaches the command, which takes them in the ANSI code page as the system's own
// programs do, and the town and the message in UTF-8 beside them.

#include <string>
#include <vector>

#include "cli/Charsets.h"
#include "cli/Command.h"
#include "report/ReportFile.h"
#include "report/WidePaths.h"
#include "win32/PreviewImage.h"

int wmain(int argc, wchar_t* argv[]) {
  // Ctrl+C or closing the console while --output is replaced leaves no temporary file behind.
  tovrenic::RemoveTemporaryFileOnTermination();
  tovrenic::CommandContext context;
  context.locale = tovrenic::LocaleEncoding::Current();
  for (int i = 1; i < argc; ++i) {
    const std::wstring argument(argv[i]);
    const std::u16string units(argument.begin(), argument.end());
    context.arguments.push_back(
        tovrenic::FromUtf16(context.locale.charset(), units, /*strict=*/false).value_or(""));
    // The town and the message keep every character the user typed, for a post.
    context.argumentsUtf8.push_back(tovrenic::Utf8(argument));
  }
  context.errorIsTerminal = tovrenic::IsTerminal(tovrenic::Stream::Error);
  context.drawPreview = [](const tovrenic::Briefing& briefing, std::string& problem) {
    return tovrenic::win32::PreviewPng(GetModuleHandleW(nullptr), briefing, problem);
  };
  return tovrenic::RunCommand(context);
}
