// Character sets on Windows: code pages, through MultiByteToWideChar and WideCharToMultiByte. A
// charset is named "UTF-8" or "windows-N" for code page N, as LocaleCharset names the ANSI code
// page.

#include <windows.h>

#include <cctype>
#include <climits>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cli/Charsets.h"

namespace tovrenic {
namespace {

// "utf8" for "UTF-8", "windows936" for "windows-936".
std::string Folded(std::string_view name) {
  std::string folded;
  for (const char c : name) {
    if (c == '-' || c == '_') continue;
    folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return folded;
}

// The code page of a name; 0 when it names none.
UINT CodePage(const std::string& charset) {
  const std::string folded = Folded(charset);
  if (folded == "utf8") return CP_UTF8;
  for (const std::string_view prefix : {"windows", "cp"}) {
    if (folded.size() > prefix.size() && folded.compare(0, prefix.size(), prefix) == 0) {
      UINT number = 0;
      for (std::size_t i = prefix.size(); i < folded.size(); ++i) {
        if (folded[i] < '0' || folded[i] > '9' || number > 100000) return 0;
        number = number * 10 + static_cast<UINT>(folded[i] - '0');
      }
      return IsValidCodePage(number) ? number : 0;
    }
  }
  return 0;
}

}  // namespace

bool KnownCharset(const std::string& charset) {
  return CodePage(charset) != 0;
}

bool SameCharset(const std::string& a, const std::string& b) {
  return Folded(a) == Folded(b);
}

std::optional<std::u16string> ToUtf16(const std::string& charset, std::string_view bytes,
                                      bool strict) {
  const UINT codePage = CodePage(charset);
  if (codePage == 0 || bytes.size() > INT_MAX) return std::nullopt;
  if (bytes.empty()) return std::u16string();
  const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
  const int size = static_cast<int>(bytes.size());
  const int needed = MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
  if (needed <= 0) return std::nullopt;
  std::u16string units(static_cast<std::size_t>(needed), u'\0');
  MultiByteToWideChar(codePage, flags, bytes.data(), size, reinterpret_cast<wchar_t*>(units.data()),
                      needed);
  return units;
}

std::optional<std::string> FromUtf16(const std::string& charset, std::u16string_view units,
                                     bool strict) {
  const UINT codePage = CodePage(charset);
  if (codePage == 0 || units.size() > INT_MAX / 4) return std::nullopt;
  if (units.empty()) return std::string();
  const auto* wide = reinterpret_cast<const wchar_t*>(units.data());
  const int size = static_cast<int>(units.size());
  // UTF-8 reports a lone surrogate as an error; other code pages report a character they lack
  // through the default character they put in its place.
  const bool utf8 = codePage == CP_UTF8;
  const DWORD flags = strict ? (utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS) : 0;
  BOOL usedDefault = FALSE;
  BOOL* const defaulted = strict && !utf8 ? &usedDefault : nullptr;
  const int needed =
      WideCharToMultiByte(codePage, flags, wide, size, nullptr, 0, nullptr, defaulted);
  if (needed <= 0 || usedDefault) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(codePage, flags, wide, size, bytes.data(), needed, nullptr, nullptr);
  return bytes;
}

}  // namespace tovrenic
