#include "app/PanelDisplay.h"

#include <QTextBoundaryFinder>

#include "app/QtText.h"
#include "text/GbkText.h"

namespace tovrenic {
namespace {

// A run without a break opportunity is left to the text layout up to this many lines: it costs
// little there, and the caret then steps over no invisible character in ordinary text.
constexpr int kLongRunLines = 4;

// The first bytes of text, at most limit of them, ending on a character boundary.
std::string_view ShownPart(const Text& text, std::size_t limit) {
  return text.view().substr(0, CharacterBoundaryBefore(text.view(), limit));
}

// Appends run to out, with a break opportunity wherever a line of lineCells cells is full. The
// layout would wrap there anyway; it never wraps before a space (which hangs at the line's end)
// or inside a character.
void AppendInLines(QString& out, QStringView run, int lineCells) {
  int cells = 0;
  for (const QChar c : run) {
    const int width = CellsOf(c);
    if (cells + width > lineCells && cells > 0 && !c.isSpace() && !c.isLowSurrogate() &&
        !c.isMark()) {
      out += QChar(kInsertedBreak);
      cells = 0;
    }
    out += c;
    cells += width;
  }
}

}  // namespace

int CellsOf(QChar c) {
  if (c == QChar(kInsertedBreak)) return 0;
  return c.unicode() < 0x80 ? 1 : 2;
}

QString PanelDisplayString(const Text& text, int lineCells) {
  const std::string_view shown = ShownPart(text, kPanelShownBytes);
  QString whole = ToEditString(Text(shown));
  if (shown.size() < text.size()) whole += QChar(0x2026);  // …
  const qsizetype longRun = qsizetype{kLongRunLines} * lineCells;
  if (lineCells <= 0 || whole.size() <= longRun) return whole;

  QString out;
  out.reserve(whole.size() + whole.size() / lineCells + 1);
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, whole);
  qsizetype start = 0;
  for (qsizetype end = breaks.toNextBoundary(); end != -1; end = breaks.toNextBoundary()) {
    const QStringView run = QStringView(whole).mid(start, end - start);
    if (run.size() > longRun) {
      AppendInLines(out, run, lineCells);
    } else {
      out += run;
    }
    start = end;
  }
  out += QStringView(whole).mid(start);
  return out;
}

}  // namespace tovrenic
