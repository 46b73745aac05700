/*
 * Runs the program: hands the executable's directory to RunDirectory::Fix, creates the main
 * window, then pumps messages until GetMessageW stops the loop, returning the final message's
 * wParam, or -1 after an error box when creation fails.
 */
#include "win32/Program.h"

#include "report/ExecutableDirectory.h"
#include "report/RunDirectory.h"
#include "win32/MainWindow.h"

namespace tovrenic::win32 {

int RunProgram(HINSTANCE instance, int show) {
  RunDirectory::Fix(ExecutableDirectory());
  int code = 0;
  {
    MainWindow window;
    if (!window.Create(instance, show)) {
      MessageBoxW(nullptr, L"主窗口创建失败。", L"Tovrenic", MB_OK | MB_ICONERROR);
      code = -1;
    } else {
      MSG message;
      for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) break;
        // The window's PreTranslate gets the first look, and a message it consumes is neither
        // translated nor dispatched.
        if (window.PreTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      code = static_cast<int>(message.wParam);
    }
  }
  return code;
}

}  // namespace tovrenic::win32
