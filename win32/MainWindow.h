#pragma once

// The program's one window on Windows, built with the system's own controls from the window
// definition's table: inputs and buttons on the left, the chat-screen preview with the three
// panels on the right. Its edit boxes hold all of the program's state.

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "scrapers/Briefing.h"
#include "text/Text.h"
#include "web/RequestControl.h"
#include "web/WebRequest.h"
#include "win32/ChatPicture.h"
#include "win32/Win32.h"
#include "window/RunningQueries.h"

namespace tovrenic::win32 {

class MainWindow {
 public:
  static constexpr int kOuterWidth = 867;
  static constexpr int kOuterHeight = 605;

  MainWindow() = default;
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window with every control, their texts, fonts and colours, centred on the
  // primary screen, and shows it; false when the window cannot be created.
  bool Create(HINSTANCE instance, int show);

  HWND handle() const { return window_; }
  // A control by its name in the window definition ("按钮6", "城镇"); null for another name.
  HWND control(const char* name) const;

  // The picture box's chat picture, decoded on a thread of its own while the window is built.
  const ChatPicture& picture() const { return picture_; }

  Text townText() const;
  Text dailyMessageInputText() const;
  Text panelText(Panel panel) const;
  void setPanelText(Panel panel, const Text& text);
  // The three panels' texts at this moment.
  Briefing panels() const;

  // How the queries fetch each page: WebRequest unless a test sends the sites' URLs elsewhere.
  const RequestRoutine& requestRoutine() const { return requestRoutine_; }
  void setRequestRoutine(RequestRoutine routine) { requestRoutine_ = std::move(routine); }

  // Bracket a briefing query with its cancel token, which closing the window cancels; a query
  // that starts after the close is cancelled at once.
  void queryStarted(CancelToken& token);
  void queryEnded(CancelToken& token);

  // The keys the window takes before the focused control sees them: Esc closes the window from
  // any control, Tab and Shift+Tab move between the tab stops, Enter in the town box does
  // nothing. True when the message was handled here.
  bool PreTranslate(const MSG& message);

  // The user's input held back while a transfer ran, oldest first: handed back where a request
  // lets pending messages be handled.
  std::deque<MSG>& heldInput() { return heldInput_; }

  bool closed() const { return runningQueries_.closed(); }

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  void BuildControls(HINSTANCE instance);
  HWND CreateControl(HINSTANCE instance, std::size_t index, HWND parent);
  void OnCommand(HWND from, WORD code);
  LRESULT OnControlColour(UINT message, HDC dc, HWND from);
  void OnClose();
  HWND panel(Panel which) const;
  HWND NextTabStop(HWND from, bool back) const;
  bool IsPanel(HWND control) const;

  HWND window_ = nullptr;
  std::map<std::string, HWND> controls_;
  std::vector<HWND> tabStops_;  // in the table's order
  HFONT panelFont_ = nullptr;
  HFONT newsButtonFont_ = nullptr;
  HBRUSH panelBrush_ = nullptr;
  HBRUSH inputBrush_ = nullptr;
  ChatPicture picture_;
  RequestRoutine requestRoutine_ = DefaultRequest;
  RunningQueries runningQueries_;
  std::deque<MSG> heldInput_;
};

}  // namespace tovrenic::win32
