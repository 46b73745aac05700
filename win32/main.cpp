// Tovrenic on Windows: the daily briefing put together in one window.

#include "win32/Program.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  return tovrenic::win32::RunProgram(instance, show);
}
