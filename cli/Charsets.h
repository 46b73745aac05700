#pragma once

// Conversions between the character sets a locale may speak and UTF-16, written once per system:
// through ICU on Linux (CharsetsIcu.cpp), through the system's code pages on Windows
// (CharsetsWindows.cpp), where a charset is named "UTF-8" or "windows-N" for code page N.

#include <optional>
#include <string>
#include <string_view>

namespace tovrenic {

// Whether the system can convert from and to the character set of that name.
bool KnownCharset(const std::string& charset);

// Whether two names stand for the same character set ("UTF-8", "utf8").
bool SameCharset(const std::string& a, const std::string& b);

// Bytes to UTF-16; with strict, a byte sequence invalid in the charset gives nothing.
std::optional<std::u16string> ToUtf16(const std::string& charset, std::string_view bytes,
                                      bool strict);

// UTF-16 to the charset; with strict, a character the charset lacks gives nothing, otherwise it
// becomes the charset's substitute.
std::optional<std::string> FromUtf16(const std::string& charset, std::u16string_view units,
                                     bool strict);

}  // namespace tovrenic
