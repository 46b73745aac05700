// The Win32 window as the program builds it, driven in-process under Wine on a private X display:
// every control of the window definition with its class, parent, place, text and font; the
// panels' colours; the keys the window takes; the click routines with their notices, the file and
// the clipboard; and the queries with a stand-in request routine, the re-entrant click and the
// close during a fetch that hangs.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report/RunDirectory.h"
#include "scrapers/Briefing.h"
#include "tests/TextPrinters.h"
#include "text/TextConversion.h"
#include "text/TextPrimitives.h"
#include "web/RequestFailure.h"
#include "win32/MainWindow.h"
#include "win32/Queries.h"
#include "win32/ReportActions.h"
#include "window/Controls.h"

namespace tovrenic::win32 {
namespace {

using controls::ControlRow;
using controls::Controls;
using controls::Kind;

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

const wchar_t* ExpectedClass(Kind kind) {
  switch (kind) {
    case Kind::GroupBox:
    case Kind::Button:
      return L"Button";
    case Kind::Label:
      return L"TovrenicLabel";
    case Kind::TownBox:
    case Kind::MessageInput:
    case Kind::Panel:
      return L"Edit";
    case Kind::PictureBox:
      break;
  }
  return L"TovrenicPicture";
}

// Handles whatever the window has to do now.
void Settle(MainWindow& window) {
  HandlePendingMessages(window);
}

void Click(MainWindow& window, const char* button) {
  SendMessageW(window.control(button), BM_CLICK, 0, 0);
  Settle(window);
}

COLORREF BrushColour(LRESULT brush) {
  LOGBRUSH logical{};
  GetObjectW(reinterpret_cast<HBRUSH>(brush), sizeof logical, &logical);
  return logical.lbColor;
}

void CALLBACK CloseOnTimer(HWND window, UINT, UINT_PTR id, DWORD) {
  KillTimer(window, id);
  PostMessageW(window, WM_CLOSE, 0, 0);
}

// The scale the run gives the screen (TOVRENIC_DPI, as the prefix's user has it), 96 when none.
int ExpectedDpi() {
  wchar_t value[16] = {};
  const DWORD length = GetEnvironmentVariableW(L"TOVRENIC_DPI", value, 16);
  return length > 0 && length < 16 ? _wtoi(value) : 96;
}

// The size a text takes in a font.
SIZE TextSize(HFONT font, const std::wstring& text) {
  HDC dc = GetDC(nullptr);
  const HGDIOBJ previous = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, previous);
  ReleaseDC(nullptr, dc);
  return size;
}

class Win32Window : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordNoticesForTesting(true);
    ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr), SW_SHOWNORMAL));
    Settle(window_);
  }
  void TearDown() override {
    TakeRecordedNotices();
    RecordNoticesForTesting(false);
  }
  MainWindow window_;
};

TEST_F(Win32Window, EveryControlHasItsClassParentPlaceAndText) {
  for (const ControlRow& row : Controls()) {
    SCOPED_TRACE(row.name);
    HWND control = window_.control(row.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ClassOf(control), ExpectedClass(row.kind));
    const HWND parent = row.parent != nullptr ? window_.control(row.parent) : window_.handle();
    EXPECT_EQ(GetParent(control), parent);
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    // The definition's pixels at 96 DPI; at another scale, each of them scaled by it.
    EXPECT_EQ(place.left, window_.Scaled(row.place.x));
    EXPECT_EQ(place.top, window_.Scaled(row.place.y));
    EXPECT_EQ(place.right - place.left, window_.Scaled(row.place.width));
    EXPECT_EQ(place.bottom - place.top, window_.Scaled(row.place.height));
    if (row.kind != Kind::PictureBox) {
      EXPECT_EQ(WindowText(control), Wide(row.text));
    }
    EXPECT_TRUE(IsWindowVisible(control) && IsWindowEnabled(control));
    const bool tabStop = row.kind == Kind::Button || row.kind == Kind::TownBox ||
                         row.kind == Kind::MessageInput || row.kind == Kind::Panel;
    EXPECT_EQ((GetWindowLongW(control, GWL_STYLE) & WS_TABSTOP) != 0, tabStop);
  }
}

// Every label and button shows as much of its text at the window's scale as it does at 96 DPI:
// the whole text where it fits the definition's pixels (the definition cuts the last character of
// 标签5 a little, as the program always did), never more cut.
TEST_F(Win32Window, NoTextIsCutMoreThanAtTheDefinitionsOwnPixels) {
  for (const ControlRow& row : Controls()) {
    if (row.kind != Kind::Label && row.kind != Kind::Button) continue;
    SCOPED_TRACE(row.name);
    const HWND control = window_.control(row.name);
    ASSERT_NE(control, nullptr);
    const HFONT font = row.kind == Kind::Label
                           ? window_.windowFont()
                           : reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW logical{};
    GetObjectW(font, sizeof logical, &logical);
    logical.lfHeight = MulDiv(logical.lfHeight, 96, window_.dpi());
    const HFONT unscaled = CreateFontIndirectW(&logical);
    const std::wstring text = WindowText(control);
    const SIZE at96 = TextSize(unscaled, text);
    DeleteObject(unscaled);
    const SIZE shown = TextSize(font, text);
    RECT place;
    GetClientRect(control, &place);
    constexpr int kRounding = 2;
    EXPECT_LE(shown.cx, window_.Scaled(std::max<int>(at96.cx, row.place.width)) + kRounding)
        << shown.cx << " pixels in " << place.right;
    EXPECT_LE(shown.cy, place.bottom) << shown.cy;
  }
}

// Moved to a monitor of another scale, the window takes the size the system suggests and lays
// out every control, font and the chat picture again at the new scale.
TEST_F(Win32Window, MovedToAMonitorOfAnotherScaleItIsLaidOutAgain) {
  const int other = window_.dpi() == 96 ? 120 : 96;  // 125 %, which the screen holds
  RECT suggested{10, 10, 10 + MulDiv(867, other, 96), 10 + MulDiv(605, other, 96)};
  SendMessageW(window_.handle(), WM_DPICHANGED, MAKEWPARAM(other, other),
               reinterpret_cast<LPARAM>(&suggested));
  Settle(window_);
  ASSERT_EQ(window_.dpi(), other);
  RECT outer;
  GetWindowRect(window_.handle(), &outer);
  EXPECT_EQ(outer.right - outer.left, suggested.right - suggested.left);
  for (const ControlRow& row : Controls()) {
    SCOPED_TRACE(row.name);
    const HWND control = window_.control(row.name);
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, MulDiv(row.place.x, other, 96));
    EXPECT_EQ(place.top, MulDiv(row.place.y, other, 96));
    EXPECT_EQ(place.right - place.left, MulDiv(row.place.width, other, 96));
    EXPECT_EQ(place.bottom - place.top, MulDiv(row.place.height, other, 96));
  }
  LOGFONTW panel{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window_.control("天气"), WM_GETFONT, 0, 0)),
             sizeof panel, &panel);
  EXPECT_EQ(panel.lfHeight, -MulDiv(14, other, 96));
  RECT box;
  GetClientRect(window_.control("图片框1"), &box);
  const controls::Place& picture = window_.picture().place();
  EXPECT_NE(window_.picture().bitmap(), nullptr);
  EXPECT_EQ(picture.height, box.bottom);  // the tall picture fills the box's height
}

TEST_F(Win32Window, TheWindowItsFrameFontsAndStyles) {
  RECT outer;
  GetWindowRect(window_.handle(), &outer);
  EXPECT_EQ(window_.dpi(), ExpectedDpi());
  EXPECT_EQ(outer.right - outer.left, window_.Scaled(867));
  EXPECT_EQ(outer.bottom - outer.top, window_.Scaled(605));
  EXPECT_EQ(WindowText(window_.handle()), L"Tovrenic  https://tovrenic.example.org");
  const LONG style = GetWindowLongW(window_.handle(), GWL_STYLE);
  EXPECT_NE(style & WS_MINIMIZEBOX, 0);
  EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0);

  const auto font = [this](const char* name) {
    LOGFONTW logical{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window_.control(name), WM_GETFONT, 0, 0)),
               sizeof logical, &logical);
    return logical;
  };
  const LOGFONTW panel = font("天气");
  EXPECT_EQ(std::wstring(panel.lfFaceName), L"黑体");
  EXPECT_EQ(panel.lfHeight, -window_.Scaled(14));  // 21 pixels at 150 %
  EXPECT_EQ(panel.lfCharSet, GB2312_CHARSET);
  EXPECT_EQ(panel.lfPitchAndFamily, FIXED_PITCH | FF_MODERN);
  EXPECT_EQ(font("按钮1").lfHeight, -window_.Scaled(12));
  EXPECT_EQ(font("按钮1").lfFaceName[0], L'\0');

  const LONG town = GetWindowLongW(window_.control("城镇"), GWL_STYLE);
  EXPECT_NE(town & ES_CENTER, 0);
  EXPECT_NE(GetWindowLongW(window_.control("城镇"), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  for (const char* name : {"天气", "新闻", "寄语"}) {
    const LONG panelStyle = GetWindowLongW(window_.control(name), GWL_STYLE);
    EXPECT_NE(panelStyle & ES_READONLY, 0) << name;
    EXPECT_NE(panelStyle & ES_MULTILINE, 0) << name;
    EXPECT_EQ(panelStyle & (WS_VSCROLL | WS_HSCROLL | WS_BORDER), 0) << name;
  }
  // 寄语 lies in front of the picture box, whose chat picture was decoded to fit it.
  const HWND group = window_.control("分组框4");
  EXPECT_EQ(ChildWindowFromPointEx(group, POINT{window_.Scaled(100), window_.Scaled(450)},
                                   CWP_SKIPINVISIBLE),
            window_.control("寄语"));
  EXPECT_NE(window_.picture().bitmap(), nullptr);
  RECT box;
  GetClientRect(window_.control("图片框1"), &box);
  const controls::Place& picture = window_.picture().place();
  EXPECT_GT(picture.width, 0);
  EXPECT_GT(picture.height, 0);
  EXPECT_LE(picture.x + picture.width, box.right);
  EXPECT_LE(picture.y + picture.height, box.bottom);
}

// The panels stay green while read-only; the input boxes are white.
TEST_F(Win32Window, PanelsAreGreenAndTheInputBoxesWhite) {
  HDC dc = GetDC(window_.handle());
  for (const char* name : {"天气", "新闻", "寄语"}) {
    HWND panel = window_.control(name);
    const LRESULT brush =
        SendMessageW(GetParent(panel), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(panel));
    EXPECT_EQ(BrushColour(brush), RGB(154, 237, 109)) << name;
  }
  HWND town = window_.control("城镇");
  const LRESULT white = SendMessageW(GetParent(town), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                     reinterpret_cast<LPARAM>(town));
  EXPECT_EQ(BrushColour(white), RGB(255, 255, 255));
  ReleaseDC(window_.handle(), dc);
}

MSG KeyDown(HWND window, WPARAM key) {
  MSG message{};
  message.hwnd = window;
  message.message = WM_KEYDOWN;
  message.wParam = key;
  return message;
}

TEST_F(Win32Window, TabMovesThroughTheTabStopsEnterIsTakenByNoButton) {
  HWND town = window_.control("城镇");
  SetFocus(town);
  EXPECT_TRUE(window_.PreTranslate(KeyDown(town, VK_TAB)));
  EXPECT_EQ(GetFocus(), window_.control("按钮6"));
  EXPECT_TRUE(window_.PreTranslate(KeyDown(window_.control("按钮6"), VK_TAB)));
  EXPECT_EQ(GetFocus(), window_.control("按钮1"));
  // Enter in the town box does nothing; in the message box it is the box's own.
  EXPECT_TRUE(window_.PreTranslate(KeyDown(town, VK_RETURN)));
  EXPECT_FALSE(window_.PreTranslate(KeyDown(window_.control("寄语1"), VK_RETURN)));
  Settle(window_);
  EXPECT_TRUE(IsWindow(window_.handle()));
  EXPECT_TRUE(TakeRecordedNotices().empty());
}

TEST_F(Win32Window, EscapeFromAnyControlClosesTheWindow) {
  EXPECT_TRUE(window_.PreTranslate(KeyDown(window_.control("寄语1"), VK_ESCAPE)));
  Settle(window_);
  EXPECT_EQ(window_.handle(), nullptr);
  EXPECT_TRUE(window_.closed());
  // The message loop's quit message is there for the program's loop.
  MSG quit;
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(Win32Window, PreviewWriteCopyAndThePlaceholder) {
  const Text header = kDailyMessageHeader;
  SetWindowTextW(window_.control("寄语1"), L"早安\r\n第二行");
  Click(window_, "按钮7");
  EXPECT_EQ(window_.panelText(Panel::DailyMessage),
            ConcatText(header, Utf16StringToText(u"早安\r\n第二行")));

  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("tovrenic-window-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path previous = std::filesystem::current_path();
  const std::u8string utf8 = folder.u8string();
  RunDirectory::Fix(std::string(utf8.begin(), utf8.end()));
  Click(window_, "按钮4");
  std::ifstream written(folder / "wx.txt", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(written),
                          std::istreambuf_iterator<char>()};
  written.close();
  const Text report = JoinReport(window_.panels());
  EXPECT_EQ(bytes, Utf16StringToText(u"石家庄早报新闻内容要先生成哦！").str() + header.str() +
                       Utf16StringToText(u"早安\r\n第二行").str());
  EXPECT_EQ(bytes, report.str());

  Click(window_, "按钮5");
  ASSERT_TRUE(OpenClipboard(nullptr));
  const auto* text = static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT)));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text), report.str());
  GlobalUnlock(GetClipboardData(CF_TEXT));
  const auto* unicode = static_cast<const wchar_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
  ASSERT_NE(unicode, nullptr);
  EXPECT_EQ(std::wstring(unicode), WideFromText(report));
  GlobalUnlock(GetClipboardData(CF_UNICODETEXT));
  CloseClipboard();

  Click(window_, "按钮8");
  EXPECT_EQ(TakeRecordedNotices(), (std::vector<std::u16string>{u"生成成功", u"待添加"}));
  std::filesystem::current_path(previous);  // a folder that is the current one stays
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// A click on 全国新闻 during the weather query's first fetch runs its nine fetches to the end
// before the weather query goes on; each writes its own panel. The town is read afresh at every
// weather fetch.
TEST_F(Win32Window, AClickDuringAQueryRunsItsOwnQueryToTheEndFirst) {
  std::vector<std::string> urls;
  const Text news(
      "&amp;a=2&pn=1\" target=\"_blank\">one</a></li>&amp;a=2&pn=2\" "
      "target=\"_blank\">two</a></li>");
  window_.setRequestRoutine([&](WebRequestCall& call, const RequestControl& control) {
    urls.push_back(call.url.str());
    if (urls.size() == 1) {
      PostMessageW(window_.control("按钮1"), BM_CLICK, 0, 0);
      SetWindowTextW(window_.control("城镇"), L"北京");
    }
    control.HandlePendingMessages();
    return call.url.view().find("baidu") != std::string_view::npos ? news : Text();
  });
  Click(window_, "按钮6");
  std::vector<std::string> expected = {"https://www.tianqi.com/shijiazhuang"};
  expected.insert(expected.end(), 9, "https://news.baidu.com/guonei");
  expected.insert(expected.end(), 4, "https://www.tianqi.com/beijing");
  EXPECT_EQ(urls, expected);
  EXPECT_EQ(window_.panelText(Panel::News),
            Text("1.one\r\n2.two\r\n3.\r\n4.\r\n5.\r\n6.\r\n7.\r\n8.\r\n9.\r\n"));
  EXPECT_TRUE(window_.panelText(Panel::Weather).view().ends_with("\r\n"));
}

// A query none of whose fetches got an answer writes its frame and says so after it; one whose
// page came says nothing.
TEST_F(Win32Window, AQueryNobodyAnswersSaysSoAfterItsFrame) {
  bool answer = false;
  window_.setRequestRoutine([&](WebRequestCall& call, const RequestControl&) {
    if (answer) {
      call.statusCode = 200;
      call.statusText = Text("200 OK");
      return Text("none");
    }
    call.failure = RequestFailure::kSend;
    call.statusText = FailureText(RequestFailure::kSend);
    return Text();
  });
  Click(window_, "按钮6");
  Click(window_, "按钮3");
  const std::vector<std::u16string> told = TakeRecordedNotices();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0], u"天气网没有回应：711 发送请求失败!\n面板中只有空的框架，请检查网络后再试。");
  EXPECT_TRUE(told[1].starts_with(u"百度新闻没有回应：711 发送请求失败!"));
  EXPECT_TRUE(window_.panelText(Panel::News).view().starts_with("1.\r\n2.\r\n"));
  answer = true;
  Click(window_, "按钮6");
  EXPECT_TRUE(TakeRecordedNotices().empty());
}

// A click into 寄语1 and typing made while a page loads: held, then handled in their order, the
// keys where the focus is once the click has moved it, as Windows hands out keyboard input.
TEST_F(Win32Window, TypeAheadGoesWhereTheFocusIsWhenItIsHandled) {
  const HWND town = window_.control("城镇");
  const HWND message = window_.control("寄语1");
  SetFocus(town);
  bool first = true;
  window_.setRequestRoutine([&](WebRequestCall&, const RequestControl& control) {
    if (!std::exchange(first, false)) return Text();
    control.RunTransfer([&] {
      // As the system queues them: the click to the box under the pointer, the keys to the
      // control that has the focus now, the town's box.
      PostMessageW(message, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
      PostMessageW(message, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
      for (const WPARAM key : {WPARAM{'A'}, WPARAM{'B'}, WPARAM{'C'}}) {
        PostMessageW(town, WM_KEYDOWN, key, 1);
        PostMessageW(town, WM_KEYUP, key, 0xC0000001);
      }
      Sleep(300);  // the window holds them while the transfer runs
    });
    control.HandlePendingMessages();
    return Text();
  });
  Click(window_, "按钮6");
  EXPECT_EQ(WindowText(message), L"abc");
  EXPECT_EQ(WindowText(town), L"石家庄");
  EXPECT_EQ(GetFocus(), message);
}

// Closing the window while a transfer hangs on a worker: the window goes at once, the query
// gives up and writes nothing, and no other fetch is made.
TEST_F(Win32Window, ClosingDuringAHangingTransferEndsTheQuery) {
  int fetches = 0;
  window_.setRequestRoutine([&](WebRequestCall& call, const RequestControl& control) {
    ++fetches;
    control.RunTransfer([&control] {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!control.StopRequested() && std::chrono::steady_clock::now() < end) Sleep(5);
    });
    call.givenUp = control.StopRequested();
    return Text();
  });
  SetTimer(window_.handle(), 1, 300, CloseOnTimer);
  const auto start = std::chrono::steady_clock::now();
  SendMessageW(window_.control("按钮1"), BM_CLICK, 0, 0);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(30));  // a hang guard; the close itself takes 300 ms
  EXPECT_EQ(fetches, 1);
  EXPECT_EQ(window_.handle(), nullptr);
}

}  // namespace
}  // namespace tovrenic::win32
