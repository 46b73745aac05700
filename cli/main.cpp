// tovrenic-briefing: the window's briefing for schedulers, on standard output or into a file,
// and posted to a group chat.

#include <clocale>
#include <string>
#include <vector>

#include "app/PreviewImage.h"
#include "cli/Command.h"
#include "report/ReportFile.h"

int main(int argc, char* argv[]) {
  // A kill while --output is replaced leaves no temporary file behind.
  tovrenic::RemoveTemporaryFileOnTermination();
  std::setlocale(LC_ALL, "");
  tovrenic::CommandContext context;
  context.arguments.assign(argv + 1, argv + argc);
  context.locale = tovrenic::LocaleEncoding::Current();
  context.errorIsTerminal = tovrenic::IsTerminal(tovrenic::Stream::Error);
  tovrenic::OffscreenPreview preview;
  context.drawPreview = [&preview](const tovrenic::Briefing& briefing, std::string& problem) {
    return preview.Draw(briefing, problem);
  };
  return tovrenic::RunCommand(context);
}
