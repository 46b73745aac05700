#pragma once

// Windows only: the command's arguments as both its entry points take them, from UTF-16: in the
// ANSI code page, as the system's own programs take them, and the town and the message in UTF-8
// beside them, every character the user typed kept for a post.

#include <string>

#include "cli/Charsets.h"
#include "cli/Command.h"
#include "report/WidePaths.h"

namespace tovrenic {

inline void TakeArguments(int argc, wchar_t* argv[], CommandContext& context) {
  context.locale = LocaleEncoding::Current();
  for (int i = 1; i < argc; ++i) {
    const std::wstring argument(argv[i]);
    const std::u16string units(argument.begin(), argument.end());
    context.arguments.push_back(
        FromUtf16(context.locale.charset(), units, /*strict=*/false).value_or(""));
    context.argumentsUtf8.push_back(Utf8(argument));
  }
}

}  // namespace tovrenic
