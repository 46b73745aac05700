#pragma once

// The window definition as a table: every control with its name, kind, parent, place, initial
// text, font and ink. Each front end builds its window from it (the Qt window, the Win32 one),
// and their tests check the built window against it.

#include <span>
#include <string_view>

#include "scrapers/Briefing.h"

namespace tovrenic::controls {

// A place relative to the parent, in pixels.
struct Place {
  int x;
  int y;
  int width;
  int height;
};

enum class Kind { GroupBox, Label, TownBox, MessageInput, Button, PictureBox, Panel };
enum class Font { Window, NewsButton, Heiti };
enum class Ink { Black, Note };

struct ControlRow {
  const char* name;
  Kind kind;
  const char* parent;  // the window when null
  Place place;         // relative to the parent
  const char* text;
  Font font;
  Ink ink;
};

// Every control of the window; a parent comes before its children.
std::span<const ControlRow> Controls();

// A control's row by its name; every name below has one.
const ControlRow& Row(std::string_view name);

// The controls a front end reaches by name.
inline constexpr char kTownBox[] = "城镇";
inline constexpr char kMessageInput[] = "寄语1";
inline constexpr char kPictureBox[] = "图片框1";
// The panel that shows a block of the briefing: 天气, 新闻 or 寄语.
const char* PanelControl(Panel panel);

// The window's outer size, its frame and title bar included, at 96 DPI.
inline constexpr int kOuterWidth = 867;
inline constexpr int kOuterHeight = 605;

// What the window shows of the picture box, in the window's client coordinates at 96 DPI: the
// box where its group box, which cuts it at the bottom, lets it be seen (352 by 552 at 496,18).
// The preview picture holds just that.
Place ShownPictureBox();

// Where a picture of width x height is drawn in a box: centred, and shrunk to fit keeping its
// proportions when it is wider or taller than the box; never enlarged. Empty (all zero) for a
// picture of no size.
Place CenteredShrinkPlace(int width, int height, int boxWidth, int boxHeight);

struct Rgb {
  int red;
  int green;
  int blue;
};

// The green of the three panels, the bubble's green in the chat picture.
inline constexpr Rgb kPanelGreen{154, 237, 109};
// The grey green of the three notes under the buttons and in the daily-message group.
inline constexpr Rgb kNoteInk{128, 160, 128};
// The edit boxes the user types into.
inline constexpr Rgb kInputWhite{255, 255, 255};

// The panels' font: 黑体, 14 pixels high, fixed pitch; the news buttons' font: 12 pixels, the
// system's choice of face.
inline constexpr int kPanelFontPixels = 14;
inline constexpr int kNewsButtonFontPixels = 12;

}  // namespace tovrenic::controls
