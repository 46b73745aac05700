#pragma once

#include <string>
#include <string_view>

#include "text/Text.h"

namespace tovrenic {

// The conversions between the program's code page 936 and UTF-16, written once per system:
// through ICU on Linux (TextConversionIcu.cpp), through the system's own MultiByteToWideChar and
// WideCharToMultiByte on Windows (TextConversionWindows.cpp).

// GBK text to UTF-16 little-endian bytes followed by one zero unit. The empty text gives empty
// bytes, without a zero unit.
Bytes TextToUtf16(const Text& text);

// UTF-16 little-endian bytes, up to the first zero unit (all of them when there is none), to GBK
// text. Base characters followed by combining marks are composed first where a precomposed
// character exists; characters GBK lacks become "?".
Text Utf16ToText(const Bytes& utf16);

// The same two conversions over native UTF-16 strings, for callers that hold them already
// (the window's strings, the regular-expression engine).
std::u16string TextToUtf16String(const Text& text);
Text Utf16StringToText(std::u16string_view utf16);

// TextToUtf16String into units, whose storage is reused: for a caller that converts large texts
// again and again.
void TextToUtf16String(const Text& text, std::u16string& units);

// The text of UTF-16 pieces, the same as Utf16StringToText gives for their concatenation, built
// piece by piece so that the whole string need not be held in UTF-16 first.
class Utf16ToTextBuilder {
 public:
  Utf16ToTextBuilder();
  // Room for about units UTF-16 units; call it first, since a long text is converted faster.
  void Reserve(std::size_t units);
  void Append(std::u16string_view units);
  Text Finish();

 private:
  // Through ICU: the pieces so far in GBK while each one could be converted by itself (no
  // character GBK lacks, nothing to compose); from the first one that could not, all of them in
  // UTF-16 (inUtf16_). Through the system: the pieces so far in GBK but for their last units,
  // which a mark in the next piece may join, held in UTF-16.
  std::string bytes_;
  std::u16string units_;
  bool inUtf16_ = false;
};

}  // namespace tovrenic
