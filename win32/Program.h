#pragma once

#include "win32/Win32.h"

namespace tovrenic::win32 {

// The Windows program from start to end: OLE on this thread, the run directory fixed and made
// the current directory, the window created and shown, the message loop until the window is
// gone. The exit code: 0, or -1 when the window could not be created.
int RunProgram(HINSTANCE instance, int show);

}  // namespace tovrenic::win32
