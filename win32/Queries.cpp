#include "win32/Queries.h"

#include <utility>

namespace tovrenic::win32 {
namespace {

bool IsInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

// A quit message taken from the queue before its time goes back once the caller is done.
class QuitKept {
 public:
  void Take(const MSG& message) {
    quit_ = true;
    code_ = static_cast<int>(message.wParam);
  }
  ~QuitKept() {
    if (quit_) PostQuitMessage(code_);
  }

 private:
  bool quit_ = false;
  int code_ = 0;
};

void Dispatch(MainWindow& window, MSG& message) {
  if (window.PreTranslate(message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

// The transfer on a thread of the system's own; the thread's handle is signalled once it ends.
struct Worker {
  const std::function<void()>& transfer;
  static DWORD WINAPI Run(void* parameter) {
    static_cast<Worker*>(parameter)->transfer();
    return 0;
  }
};

// While the transfer runs on a worker, the window handles everything but the user's input,
// which is kept (translated, so that its characters are kept too) for the next point where
// pending messages are handled. Esc closes the window at once, as its close box does.
void WaitKeepingTheWindowAlive(MainWindow& window, const std::function<void()>& transfer) {
  Worker worker{transfer};
  HANDLE done = CreateThread(nullptr, 0, Worker::Run, &worker, 0, nullptr);
  if (done == nullptr) {
    transfer();  // no thread to be had: the window waits as it did before
    return;
  }
  QuitKept quit;
  for (;;) {
    const DWORD woken =
        MsgWaitForMultipleObjectsEx(1, &done, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woken == WAIT_OBJECT_0 || woken == WAIT_FAILED) break;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit.Take(message);
      } else if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE &&
                 window.PreTranslate(message)) {
        // closed
      } else if (IsInput(message.message)) {
        if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
          TranslateMessage(&message);
        }
        window.heldInput().push_back(message);
      } else {
        DispatchMessageW(&message);
      }
    }
  }
  WaitForSingleObject(done, INFINITE);
  CloseHandle(done);
}

}  // namespace

static bool IsKeyboard(UINT message) {
  return message >= WM_KEYFIRST && message <= WM_KEYLAST;
}

void HandlePendingMessages(MainWindow& window) {
  std::deque<MSG> held = std::exchange(window.heldInput(), {});
  for (MSG& message : held) {
    // Keyboard input goes where the focus is when it is handled, as Windows hands it out in its
    // order: typing after a held click lands in the control the click made the focus, not in
    // the one that had it when the keys were pressed. Mouse input keeps the window it was over.
    if (IsKeyboard(message.message)) {
      const HWND focus = GetFocus();
      if (focus != nullptr && (focus == window.handle() || IsChild(window.handle(), focus))) {
        message.hwnd = focus;
      }
    }
    // Translated when it was held: its characters are held too, and follow the same rule.
    if (!window.PreTranslate(message)) DispatchMessageW(&message);
  }
  QuitKept quit;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit.Take(message);
      break;
    }
    Dispatch(window, message);
  }
}

void RunQuery(MainWindow& window, const std::function<void(const Fetching&)>& query) {
  QueryUnderWay underWay(window.runningQueries());
  Fetching fetching;
  fetching.request = window.requestRoutine();
  fetching.control.cancel = &underWay.token();
  fetching.control.pendingMessages = [&window] { HandlePendingMessages(window); };
  fetching.control.transferWaiter = [&window](const std::function<void()>& transfer) {
    WaitKeepingTheWindowAlive(window, transfer);
  };
  const HCURSOR previous = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));  // IDC_WAIT
  query(fetching);
  SetCursor(previous);
}

}  // namespace tovrenic::win32
