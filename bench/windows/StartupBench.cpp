// The Windows program's start-up to its first paint against a bare Win32 window's, under the
// same system: each run is a process of its own, from its creation to the end of the window's
// first paint, its controls and the chat picture included, the median of many runs each.
//
//   startup_bench.exe [ROUNDS]            the comparison, one line
//   startup_bench.exe --child ours|bare|plain   one start, its milliseconds on standard output

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "win32/MainWindow.h"
#include "window/Controls.h"

namespace {

double MillisecondsSinceCreation() {
  FILETIME created, exited, kernel, user, now;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  return static_cast<double>(ticks(now) - ticks(created)) / 10000.0;
}

LRESULT CALLBACK BareProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  return DefWindowProcW(window, message, w, l);
}

// The screen's dots per inch, as this program (aware of them, as the program is) is told.
int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

int Scaled(int pixels) {
  return MulDiv(pixels, ScreenDpi(), 96);
}

// A bare window of the same size and frame at the screen's scale, not yet shown: one class, no
// controls.
HWND MakeBareWindow(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = BareProcedure;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"BareWindow";
  if (RegisterClassExW(&windowClass) == 0) return nullptr;
  return CreateWindowExW(
      0, L"BareWindow", L"Bare", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0,
      Scaled(tovrenic::controls::kOuterWidth), Scaled(tovrenic::controls::kOuterHeight), nullptr,
      nullptr, instance, nullptr);
}

// The window definition's controls made plainly at the screen's scale: the system's classes and
// styles with their texts, no fonts, colours or picture. What the system itself costs for so
// many child windows and their words.
void AddPlainControls(HINSTANCE instance, HWND window) {
  using tovrenic::controls::Kind;
  std::map<std::string, HWND> made;
  for (const tovrenic::controls::ControlRow& row : tovrenic::controls::Controls()) {
    const wchar_t* windowClass = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE;
    switch (row.kind) {
      case Kind::GroupBox:
        windowClass = L"BUTTON";
        style |= BS_GROUPBOX;
        break;
      case Kind::Button:
        windowClass = L"BUTTON";
        break;
      case Kind::TownBox:
      case Kind::MessageInput:
        windowClass = L"EDIT";
        break;
      case Kind::Panel:
        windowClass = L"EDIT";
        style |= ES_MULTILINE | ES_READONLY;
        break;
      case Kind::Label:
      case Kind::PictureBox:
        break;
    }
    const HWND parent = row.parent != nullptr ? made[row.parent] : window;
    const std::string utf8 = row.text;
    std::wstring text(utf8.size(), L'\0');
    text.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                            static_cast<int>(text.size()))));
    made[row.name] = CreateWindowExW(0, windowClass, text.c_str(), style, Scaled(row.place.x),
                                     Scaled(row.place.y), Scaled(row.place.width),
                                     Scaled(row.place.height), parent, nullptr, instance, nullptr);
  }
}

// Paints whatever is still waiting to be painted, the picture box's picture among it.
void PaintWhatIsPending() {
  MSG message;
  for (int i = 0; i < 1000 && PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i) {
    DispatchMessageW(&message);
  }
}

// One start of the program's window ("ours"), of the bare window ("bare") or of the bare window
// with the plain controls ("plain"): its milliseconds since the process was created.
int Child(const std::string& which) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  tovrenic::win32::MainWindow ours;
  if (which == "ours") {
    if (!ours.Create(instance, SW_SHOWNORMAL)) return 1;
  } else {
    const HWND window = MakeBareWindow(instance);
    if (window == nullptr) return 1;
    if (which == "plain") AddPlainControls(instance, window);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
  }
  PaintWhatIsPending();
  std::printf("%.3f\n", MillisecondsSinceCreation());
  return 0;
}

// Runs this program once more as a child and reads its milliseconds; negative on failure.
double RunChild(const std::wstring& self, const wchar_t* which) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, &inherit, 0)) return -1;
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + self + L"\" --child " + which;
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  CloseHandle(write);
  if (!started) {
    CloseHandle(read);
    return -1;
  }
  std::string output;
  char buffer[256];
  DWORD n = 0;
  while (ReadFile(read, buffer, sizeof buffer, &n, nullptr) && n > 0) output.append(buffer, n);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  CloseHandle(read);
  return output.empty() ? -1 : std::atof(output.c_str());
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--child") return Child(argv[2]);
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 30;
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::vector<double> ours, bare, plain;
  for (int i = 0; i < rounds; ++i) {
    const double o = RunChild(self, L"ours");
    const double b = RunChild(self, L"bare");
    const double p = RunChild(self, L"plain");
    if (o < 0 || b < 0 || p < 0) {
      std::fprintf(stderr, "startup_bench: a child did not start\n");
      return 1;
    }
    ours.push_back(o);
    bare.push_back(b);
    plain.push_back(p);
  }
  const double o = Median(ours), b = Median(bare), p = Median(plain);
  std::printf(
      "windows startup at %d DPI: first paint %.1f ms vs bare Win32 window %.1f ms = %.2fx; "
      "vs the same controls made plainly %.1f ms = %.2fx (goal <= 1.10x)\n",
      ScreenDpi(), o, b, o / b, p, o / p);
  return 0;
}
