#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include "window/Controls.h"

namespace tovrenic {

// Style, fonts and font substitutions shared by the whole program; call once after the
// application object exists and before any window is built.
void ApplyApplicationLook();

// The colour of the window, the group boxes, the labels and the picture box's background.
QColor ButtonFaceColour();

inline const QColor kPanelGreen(controls::kPanelGreen.red, controls::kPanelGreen.green,
                                controls::kPanelGreen.blue);
inline const QColor kNoteGreyGreen(controls::kNoteInk.red, controls::kNoteInk.green,
                                   controls::kNoteInk.blue);

// Draws a text box's selection only while the box has the focus.
void HideSelectionWhileUnfocused(QWidget* box);

// The Chinese desktop's face at 12 pixels, for most controls.
QFont DefaultGuiFont();
// 黑体 at 14 pixels, fixed pitch, for the three preview panels: a character GBK writes in one
// byte takes one 7-pixel cell, one it writes in two bytes takes two.
inline constexpr int kPanelFontPixels = controls::kPanelFontPixels;
inline constexpr int kPanelCellWidth = 7;
QFont PanelFont();
// The desktop's face at 12 pixels, for the four news buttons.
QFont NewsButtonFont();

}  // namespace tovrenic
