#pragma once

// The window definition as a table: every control with its name, kind, parent, place, initial
// text, font and ink. Each front end builds its window from it (the Qt window, the Win32 one),
// and their tests check the built window against it.

#include <span>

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

}  // namespace tovrenic::controls
