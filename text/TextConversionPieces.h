#pragma once

#include <cstddef>

namespace tovrenic {

// The conversions between GBK and UTF-16 hand ICU at most this many units (bytes or UTF-16
// units) at a time, well inside the int32_t and 0x3fffffff limits of its calls, so that texts
// of 2 GiB and more convert whole.
inline constexpr std::size_t kConversionPieceUnits = std::size_t{1} << 28;

// Lets tests cut their small texts into pieces of a few units, so that characters are split
// across pieces as they are in a huge text; 0 restores the real size. It holds for the calling
// thread only.
void SetConversionPieceUnitsForTesting(std::size_t units);

}  // namespace tovrenic
