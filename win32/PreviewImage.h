#pragma once

// The chat-screen preview as a picture: the window itself, built and never shown, its panels
// holding a briefing's blocks; the picture box and the panels in front of it each print
// themselves, with their own painting, into a bitmap, which WIC writes as a PNG. So the
// command's picture is what the window shows.

#include <optional>
#include <string>

#include "scrapers/Briefing.h"
#include "win32/Win32.h"

namespace tovrenic::win32 {

// The picture box as far as the window shows it (352 by 552 pixels, where its group box cuts
// it), as PNG bytes; nothing, with the reason in problem, when it could not be made. instance
// holds the program's resources (the chat picture).
std::optional<std::string> PreviewPng(HINSTANCE instance, const Briefing& briefing,
                                      std::string& problem);

}  // namespace tovrenic::win32
