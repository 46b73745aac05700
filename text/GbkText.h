#pragma once

// Two operations on GBK text that the window, the command and the queries share beyond the
// primitives: where a text may be cut without splitting a character, and its line ends made
// CR LF as the window's edit boxes hold them.

#include <cstddef>
#include <string_view>

#include "text/Text.h"

namespace tovrenic {

// The length of the longest start of text, at most limit bytes, that ends on a character
// boundary: a byte of 0x80 or above and the byte after it are one character.
std::size_t CharacterBoundaryBefore(std::string_view text, std::size_t limit);

// Every line break (CR LF, a lone LF, a lone CR) as CR LF, nothing else changed. CR and LF never
// stand inside a double-byte character, so the bytes can be looked at alone.
Text WithCrLfLineEnds(const Text& text);

}  // namespace tovrenic
