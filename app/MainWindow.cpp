#include "app/MainWindow.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <limits>

#include "app/Look.h"
#include "app/PanelEdit.h"
#include "app/PictureBox.h"
#include "app/QtText.h"
#include "app/Queries.h"
#include "app/ReportActions.h"
#include "window/ButtonBindings.h"
#include "window/Controls.h"
#include "window/Notices.h"

namespace tovrenic {
namespace {

using controls::ControlRow;
using controls::Controls;
using controls::Font;
using controls::Ink;
using controls::Kind;

// The application icon in the sizes title bars, task bars and menus ask for.
constexpr int kIconSizes[] = {16, 24, 32, 48, 256};

void SetColours(QWidget* widget, const QColor& background, const QColor& foreground) {
  QPalette colours = widget->palette();
  colours.setColor(QPalette::Window, background);
  colours.setColor(QPalette::WindowText, foreground);
  widget->setPalette(colours);
  widget->setAutoFillBackground(true);
}

QLabel* MakeLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setWordWrap(false);
  label->setFocusPolicy(Qt::NoFocus);
  return label;
}

QLineEdit* MakeTownBox(const QString& text, QWidget* parent) {
  auto* town = new QLineEdit(text, parent);
  town->setAlignment(Qt::AlignCenter);
  town->setFocusPolicy(Qt::StrongFocus);
  town->setMaxLength(std::numeric_limits<int>::max());  // no length limit
  return town;
}

QPlainTextEdit* MakeMessageInput(QWidget* parent) {
  auto* input = new QPlainTextEdit(parent);
  input->setFrameStyle(QFrame::Box | QFrame::Plain);
  input->setLineWidth(1);
  input->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  input->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  input->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  input->setTabChangesFocus(true);
  input->setFocusPolicy(Qt::StrongFocus);
  HideSelectionWhileUnfocused(input);
  return input;
}

QPushButton* MakeButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setFocusPolicy(Qt::StrongFocus);
  return button;
}

// Placed before it takes its text, so that the text is laid out once, for its real width.
PanelEdit* MakePanel(const QString& text, const QRect& place, QWidget* parent) {
  auto* panel = new PanelEdit(parent);
  panel->setGeometry(place);
  panel->setPanelText(ToText(text));
  return panel;
}

QRect ToRect(const controls::Place& place) {
  return {place.x, place.y, place.width, place.height};
}

// The one picture box takes the chat picture; chatPicture is empty after that.
QWidget* MakeControl(const ControlRow& row, QWidget* parent,
                     std::optional<PendingPicture>& chatPicture) {
  const QString text = QString::fromUtf8(row.text);
  switch (row.kind) {
    case Kind::GroupBox:
      return new QGroupBox(text, parent);
    case Kind::Label:
      return MakeLabel(text, parent);
    case Kind::TownBox:
      return MakeTownBox(text, parent);
    case Kind::MessageInput:
      return MakeMessageInput(parent);
    case Kind::Button:
      return MakeButton(text, parent);
    case Kind::PictureBox: {
      auto* box = new PictureBox(std::move(chatPicture.value()), ToRect(row.place), parent);
      chatPicture.reset();
      return box;
    }
    case Kind::Panel:
      break;
  }
  return MakePanel(text, ToRect(row.place), parent);
}

// Group boxes, labels and the picture box's margins show the window's own colour.
bool FillsWithButtonFace(Kind kind) {
  return kind == Kind::GroupBox || kind == Kind::Label || kind == Kind::PictureBox;
}

QByteArray ChatPicture() {
  QFile file(QStringLiteral(":/tovrenic/chat.jpg"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<QImage> IconImages() {
  std::vector<QImage> images;
  for (int size : kIconSizes) {
    // Naming the format spares the probing of every image plugin.
    images.emplace_back(QStringLiteral(":/tovrenic/icons/%1x%1/tovrenic.png").arg(size), "PNG");
  }
  return images;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
  // The slow parts of start-up, decoding the chat picture and the icon, run on worker threads
  // while the controls are built.
  const controls::Place& box = controls::Row(controls::kPictureBox).place;
  PendingPicture chatPicture(ChatPicture(), QSize(box.width, box.height));
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(QString::fromStdU16String(WindowTitle()));
  icon_ = std::async(std::launch::async, IconImages);
  setFont(DefaultGuiFont());  // every control but the panels and the news buttons uses it
  SetColours(this, ButtonFaceColour(), Qt::black);
  buildControls(std::move(chatPicture));
  applyOuterSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - controls::kOuterWidth) / 2,
         area.y() + (area.height() - controls::kOuterHeight) / 2);
  }
  qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
}

void MainWindow::buildControls(std::optional<PendingPicture> chatPicture) {
  const QFont fonts[] = {DefaultGuiFont(), NewsButtonFont(), PanelFont()};  // by Font
  for (const ControlRow& row : Controls()) {
    QWidget* parent = row.parent ? control<QWidget>(row.parent) : this;
    QWidget* widget = MakeControl(row, parent, chatPicture);
    widget->setObjectName(QString::fromUtf8(row.name));
    widget->setGeometry(ToRect(row.place));
    if (row.font != Font::Window) widget->setFont(fonts[static_cast<int>(row.font)]);
    if (FillsWithButtonFace(row.kind)) {
      SetColours(widget, ButtonFaceColour(), row.ink == Ink::Note ? kNoteGreyGreen : Qt::black);
    }
  }
  town_ = control<QLineEdit>(controls::kTownBox);
  dailyMessageInput_ = control<QPlainTextEdit>(controls::kMessageInput);
  weather_ = control<PanelEdit>(controls::PanelControl(Panel::Weather));
  news_ = control<PanelEdit>(controls::PanelControl(Panel::News));
  dailyMessage_ = control<PanelEdit>(controls::PanelControl(Panel::DailyMessage));
  for (const auto& binding : kButtonBindings<MainWindow, ShowTextNotice>) {
    connect(control<QPushButton>(binding.button), &QPushButton::clicked, this,
            [this, run = binding.run] { run(*this); });
  }
}

template <typename T>
T* MainWindow::control(const char* name) const {
  return static_cast<T*>(findChild<QWidget*>(QString::fromUtf8(name)));
}

Text MainWindow::townText() const {
  return ToText(town_->text());
}

Text MainWindow::dailyMessageInputText() const {
  return FromEditString(dailyMessageInput_->toPlainText());
}

PanelEdit* MainWindow::panel(Panel which) const {
  switch (which) {
    case Panel::Weather:
      return weather_;
    case Panel::News:
      return news_;
    case Panel::DailyMessage:
      break;
  }
  return dailyMessage_;
}

Text MainWindow::panelText(Panel which) const {
  return panel(which)->panelText();
}

void MainWindow::setPanelText(Panel which, const Text& text) {
  panel(which)->setPanelText(text);
}

Briefing MainWindow::panels() const {
  return {panelText(Panel::Weather), panelText(Panel::News), panelText(Panel::DailyMessage)};
}

// Every query under way, the interrupted ones among them, gives up its fetches.
void MainWindow::closeEvent(QCloseEvent* event) {
  runningQueries_.CancelAll();
  QWidget::closeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Esc closes the window from any of its controls, before the focused control sees the key.
  if (event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == this) {
      close();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// The window's outer size is fixed at 867 x 605 wherever the window system tells the size of
// its frame; the client area is what remains, but never less than the controls need.
void MainWindow::applyOuterSize() {
  const QSize frame = frameGeometry().size() - geometry().size();
  const QSize client(std::max(controls::kOuterWidth - frame.width(), kMinClientWidth),
                     std::max(controls::kOuterHeight - frame.height(), kMinClientHeight));
  if (client != size() || minimumSize() != maximumSize()) setFixedSize(client);
}

void MainWindow::showEvent(QShowEvent* event) {
  applyOuterSize();
  QWidget::showEvent(event);
}

// The icon is set once the window has been drawn: the title bar may take it a moment later,
// while the window itself should not wait for it.
void MainWindow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (!icon_.valid()) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!icon_.valid()) return;
        QIcon icon;
        for (const QImage& image : icon_.get()) icon.addPixmap(QPixmap::fromImage(image));
        setWindowIcon(icon);
      },
      Qt::QueuedConnection);
}

// A window manager reports its frame only after the window is mapped, with a move.
void MainWindow::moveEvent(QMoveEvent* event) {
  applyOuterSize();
  QWidget::moveEvent(event);
}

}  // namespace tovrenic
