#include "win32/Program.h"

#include <ole2.h>

#include "report/ExecutableDirectory.h"
#include "report/RunDirectory.h"
#include "win32/MainWindow.h"

namespace tovrenic::win32 {

int RunProgram(HINSTANCE instance, int show) {
  // Its result does not matter: the picture's decoding initialises COM for itself as needed.
  const HRESULT ole = OleInitialize(nullptr);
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
        if (window.PreTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      code = static_cast<int>(message.wParam);
    }
  }
  if (SUCCEEDED(ole)) OleUninitialize();
  return code;
}

}  // namespace tovrenic::win32
