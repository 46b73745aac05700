#pragma once

// The window definition as a table: every control with its name, kind, parent, place, initial
// text, font and ink. The window is built from it, and its tests check the built window
// against it.

#include <QRect>

#include <span>

namespace tovrenic::controls {

enum class Kind { GroupBox, Label, TownBox, MessageInput, Button, PictureBox, Panel };
enum class Font { Window, NewsButton, Heiti };
enum class Ink { Black, Note };

struct ControlRow {
  const char* name;
  Kind kind;
  const char* parent;  // the window when null
  QRect place;         // relative to the parent
  const char* text;
  Font font;
  Ink ink;
};

// Every control of the window; a parent comes before its children.
std::span<const ControlRow> Controls();

}  // namespace tovrenic::controls
