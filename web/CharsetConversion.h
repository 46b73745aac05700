#pragma once

// A page's bytes converted from the character set it declares into code page 936, written once
// per system: through ICU on Linux (CharsetConversionIcu.cpp), through the system's code pages on
// Windows (CharsetConversionWindows.cpp).

#include <optional>

#include "text/Text.h"

namespace tovrenic {

// Every byte of body, zero bytes included, converted from charset into code page 936 in one
// pass; characters code page 936 lacks become "?". Nothing when the name is not known. The text
// ends at the first zero byte of the converted result: a UTF-16 page, whose bytes hold zeros all
// along, still converts whole up to its first U+0000.
std::optional<Text> ConvertToGbk(const Bytes& body, const Text& charset);

}  // namespace tovrenic
