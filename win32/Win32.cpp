/*
 * Converts between the window's wide strings and the program's Text through UTF-16 code units, and
 * reads a control's text.
 */
#include "win32/Win32.h"

#include "text/TextConversion.h"

namespace tovrenic::win32 {

std::wstring WideFromUtf16(std::u16string_view units) {
  return std::wstring(units.begin(), units.end());
}

std::wstring WideFromText(const Text& text) {
  return WideFromUtf16(TextToUtf16String(text));
}

Text TextFromWide(std::wstring_view wide) {
  return Utf16StringToText(
      std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  // One extra unit holds the terminating zero GetWindowTextW writes; the string is then cut to the
  // units copied, or emptied when none were.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

}  // namespace tovrenic::win32
