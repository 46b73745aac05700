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
#include "window/Controls.h"
#include "window/RunningQueries.h"

namespace tovrenic::win32 {

class MainWindow {
 public:
  MainWindow() = default;
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window with every control, their texts, fonts and colours, centred on the
  // primary screen, and shows it; false when the window cannot be created. Every place, size and
  // font of the window definition is scaled by the dots per inch over 96: the system's, or the
  // one given (the preview as a picture is drawn at 96). A move to a monitor of another scale
  // lays it out again.
  bool Create(HINSTANCE instance, int show, int dpi = 0);

  // The dots per inch the window is laid out for; 96 is the definition's own pixels.
  int dpi() const { return dpi_; }
  int Scaled(int pixels) const { return MulDiv(pixels, dpi_, 96); }
  // The font of the labels, group boxes, buttons and input boxes: the system's dialog font at
  // the window's scale.
  HFONT windowFont() const { return windowFont_; }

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

  // The briefing queries under way, which closing the window cancels.
  RunningQueries& runningQueries() { return runningQueries_; }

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
  void MakeFonts();
  HFONT FontOf(const controls::ControlRow& row) const;
  void DeleteFonts();
  // Every control at its scaled place, with the fonts of the window's scale; after a change of
  // scale.
  void LayOut();
  void OnDpiChanged(int dpi, const RECT& suggested);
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
  int dpi_ = 96;
  HFONT windowFont_ = nullptr;  // the stock font itself at the system's scale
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
