#include "app/PanelEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QMimeData>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>

#include <cmath>
#include <vector>

#include "app/Look.h"
#include "app/PanelDisplay.h"

namespace tovrenic {
namespace {

// One pixel on either side leaves a text area of 224 pixels: 32 cells.
constexpr int kSideMargin = 1;

QTextBlockFormat FixedLines() {
  QTextBlockFormat lines;
  lines.setLineHeight(PanelEdit::kLineStep, QTextBlockFormat::FixedHeight);
  return lines;
}

// Where the text layout puts the baseline in a line of fixed height, from the line's top. It
// depends on the face's ascent and leading, so it is measured rather than assumed.
qreal BaselineInFixedLine(const QFont& font) {
  QTextDocument probe;
  probe.setDefaultFont(font);
  probe.setDocumentMargin(0);
  QTextCursor cursor(&probe);
  cursor.setBlockFormat(FixedLines());
  cursor.insertText(QStringLiteral("国"));
  const QTextBlock block = probe.firstBlock();
  probe.documentLayout()->blockBoundingRect(block);  // lays the block out
  const QTextLine line = block.layout()->lineAt(0);
  return block.layout()->position().y() + line.y() + line.ascent();
}

// The width a character takes on the grid. A fixed-pitch face draws most characters that wide
// already; a few (℃, curly quotes, the middle dot in some faces) come narrower and get the
// difference as spacing.
qreal CellWidth(QChar c) {
  return CellsOf(c) * kPanelCellWidth;
}

// Opening quotes belong to what follows them, so their share of the cell goes before them.
bool OpensAQuote(QChar c) {
  return c == QChar(0x2018) || c == QChar(0x201C);
}

void PadToCells(QTextDocument& document, const QFont& font) {
  const QFontMetricsF metrics(font);
  const QString text = document.toPlainText();
  std::vector<qreal> spacing(static_cast<std::size_t>(text.size()), 0);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.unicode() < 0x20 || c.isSurrogate() || c == QChar(kInsertedBreak)) continue;
    const qreal missing = CellWidth(c) - metrics.horizontalAdvance(c);
    const bool before = OpensAQuote(c) && i > 0 && text[i - 1] != QLatin1Char('\n');
    spacing[static_cast<std::size_t>(before ? i - 1 : i)] += missing;
  }
  // Letter spacing goes after a character; runs of equal spacing take one format.
  std::size_t i = 0;
  while (i < spacing.size()) {
    std::size_t end = i + 1;
    while (end < spacing.size() && spacing[end] == spacing[i]) ++end;
    if (std::abs(spacing[i]) > 0.01) {
      QTextCharFormat padded;
      padded.setFontLetterSpacingType(QFont::AbsoluteSpacing);
      padded.setFontLetterSpacing(spacing[i]);
      QTextCursor run(&document);
      run.setPosition(static_cast<int>(i));
      run.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
      run.mergeCharFormat(padded);
    }
    i = end;
  }
}

}  // namespace

PanelEdit::PanelEdit(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(false);
  setUndoRedoEnabled(false);
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFocusPolicy(Qt::StrongFocus);
  setTabChangesFocus(true);
  setFrameShape(QFrame::NoFrame);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFont(PanelFont());
  // The same for every panel: measured once.
  static const qreal baseline = BaselineInFixedLine(font());
  topMargin_ = kBaseline - baseline;
  QPalette colours = palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    colours.setColor(group, QPalette::Base, kPanelGreen);
    colours.setColor(group, QPalette::Window, kPanelGreen);
    colours.setColor(group, QPalette::Text, Qt::black);
  }
  setPalette(colours);
  HideSelectionWhileUnfocused(this);
}

void PanelEdit::setPanelText(const Text& text) {
  text_ = text;
  shownLineCells_ = lineCells();
  setPlainText(PanelDisplayString(text, shownLineCells_));
  layOutOnTheGrid();
}

// The viewport fills the contents, as there is no frame and no scroll bar; unlike the viewport's
// size, the contents' is known as soon as the panel is placed, before it is shown.
int PanelEdit::lineCells() const {
  return (contentsRect().width() - 2 * kSideMargin) / kPanelCellWidth;
}

// Where a long unbroken run gets its line ends depends on the width.
void PanelEdit::resizeEvent(QResizeEvent* event) {
  QTextEdit::resizeEvent(event);
  if (lineCells() != shownLineCells_) setPanelText(text_);
}

// What is copied from a panel is what it shows, without the inserted break opportunities.
QMimeData* PanelEdit::createMimeDataFromSelection() const {
  QString text = textCursor().selection().toPlainText();
  text.remove(QChar(kInsertedBreak));
  auto* data = new QMimeData;
  data->setText(text);
  return data;
}

// Setting the text renews the document's frame, so the grid is laid again each time.
void PanelEdit::layOutOnTheGrid() {
  QTextDocument& content = *document();
  QTextFrameFormat margins = content.rootFrame()->frameFormat();
  margins.setLeftMargin(kSideMargin);
  margins.setRightMargin(kSideMargin);
  margins.setTopMargin(topMargin_);
  margins.setBottomMargin(0);
  content.rootFrame()->setFrameFormat(margins);
  QTextCursor all(&content);
  all.select(QTextCursor::Document);
  all.mergeBlockFormat(FixedLines());
  PadToCells(content, font());
}

}  // namespace tovrenic
