#include "text/TextConversion.h"

// The UTF-16 byte forms, the same on every system: little-endian units around the conversions
// that each system makes its own way (TextConversionIcu.cpp, TextConversionWindows.cpp).

#include <cstddef>
#include <string>
#include <utility>

namespace tovrenic {

Bytes TextToUtf16(const Text& text) {
  std::u16string units = TextToUtf16String(text);
  if (units.empty()) return {};
  std::string bytes;
  bytes.reserve((units.size() + 1) * 2);
  for (char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  bytes.append(2, '\0');
  return Bytes(std::move(bytes));
}

Text Utf16ToText(const Bytes& utf16) {
  std::u16string units;
  units.reserve(utf16.size() / 2);
  const auto* p = reinterpret_cast<const unsigned char*>(utf16.data());
  for (std::size_t i = 0; i + 1 < utf16.size(); i += 2) {
    const auto unit = static_cast<char16_t>(p[i] | (p[i + 1] << 8));
    if (unit == 0) break;
    units.push_back(unit);
  }
  return Utf16StringToText(units);
}

}  // namespace tovrenic
