#pragma once

#include "text/Text.h"

class QMimeData;

namespace tovrenic {

// Adds, beside the Unicode text, what carries the report's exact GBK bytes on the X and Wayland
// clipboards (ClipboardFormatsPosix.cpp).
void AddGbkTextFormats(QMimeData& data, const Text& report);

}  // namespace tovrenic
