#include "win32/MainWindow.h"

#include <algorithm>
#include <utility>

#include "win32/Queries.h"
#include "win32/ReportActions.h"
#include "window/ButtonBindings.h"
#include "window/Controls.h"
#include "window/Notices.h"

namespace tovrenic::win32 {
namespace {

using controls::ControlRow;
using controls::Controls;
using controls::Font;
using controls::Ink;
using controls::Kind;

constexpr wchar_t kWindowClass[] = L"TovrenicMainWindow";
constexpr wchar_t kLabelClass[] = L"TovrenicLabel";
constexpr wchar_t kPictureClass[] = L"TovrenicPicture";
// The first control's identifier; each control's is this plus its row in the table.
constexpr int kFirstControlId = 100;

// The system's dots per inch, as a program aware of them is told (GetDpiForSystem from Windows 10
// on; the screen's device context before that).
int SystemDpi() {
  using GetDpiForSystemFunction = UINT(WINAPI*)();
  static const auto getDpiForSystem = reinterpret_cast<GetDpiForSystemFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForSystem")));
  if (getDpiForSystem != nullptr) return static_cast<int>(getDpiForSystem());
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// The scale of the primary monitor, where the window opens, as it is now: the user may have
// changed it since signing in, which the system's scale still tells (GetDpiForMonitor, from
// Windows 8.1 on; the system's scale before that).
int PrimaryMonitorDpi() {
  using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const auto getDpiForMonitor = [] {
    const HMODULE shcore = LoadLibraryW(L"shcore.dll");
    return shcore == nullptr ? nullptr
                             : reinterpret_cast<GetDpiForMonitorFunction>(reinterpret_cast<void*>(
                                   GetProcAddress(shcore, "GetDpiForMonitor")));
  }();
  const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  UINT x = 0;
  UINT y = 0;
  if (getDpiForMonitor != nullptr && SUCCEEDED(getDpiForMonitor(primary, 0, &x, &y)) && y > 0) {
    return static_cast<int>(y);  // 0: MDT_EFFECTIVE_DPI
  }
  return SystemDpi();
}

// Deletes a font the window made; the stock dialog font is the system's.
void DeleteOwnFont(HFONT font) {
  if (font != nullptr && font != GetStockObject(DEFAULT_GUI_FONT)) DeleteObject(font);
}

COLORREF Colour(const controls::Rgb& rgb) {
  return RGB(rgb.red, rgb.green, rgb.blue);
}

MainWindow* WindowOf(HWND window) {
  return reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The group boxes and the picture box hold controls of their own, which tell their parent of
// clicks and ask it for their colours: those messages go on to the main window.
LRESULT ForwardToMainWindow(HWND window, UINT message, WPARAM w, LPARAM l, bool& forwarded) {
  forwarded = message == WM_COMMAND || message == WM_CTLCOLOREDIT || message == WM_CTLCOLORSTATIC ||
              message == WM_CTLCOLORBTN;
  if (!forwarded) return 0;
  return SendMessageW(GetAncestor(window, GA_ROOT), message, w, l);
}

WNDPROC originalGroupBoxProcedure = nullptr;

LRESULT CALLBACK GroupBoxProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  bool forwarded = false;
  const LRESULT result = ForwardToMainWindow(window, message, w, l, forwarded);
  if (forwarded) return result;
  if (message == WM_ERASEBKGND) {
    // A group box draws only its frame and caption; as a parent it shows the window's colour.
    RECT area;
    GetClientRect(window, &area);
    FillRect(reinterpret_cast<HDC>(w), &area, GetSysColorBrush(COLOR_BTNFACE));
    return 1;
  }
  return CallWindowProcW(originalGroupBoxProcedure, window, message, w, l);
}

// A label fills its rectangle with the button-face colour and draws its text on one line,
// left-aligned and vertically centred, "&" as itself; its ink is its user data.
LRESULT CALLBACK LabelProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT area;
      GetClientRect(window, &area);
      FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
      const MainWindow* owner = WindowOf(GetAncestor(window, GA_ROOT));
      const HGDIOBJ previous = SelectObject(
          dc, owner != nullptr ? owner->windowFont() : GetStockObject(DEFAULT_GUI_FONT));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, static_cast<COLORREF>(GetWindowLongPtrW(window, GWLP_USERDATA)));
      const std::wstring text = WindowText(window);
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(dc, previous);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(window, message, w, l);
      InvalidateRect(window, nullptr, TRUE);
      return result;
    }
    default:
      return DefWindowProcW(window, message, w, l);
  }
}

// The picture box: the chat picture centred and shrunk to fit on the button-face colour; its
// user data is the picture.
LRESULT CALLBACK PictureProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  bool forwarded = false;
  const LRESULT result = ForwardToMainWindow(window, message, w, l, forwarded);
  if (forwarded) return result;
  // The background, then the picture: on the screen, and printed into a bitmap (the preview
  // as a picture).
  const auto paint = [window](HDC dc) {
    RECT area;
    GetClientRect(window, &area);
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    if (const auto* picture =
            reinterpret_cast<const ChatPicture*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
      picture->Draw(dc);
    }
  };
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT painting;
      paint(BeginPaint(window, &painting));
      EndPaint(window, &painting);
      return 0;
    }
    case WM_PRINTCLIENT:
      paint(reinterpret_cast<HDC>(w));
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      return DefWindowProcW(window, message, w, l);
  }
}

}  // namespace

MainWindow::~MainWindow() {
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  DeleteFonts();
  if (panelBrush_ != nullptr) DeleteObject(panelBrush_);
  if (inputBrush_ != nullptr) DeleteObject(inputBrush_);
}

void MainWindow::DeleteFonts() {
  for (const HFONT font : {windowFont_, panelFont_, newsButtonFont_}) DeleteOwnFont(font);
  windowFont_ = panelFont_ = newsButtonFont_ = nullptr;
}

// The panels' 黑体 and the news buttons' font at the window's scale; the dialog font as the system
// keeps it, or made again at the window's scale when that differs from the system's. The fonts
// made before are the caller's to delete, once no control uses them.
void MainWindow::MakeFonts() {
  windowFont_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const int systemDpi = SystemDpi();
  if (dpi_ != systemDpi) {
    LOGFONTW logical{};
    GetObjectW(windowFont_, sizeof logical, &logical);
    logical.lfHeight = MulDiv(logical.lfHeight, dpi_, systemDpi);
    logical.lfWidth = 0;
    windowFont_ = CreateFontIndirectW(&logical);
  }
  panelFont_ = CreateFontW(-Scaled(controls::kPanelFontPixels), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                           FALSE, GB2312_CHARSET, OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS,
                           DRAFT_QUALITY, FIXED_PITCH | FF_MODERN, L"黑体");
  newsButtonFont_ = CreateFontW(-Scaled(controls::kNewsButtonFontPixels), 0, 0, 0, FW_NORMAL, FALSE,
                                FALSE, FALSE, GB2312_CHARSET, 0, 0, 0, 0, nullptr);
}

bool MainWindow::Create(HINSTANCE instance, int show, int dpi) {
  dpi_ = dpi > 0 ? dpi : PrimaryMonitorDpi();
  // The picture decodes while the window is built, at the size it takes on the screen.
  for (const ControlRow& row : Controls()) {
    if (row.kind == Kind::PictureBox) {
      picture_.StartLoading(Scaled(row.place.width), Scaled(row.place.height));
    }
  }
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;
  windowClass.hIcon =
      static_cast<HICON>(LoadImageW(instance, L"DEFAULT_ICON", IMAGE_ICON,
                                    GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, L"DEFAULT_ICON", IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON),
                                                      GetSystemMetrics(SM_CYSMICON), 0));
  WNDCLASSEXW label{};
  label.cbSize = sizeof label;
  label.lpfnWndProc = LabelProcedure;
  label.hInstance = instance;
  label.hCursor = windowClass.hCursor;
  label.lpszClassName = kLabelClass;
  WNDCLASSEXW picture = label;
  picture.lpfnWndProc = PictureProcedure;
  picture.lpszClassName = kPictureClass;
  // A second window of the process (the tests make one for each case) finds them registered.
  for (const WNDCLASSEXW* each : {&windowClass, &label, &picture}) {
    if (RegisterClassExW(each) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  }

  MakeFonts();
  panelBrush_ = CreateSolidBrush(Colour(controls::kPanelGreen));
  inputBrush_ = CreateSolidBrush(Colour(controls::kInputWhite));

  const int outerWidth = Scaled(controls::kOuterWidth);
  const int outerHeight = Scaled(controls::kOuterHeight);
  const int left = (GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - outerHeight) / 2;
  const std::wstring title = WideFromUtf16(WindowTitle());
  window_ =
      CreateWindowExW(0, kWindowClass, title.c_str(),
                      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                      left, top, outerWidth, outerHeight, nullptr, nullptr, instance, this);
  if (window_ == nullptr) return false;
  RECT outer;
  GetWindowRect(window_, &outer);
  if (outer.right - outer.left != outerWidth || outer.bottom - outer.top != outerHeight) {
    SetWindowPos(window_, nullptr, 0, 0, outerWidth, outerHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  BuildControls(instance);
  ShowWindow(window_, show);
  UpdateWindow(window_);
  SetFocus(control(controls::kTownBox));
  return true;
}

HWND MainWindow::CreateControl(HINSTANCE instance, std::size_t index, HWND parent) {
  const ControlRow& row = Controls()[index];
  const std::wstring text = Wide(row.text);
  const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + index));
  // Overlapping siblings (城镇 over its label's empty end) paint only where they are in front.
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  DWORD extended = 0;
  const wchar_t* windowClass = L"BUTTON";
  switch (row.kind) {
    case Kind::GroupBox:
      style |= BS_GROUPBOX | WS_CLIPCHILDREN;
      extended = WS_EX_CONTROLPARENT;
      break;
    case Kind::Label:
      windowClass = kLabelClass;
      break;
    case Kind::TownBox:
      windowClass = L"EDIT";
      style |= WS_TABSTOP | ES_CENTER | ES_AUTOHSCROLL;
      extended = WS_EX_CLIENTEDGE;
      break;
    case Kind::MessageInput:
      windowClass = L"EDIT";
      style |= WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
      break;
    case Kind::Button:
      style |= WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE;
      break;
    case Kind::PictureBox:
      windowClass = kPictureClass;
      style |= WS_CLIPCHILDREN;
      extended = WS_EX_CONTROLPARENT;
      break;
    case Kind::Panel:
      windowClass = L"EDIT";
      style |= WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_READONLY;
      break;
  }
  HWND created = CreateWindowExW(extended, windowClass, text.c_str(), style, Scaled(row.place.x),
                                 Scaled(row.place.y), Scaled(row.place.width),
                                 Scaled(row.place.height), parent, id, instance, nullptr);
  if (created == nullptr) return nullptr;
  SendMessageW(created, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(row)), FALSE);
  if (row.kind == Kind::TownBox || row.kind == Kind::MessageInput || row.kind == Kind::Panel) {
    SendMessageW(created, EM_SETLIMITTEXT, 0, 0);  // no length limit
  }
  if (row.kind == Kind::Label) {
    const COLORREF ink = row.ink == Ink::Note ? Colour(controls::kNoteInk) : RGB(0, 0, 0);
    SetWindowLongPtrW(created, GWLP_USERDATA, static_cast<LONG_PTR>(ink));
  }
  if (row.kind == Kind::GroupBox) {
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(created, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GroupBoxProcedure)));
    if (originalGroupBoxProcedure == nullptr) originalGroupBoxProcedure = previous;
  }
  if (row.kind == Kind::PictureBox) {
    SetWindowLongPtrW(created, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&picture_));
  }
  return created;
}

// Each control lies in front of those that come before it in the table, as 寄语 lies in front of
// the picture box and 城镇 in front of its label's empty end. The tab stops follow the table.
void MainWindow::BuildControls(HINSTANCE instance) {
  const std::span<const ControlRow> rows = Controls();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const HWND parent = rows[i].parent != nullptr ? control(rows[i].parent) : window_;
    const HWND created = CreateControl(instance, i, parent);
    controls_[rows[i].name] = created;
    if (created == nullptr) continue;
    SetWindowPos(created, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if ((GetWindowLongW(created, GWL_STYLE) & WS_TABSTOP) != 0) tabStops_.push_back(created);
  }
}

HFONT MainWindow::FontOf(const controls::ControlRow& row) const {
  if (row.font == Font::NewsButton) return newsButtonFont_;
  if (row.font == Font::Heiti) return panelFont_;
  return windowFont_;
}

// Each control takes its font first, then its place, without drawing: the window draws once,
// after all of them.
void MainWindow::LayOut() {
  for (const ControlRow& row : Controls()) {
    const HWND each = control(row.name);
    if (each == nullptr) continue;
    SendMessageW(each, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(row)), FALSE);
    SetWindowPos(each, nullptr, Scaled(row.place.x), Scaled(row.place.y), Scaled(row.place.width),
                 Scaled(row.place.height), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    if (row.kind == Kind::PictureBox) {
      picture_.StartLoading(Scaled(row.place.width), Scaled(row.place.height));
    }
  }
}

// Moved to a monitor of another scale: the window takes the size the system suggests, and its
// controls, fonts and picture are laid out again for the new scale. The old fonts go once the
// controls hold the new ones.
void MainWindow::OnDpiChanged(int dpi, const RECT& suggested) {
  if (dpi <= 0 || dpi == dpi_) return;
  dpi_ = dpi;
  const HFONT old[] = {windowFont_, panelFont_, newsButtonFont_};
  MakeFonts();
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  LayOut();
  for (const HFONT font : old) DeleteOwnFont(font);
  RedrawWindow(window_, nullptr, nullptr, RDW_ALLCHILDREN | RDW_INVALIDATE | RDW_ERASE);
}

HWND MainWindow::NextTabStop(HWND from, bool back) const {
  if (tabStops_.empty()) return nullptr;
  const auto at = std::find(tabStops_.begin(), tabStops_.end(), from);
  const std::size_t count = tabStops_.size();
  std::size_t index = at == tabStops_.end() ? (back ? 0 : count - 1)
                                            : static_cast<std::size_t>(at - tabStops_.begin());
  for (std::size_t step = 0; step < count; ++step) {
    index = back ? (index + count - 1) % count : (index + 1) % count;
    const HWND candidate = tabStops_[index];
    if (IsWindowVisible(candidate) && IsWindowEnabled(candidate)) return candidate;
  }
  return nullptr;
}

HWND MainWindow::control(const char* name) const {
  const auto found = controls_.find(name);
  return found == controls_.end() ? nullptr : found->second;
}

Text MainWindow::townText() const {
  return TextFromWide(WindowText(control(controls::kTownBox)));
}

Text MainWindow::dailyMessageInputText() const {
  return TextFromWide(WindowText(control(controls::kMessageInput)));
}

HWND MainWindow::panel(Panel which) const {
  return control(controls::PanelControl(which));
}

bool MainWindow::IsPanel(HWND candidate) const {
  return candidate != nullptr &&
         (candidate == panel(Panel::Weather) || candidate == panel(Panel::News) ||
          candidate == panel(Panel::DailyMessage));
}

Text MainWindow::panelText(Panel which) const {
  return TextFromWide(WindowText(panel(which)));
}

void MainWindow::setPanelText(Panel which, const Text& text) {
  SetWindowTextW(panel(which), WideFromText(text).c_str());
}

Briefing MainWindow::panels() const {
  return {panelText(Panel::Weather), panelText(Panel::News), panelText(Panel::DailyMessage)};
}

bool MainWindow::PreTranslate(const MSG& message) {
  if (message.message != WM_KEYDOWN || window_ == nullptr ||
      (message.hwnd != window_ && !IsChild(window_, message.hwnd))) {
    return false;
  }
  switch (message.wParam) {
    case VK_ESCAPE:
      PostMessageW(window_, WM_CLOSE, 0, 0);
      return true;
    case VK_TAB: {
      if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
      if (HWND next = NextTabStop(GetFocus(), GetKeyState(VK_SHIFT) < 0)) SetFocus(next);
      return true;
    }
    case VK_RETURN:
      // Enter neither moves the focus nor clicks a button; in 寄语1 it starts a new line.
      return message.hwnd == control(controls::kTownBox);
    default:
      return false;
  }
}

LRESULT CALLBACK MainWindow::WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (MainWindow* self = WindowOf(window)) return self->Handle(message, w, l);
  return DefWindowProcW(window, message, w, l);
}

LRESULT MainWindow::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(reinterpret_cast<HWND>(l), HIWORD(w));
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return OnControlColour(message, reinterpret_cast<HDC>(w), reinterpret_cast<HWND>(l));
    case WM_SETCURSOR:
      // While a query runs, the pointer shows the wait cursor over the whole window.
      if (!runningQueries_.empty() && LOWORD(l) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));  // IDC_WAIT
        return TRUE;
      }
      return DefWindowProcW(window_, message, w, l);
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(w), *reinterpret_cast<const RECT*>(l));
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DESTROY:
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      window_ = nullptr;
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window_, message, w, l);
  }
}

void MainWindow::OnCommand(HWND from, WORD code) {
  if (code != BN_CLICKED || from == nullptr) return;
  for (const auto& binding : kButtonBindings<MainWindow, ShowNotice>) {
    if (control(binding.button) == from) {
      binding.run(*this);
      return;
    }
  }
}

// The panels stay green also while read-only, the two input boxes are white, everything else
// shows the window's own colour.
LRESULT MainWindow::OnControlColour(UINT message, HDC dc, HWND from) {
  SetTextColor(dc, RGB(0, 0, 0));
  if (IsPanel(from)) {
    SetBkColor(dc, Colour(controls::kPanelGreen));
    return reinterpret_cast<LRESULT>(panelBrush_);
  }
  if (message == WM_CTLCOLOREDIT) {
    SetBkColor(dc, Colour(controls::kInputWhite));
    return reinterpret_cast<LRESULT>(inputBrush_);
  }
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// Every query under way, the interrupted ones among them, gives up its fetches; the window goes.
void MainWindow::OnClose() {
  runningQueries_.CancelAll();
  heldInput_.clear();
  DestroyWindow(window_);
}

}  // namespace tovrenic::win32
