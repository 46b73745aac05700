#pragma once

// The Windows headers as the Win32 front end takes them, and the few conversions at its border:
// the window's strings are UTF-16, the program's texts GBK, the window definition's UTF-8.

#include <windows.h>

#include <string>
#include <string_view>

#include "report/WidePaths.h"  // Wide: UTF-8 to UTF-16
#include "text/Text.h"

namespace tovrenic::win32 {

std::wstring WideFromText(const Text& text);
std::wstring WideFromUtf16(std::u16string_view units);
Text TextFromWide(std::wstring_view wide);

// The whole text of a window or control.
std::wstring WindowText(HWND window);

}  // namespace tovrenic::win32
