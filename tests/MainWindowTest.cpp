#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>

#include <memory>

#include "app/ClassicStyle.h"
#include "app/Look.h"
#include "app/MainWindow.h"
#include "app/PanelEdit.h"
#include "app/PictureBox.h"
#include "app/QtText.h"
#include "tests/TypeText.h"
#include "window/Controls.h"

using namespace tovrenic;

namespace {

using controls::ControlRow;
using controls::Controls;
using controls::Kind;

// A control's parent by name: the window's own for the top-level ones.
QString ParentName(const ControlRow& row) {
  return QString::fromUtf8(row.parent != nullptr ? row.parent : "MainWindow");
}

QString ControlText(QWidget* widget, Kind kind) {
  switch (kind) {
    case Kind::GroupBox:
      return qobject_cast<QGroupBox*>(widget)->title();
    case Kind::Label:
      return qobject_cast<QLabel*>(widget)->text();
    case Kind::TownBox:
      return qobject_cast<QLineEdit*>(widget)->text();
    case Kind::Button:
      return qobject_cast<QPushButton*>(widget)->text();
    case Kind::MessageInput:
      return qobject_cast<QPlainTextEdit*>(widget)->toPlainText();
    case Kind::Panel:
      return qobject_cast<QTextEdit*>(widget)->toPlainText();
    case Kind::PictureBox:
      break;
  }
  return {};
}

bool IsKind(QWidget* widget, Kind kind) {
  switch (kind) {
    case Kind::GroupBox:
      return qobject_cast<QGroupBox*>(widget);
    case Kind::Label:
      return qobject_cast<QLabel*>(widget);
    case Kind::TownBox:
      return qobject_cast<QLineEdit*>(widget);
    case Kind::Button:
      return qobject_cast<QPushButton*>(widget);
    case Kind::MessageInput:
      return qobject_cast<QPlainTextEdit*>(widget);
    case Kind::Panel:
      return qobject_cast<QTextEdit*>(widget);
    case Kind::PictureBox:
      return dynamic_cast<PictureBox*>(widget);
  }
  return false;
}

// A briefing as the queries and 预览 leave it: the weather block with the page's full date line
// (ideographic spaces, the lunar date), nine headlines of two panel lines each, the
// daily-message header and a four-line message.
const QString kWeatherBlock = QStringLiteral(
    "北京早报\r\n2026年12月11日　星期五　冬月十二\r\n平均气温：-2℃ 晴\r\n最低最高：-9 ~ 3℃\r\n"
    "━━━━━━━━━━━━━━\r\n");
const QString kNewsBlock = QStringLiteral(
    "1.国务院常务会议部署做好今冬明春能源保供工作\r\n"
    "2.多地迎来今冬首场降雪 交通部门提醒注意出行安全\r\n"
    "3.京津冀高铁新线开通运营 两地通勤时间缩短至半小时\r\n"
    "4.我国科学家在量子计算领域取得“重大突破”\r\n"
    "5.农业农村部：今年粮食总产量再创历史新高\r\n"
    "6.文化遗产保护新进展：长城沿线新发现一批古遗址\r\n"
    "7.城市更新行动全面启动 老旧小区改造提速\r\n"
    "8.冬季运动会开幕在即 各项筹备工作基本就绪\r\n"
    "9.卫健委提醒：流感高发季节注意科学防护\r\n");
const QString kDailyMessageBlock = QStringLiteral(
    "━━━━━━━━━━━━━━\r\n每日寄语\r\n早安！今天北京晴，最低-9℃。\r\nGood morning, stay warm.\r\n"
    "出门记得戴好帽子和手套\r\n祝大家工作顺利！");

// 黑体 at height -14 has no leading: panel lines step 14 pixels.
constexpr int kRowStep = 14;

// The ink of one panel in a rendering of the window: pixels clearly darker than the green. Text
// rows are the panel's 14-pixel line slots; a slot holds a line when the middle of the slot,
// where every character has ink, holds some (a neighbour's descender may reach a slot's edge).
class PanelInk {
 public:
  PanelInk(const QImage& window, QWidget* panel, QWidget* top)
      : image_(window.copy(QRect(panel->mapTo(top, QPoint(0, 0)), panel->size()))) {}

  int height() const { return image_.height(); }

  int inkIn(int y) const {
    int dark = 0;
    for (int x = 0; x < image_.width(); ++x) dark += IsInk(x, y);
    return dark;
  }

  QList<int> inkedRows() const {
    QList<int> rows;
    for (int row = 0; (row + 1) * kRowStep <= height(); ++row) {
      for (int y = row * kRowStep + 4; y < row * kRowStep + 10; ++y) {
        if (inkIn(y) > 0) {
          rows << row;
          break;
        }
      }
    }
    return rows;
  }

  // The line slots holding a rule: fourteen ━ make one dark stroke 196 pixels long.
  QList<int> ruleRows() const {
    QList<int> rows;
    for (int y = 0; y < height(); ++y) {
      int run = 0;
      int longest = 0;
      for (int x = 0; x < image_.width(); ++x) {
        run = IsInk(x, y) ? run + 1 : 0;
        longest = std::max(longest, run);
      }
      const int row = y / kRowStep;
      if (longest >= 150 && !rows.contains(row)) rows << row;
    }
    return rows;
  }

 private:
  bool IsInk(int x, int y) const { return qGray(image_.pixel(x, y)) < 128; }

  QImage image_;
};

bool Near(QColor a, QColor b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<MainWindow> window_;

  template <typename T = QWidget>
  T* control(const char* name) {
    T* found = window_->findChild<T*>(QString::fromUtf8(name));
    if (!found) qFatal("no control %s", name);
    return found;
  }

  void showFresh() {
    window_ = std::make_unique<MainWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

 private slots:
  void initTestCase() { ApplyApplicationLook(); }
  void init() { showFresh(); }
  void cleanup() { window_.reset(); }

  // The window is built from its own table of controls; every row is there as it says.
  void everyControlHasItsNameParentPlaceAndText() {
    QCOMPARE(Controls().size(), std::size_t{23});
    for (const ControlRow& row : Controls()) {
      QCOMPARE(window_->findChildren<QWidget*>(QString::fromUtf8(row.name)).size(), 1);
      QWidget* widget = control(row.name);
      QVERIFY2(IsKind(widget, row.kind), row.name);
      QCOMPARE(widget->parentWidget()->objectName(), ParentName(row));
      QCOMPARE(widget->geometry(),
               QRect(row.place.x, row.place.y, row.place.width, row.place.height));
      if (row.kind != Kind::PictureBox)
        QCOMPARE(ControlText(widget, row.kind), QString::fromUtf8(row.text));
      QVERIFY2(widget->isVisible() && widget->isEnabled(), row.name);
      // Buttons and edit boxes are tab stops; labels, group boxes and the picture are not.
      const bool tabStop = row.kind == Kind::Button || row.kind == Kind::TownBox ||
                           row.kind == Kind::MessageInput || row.kind == Kind::Panel;
      QCOMPARE(bool(widget->focusPolicy() & Qt::TabFocus), tabStop);
    }
    QCOMPARE(window_->findChildren<QPushButton*>().size(), 8);
    for (auto* button : window_->findChildren<QPushButton*>()) {
      QVERIFY(!button->isDefault() && !button->autoDefault());
    }
  }

  void editBoxesHaveTheirLookAndBehaviour() {
    auto* town = control<QLineEdit>("城镇");
    QCOMPARE(town->alignment(), Qt::AlignCenter);
    QVERIFY(!town->isReadOnly() && town->hasFrame());
    QCOMPARE(town->palette().color(QPalette::Base), QColor(Qt::white));
    const QString longTown(40000, QLatin1Char('a'));
    town->setText(longTown);
    QCOMPARE(town->text(), longTown);  // no length limit

    auto* input = control<QPlainTextEdit>("寄语1");
    QVERIFY(!input->isReadOnly());
    QCOMPARE(input->frameShape(), QFrame::Box);
    QCOMPARE(input->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(input->font().pixelSize(), DefaultGuiFont().pixelSize());

    QCOMPARE(input->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    for (const char* name : {"寄语1", "天气", "新闻", "寄语"}) {
      auto* edit = control<QAbstractScrollArea>(name);
      QCOMPARE(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
      QCOMPARE(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
    for (const char* name : {"天气", "新闻", "寄语"}) {
      auto* panel = control<QTextEdit>(name);
      QCOMPARE(panel->lineWrapMode(), QTextEdit::WidgetWidth);
      QVERIFY(panel->isReadOnly());
      QCOMPARE(panel->frameShape(), QFrame::NoFrame);
      QVERIFY(panel->textInteractionFlags() & Qt::TextSelectableByKeyboard);
      for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QCOMPARE(panel->palette().color(group, QPalette::Base), kPanelGreen);
        QCOMPARE(panel->palette().color(group, QPalette::Text), QColor(Qt::black));
      }
      QCOMPARE(panel->font().family(), QStringLiteral("黑体"));
      QCOMPARE(panel->font().pixelSize(), 14);
      QCOMPARE(panel->font().weight(), QFont::Normal);
    }
  }

  // 黑体 must land on a fixed-pitch face with Chinese glyphs, not on fontconfig's Latin default.
  void panelFontResolvesToARealHeitiFace() {
    const QFontInfo info(control("新闻")->font());
    QVERIFY2(info.family() == QStringLiteral("WenQuanYi Zen Hei Mono") ||
                 info.family() == QStringLiteral("Noto Sans Mono CJK SC"),
             qPrintable(info.family()));
    QCOMPARE(info.pixelSize(), 14);
    QVERIFY(QFontMetrics(control("新闻")->font()).inFont(QChar(0x65B0)));  // 新
  }

  // Every character takes 7 pixels per GBK byte, so a panel line holds 32 half-width or 16
  // full-width characters, whatever the face draws narrower.
  void panelLinesHoldThirtyTwoCells_data() {
    QTest::addColumn<QString>("fits");
    QTest::addColumn<QString>("oneMore");
    QTest::newRow("digits") << QString(32, QLatin1Char('8')) << QStringLiteral("8");
    QTest::newRow("Latin") << QString(32, QLatin1Char('m')) << QStringLiteral("i");
    QTest::newRow("hanzi") << QString(16, QChar(0x56FD)) << QStringLiteral("国");
    QTest::newRow("degrees") << QString(16, QChar(0x2103)) << QStringLiteral("℃");
    QTest::newRow("rule") << QString(16, QChar(0x2501)) << QStringLiteral("━");
    QTest::newRow("ideographic space")
        << QStringLiteral("国") + QString(14, QChar(0x3000)) + QStringLiteral("国")
        << QStringLiteral("国");
    QTest::newRow("quotes and dots")
        << QStringLiteral("“国”‘国’·—国国国国国国国国") << QStringLiteral("国");
    QTest::newRow("the date line")
        << QStringLiteral("2026年12月11日　星期五　冬月十二") << QStringLiteral("1");
  }
  void panelLinesHoldThirtyTwoCells() {
    QFETCH(QString, fits);
    QFETCH(QString, oneMore);
    auto* weather = control<QTextEdit>("天气");
    const auto lineCount = [&](const QString& line) {
      window_->setPanelText(Panel::Weather, ToText(line));
      weather->document()->documentLayout()->blockBoundingRect(weather->document()->firstBlock());
      return weather->document()->firstBlock().layout()->lineCount();
    };
    QCOMPARE(lineCount(fits), 1);
    QCOMPARE(lineCount(fits + oneMore), 2);
  }

  void labelsButtonsAndGroupsHaveTheirColoursAndFonts() {
    const QColor face = ButtonFaceColour();
    QCOMPARE(window_->palette().color(QPalette::Window), face);
    for (const ControlRow& row : Controls()) {
      if (row.kind != Kind::Label) continue;
      auto* label = control<QLabel>(row.name);
      const bool note = QString::fromUtf8(row.text).startsWith(QStringLiteral("注："));
      QCOMPARE(label->palette().color(QPalette::WindowText),
               note ? kNoteGreyGreen : QColor(Qt::black));
      QCOMPARE(label->palette().color(QPalette::Window), face);
      QVERIFY(label->autoFillBackground());
      QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
      QCOMPARE(label->textFormat(), Qt::PlainText);
      QVERIFY(!label->wordWrap());
    }
    for (const char* name : {"分组框1", "分组框2", "分组框3", "分组框4"}) {
      QCOMPARE(control(name)->palette().color(QPalette::Window), face);
      QCOMPARE(control(name)->palette().color(QPalette::WindowText), QColor(Qt::black));
    }
    for (const char* name : {"按钮1", "按钮2", "按钮3", "按钮8", "按钮4", "标签1"}) {
      QCOMPARE(control(name)->font().pixelSize(), 12);
    }
  }

  void windowIsFixedCentredAndTitled() {
    QCOMPARE(window_->windowTitle(), QStringLiteral("Tovrenic  https://tovrenic.example.org"));
    const Qt::WindowFlags flags = window_->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowStaysOnTopHint));
    QCOMPARE(window_->minimumSize(), window_->maximumSize());
    // The icon comes once the window has been drawn.
    QTRY_VERIFY(!window_->windowIcon().isNull());
    const QList<QSize> iconSizes = window_->windowIcon().availableSizes();
    for (int n : {16, 24, 32, 48, 256})
      QVERIFY2(iconSizes.contains(QSize(n, n)), qPrintable(QString::number(n)));
    // The outer size is 867 x 605 unless the frame is so wide that the controls would not fit.
    const QSize frame = window_->frameGeometry().size() - window_->size();
    QCOMPARE(window_->size(), QSize(std::max(867 - frame.width(), MainWindow::kMinClientWidth),
                                    std::max(605 - frame.height(), MainWindow::kMinClientHeight)));
    if (frame.width() <= 3) QCOMPARE(window_->frameGeometry().width(), 867);
    if (frame.height() <= 35) QCOMPARE(window_->frameGeometry().height(), 605);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centred on the primary screen; the offscreen platform may place its pretend frame a few
    // pixels off (the program test checks the exact place under a real X server).
    const QPoint centred(screen.x() + (screen.width() - 867) / 2,
                         screen.y() + (screen.height() - 605) / 2);
    const QPoint offset = window_->frameGeometry().topLeft() - centred;
    QVERIFY(std::abs(offset.x()) <= frame.width() && std::abs(offset.y()) <= frame.height());
    // Every control fits the client area; only the picture box reaches below its group box.
    for (const ControlRow& row : Controls()) {
      QWidget* widget = control(row.name);
      QRect inWindow(widget->mapTo(window_.get(), QPoint(0, 0)), widget->size());
      if (row.kind == Kind::PictureBox) {
        QCOMPARE(inWindow.bottom() - control("分组框4")->geometry().bottom(), 40);
        continue;
      }
      QVERIFY2(window_->rect().contains(inWindow), row.name);
    }
  }

  void escapeClosesTheWindowFromAnyControl() {
    for (const char* name : {"寄语1", "城镇", "按钮4", "新闻", "MainWindow"}) {
      showFresh();
      auto* input = control<QPlainTextEdit>("寄语1");
      input->setPlainText(QStringLiteral("寄语"));
      QWidget* target = QString::fromUtf8(name) == QStringLiteral("MainWindow")
                            ? static_cast<QWidget*>(window_.get())
                            : control(name);
      target->setFocus();
      QTest::keyClick(target, Qt::Key_Escape);
      QVERIFY2(!window_->isVisible(), name);
      QCOMPARE(input->toPlainText(), QStringLiteral("寄语"));  // the key never reached the box
    }
  }

  void enterBreaksLinesInTheMessageAndNowhereElse() {
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (auto* button : window_->findChildren<QPushButton*>()) {
      spies << std::make_shared<QSignalSpy>(button, &QPushButton::clicked);
    }
    auto* input = control<QPlainTextEdit>("寄语1");
    input->setFocus();
    TypeText(input, QStringLiteral("早"));
    QTest::keyClick(input, Qt::Key_Return);
    TypeText(input, QStringLiteral("安"));
    QCOMPARE(input->toPlainText(), QStringLiteral("早\n安"));
    QCOMPARE(window_->dailyMessageInputText(), ToText(QStringLiteral("早\r\n安")));

    for (const char* name : {"城镇", "按钮4", "按钮6"}) {
      control(name)->setFocus();
      QTest::keyClick(control(name), Qt::Key_Return);
      QTest::keyClick(control(name), Qt::Key_Enter);
      QCOMPARE(QApplication::focusWidget(), control(name));
    }
    QCOMPARE(control<QLineEdit>("城镇")->text(), QStringLiteral("石家庄"));
    for (const auto& spy : spies) QCOMPARE(spy->count(), 0);
  }

  void panelsCannotBeTypedIntoButCanBeCopied() {
    auto* news = control<QTextEdit>("新闻");
    news->setFocus();
    QTest::keyClicks(news, QStringLiteral("xyz"));
    QTest::keyClick(news, Qt::Key_Backspace);
    QCOMPARE(news->toPlainText(), QStringLiteral("新闻内容要先生成哦！"));
    QTest::keyClick(news, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(news, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("新闻内容要先生成哦！"));

    // The selection shows only while the panel has the focus.
    const QColor highlight = news->palette().color(QPalette::Active, QPalette::Highlight);
    auto countHighlight = [&] {
      const QImage image = news->grab().toImage();
      int n = 0;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == highlight;
      }
      return n;
    };
    QVERIFY(countHighlight() > 0);
    control("城镇")->setFocus();
    QTRY_VERIFY(!news->hasFocus());
    QCOMPARE(countHighlight(), 0);
  }

  void longPanelTextWrapsAndScrollsWithTheCaret() {
    auto* news = control<QTextEdit>("新闻");
    Text lines;
    for (int i = 1; i <= 40; ++i) lines += ToText(QStringLiteral("第%1行\r\n").arg(i));
    const Text longLine = ToText(QString(60, QChar(0x957F)));  // 长 x 60
    window_->setPanelText(Panel::News, longLine + Text("\r\n") + lines);
    QCOMPARE(window_->panelText(Panel::News), longLine + Text("\r\n") + lines);
    QTRY_VERIFY(news->document()->firstBlock().layout()->lineCount() > 1);  // wrapped
    QCOMPARE(news->document()->blockCount(), 42);  // CR LF is one line break
    QScrollBar* bar = news->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QVERIFY(!bar->isVisible());
    news->setFocus();
    QTest::keyClick(news, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(news, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(bar->value(), 0);
  }

  // What a person sees after a real briefing: each block whole in its own panel, on 14-pixel
  // rows. Checked on the rendered window, by where ink lands, not by glyph shapes.
  void aRealisticBriefingFitsItsPanels() {
    window_->setPanelText(Panel::Weather, ToText(kWeatherBlock));
    window_->setPanelText(Panel::News, ToText(kNewsBlock));
    window_->setPanelText(Panel::DailyMessage, ToText(kDailyMessageBlock));
    const QImage shown = window_->grab().toImage();
    const auto ink = [&](const char* name) {
      return PanelInk(shown, control(name), window_.get());
    };

    const PanelInk weather = ink("天气");
    QCOMPARE(weather.ruleRows(), QList<int>({4}));  // the rule is the fifth line, not pushed out
    QCOMPARE(weather.inkedRows(), QList<int>({0, 1, 2, 3, 4}));  // the date line did not wrap

    const PanelInk news = ink("新闻");
    QList<int> eighteen;
    for (int row = 0; row < 18; ++row) eighteen << row;
    QCOMPARE(news.inkedRows(), eighteen);  // nine headlines of two lines each, the last whole
    QVERIFY(18 * kRowStep <= news.height());

    const PanelInk message = ink("寄语");
    QCOMPARE(message.ruleRows(), QList<int>({0}));
    QCOMPARE(message.inkedRows(), QList<int>({0, 1, 2, 3, 4, 5}));  // header and four lines
    QCOMPARE(6 * kRowStep, message.height());
  }

  // Identical lines give identical ink exactly one line step apart.
  void panelRowsStepFourteenPixels() {
    Text lines;
    for (int i = 0; i < 18; ++i) lines += ToText(QStringLiteral("国际gjpqy|2℃━\r\n"));
    window_->setPanelText(Panel::News, lines);
    const QImage shown = window_->grab().toImage();
    const PanelInk news(shown, control("新闻"), window_.get());
    QCOMPARE(news.inkedRows().size(), 18);
    // Lines with neighbours on both sides, so that what reaches over from them matches too.
    for (int y = kRowStep; y < 16 * kRowStep; ++y) {
      QVERIFY2(news.inkIn(y) == news.inkIn(y + kRowStep), qPrintable(QString::number(y)));
    }
  }

  // One colour, the button face, fills the window, the inside of every group box, the labels
  // around their text and the picture box around its picture.
  void oneBackgroundColourInAndAroundTheGroups() {
    const QImage shown = window_->grab().toImage();
    const auto inWindow = [&](QWidget* widget, const QRect& rect) {
      return QRect(widget->mapTo(window_.get(), rect.topLeft()), rect.size());
    };
    QRegion background(window_->rect());
    for (const ControlRow& row : Controls()) {
      QWidget* widget = control(row.name);
      const QRect place = inWindow(widget, widget->rect());
      const QFontMetrics metrics = widget->fontMetrics();
      const int textWidth = metrics.horizontalAdvance(QString::fromUtf8(row.text));
      if (row.kind == Kind::GroupBox) {
        const QRect frame = place.adjusted(0, metrics.height() / 2, 0, 0);
        background -= QRegion(frame).subtracted(frame.adjusted(2, 2, -2, -2));
        background -=
            QRect(place.topLeft(), QSize(kGroupCaptionLeft + textWidth, metrics.height()));
      } else if (row.kind == Kind::Label) {
        background -= QRect(place.topLeft(), QSize(textWidth, place.height()));
      } else if (row.kind == Kind::PictureBox) {
        background -= inWindow(widget, static_cast<PictureBox*>(widget)->pictureRect());
      } else {
        background -= place;
      }
    }
    const QColor face = ButtonFaceColour();
    int other = 0;
    QPoint first;
    for (const QRect& rect : background) {
      for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
          if (shown.pixelColor(x, y) != face && other++ == 0) first = QPoint(x, y);
        }
      }
    }
    QVERIFY2(other == 0, qPrintable(QStringLiteral("%1 pixels, the first at %2,%3 is %4")
                                        .arg(other)
                                        .arg(first.x())
                                        .arg(first.y())
                                        .arg(shown.pixelColor(first).name())));
  }

  // The classic group box: an etched frame whose top line runs through the middle of the
  // caption, broken for the caption near the left.
  void groupBoxFramesRunThroughTheirCaptions() {
    const QColor face = ButtonFaceColour();
    for (const char* name : {"分组框1", "分组框2", "分组框3", "分组框4"}) {
      auto* box = control<QGroupBox>(name);
      const QImage image = box->grab().toImage();
      const QFontMetrics metrics = box->fontMetrics();
      const int line = metrics.height() / 2;
      const int captionEnd = kGroupCaptionLeft + metrics.horizontalAdvance(box->title());
      QVERIFY2(image.pixelColor(captionEnd + 8, line) != face, name);      // the top line
      QVERIFY2(image.pixelColor(captionEnd + 8, line - 1) == face, name);  // nothing above it
      QVERIFY2(image.pixelColor(kGroupCaptionLeft - 5, line) != face, name);
      QVERIFY2(image.pixelColor(kGroupCaptionLeft - 1, line) == face, name);  // the gap
      QVERIFY2(image.pixelColor(0, line + 20) != face && image.pixelColor(4, line + 20) == face,
               name);  // the left side, nothing inside it
      int top = image.height();
      int bottom = -1;
      for (int y = 0; y < metrics.height(); ++y) {
        for (int x = kGroupCaptionLeft; x < captionEnd; ++x) {
          if (qGray(image.pixel(x, y)) < 128) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
          }
        }
      }
      QVERIFY2(top < line && line < bottom, name);  // the caption's ink straddles the line
    }
  }

  // 城镇 has the desktop's two-pixel sunken edge: dark above and left, light below and right.
  void townBoxHasASunkenEdge() {
    const QImage image = control("城镇")->grab().toImage();
    const int w = image.width();
    const int h = image.height();
    const QColor shadow(160, 160, 160), darkShadow(105, 105, 105), light(227, 227, 227);
    const QColor highlight(Qt::white);
    QCOMPARE(image.pixelColor(w / 2, 0), shadow);
    QCOMPARE(image.pixelColor(w / 2, 1), darkShadow);
    QCOMPARE(image.pixelColor(0, h / 2), shadow);
    QCOMPARE(image.pixelColor(1, h / 2), darkShadow);
    QCOMPARE(image.pixelColor(w / 2, h - 1), highlight);
    QCOMPARE(image.pixelColor(w / 2, h - 2), light);
    QCOMPARE(image.pixelColor(w - 1, h / 2), highlight);
    QCOMPARE(image.pixelColor(w - 2, h / 2), light);
    QCOMPARE(image.pixelColor(2, h / 2), QColor(Qt::white));  // the box inside the edge
  }

  void centredShrinkRule_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("the chat picture") << QSize(1080, 1920) << QRect(9, 0, 333, 592);
    QTest::newRow("smaller: centred, not enlarged") << QSize(100, 50) << QRect(126, 271, 100, 50);
    QTest::newRow("exactly the box") << QSize(352, 592) << QRect(0, 0, 352, 592);
    QTest::newRow("wider") << QSize(704, 296) << QRect(0, 222, 352, 148);
    QTest::newRow("wider only, shorter") << QSize(704, 100) << QRect(0, 271, 352, 50);
    QTest::newRow("taller") << QSize(176, 1184) << QRect(132, 0, 88, 592);
    QTest::newRow("taller only, narrower") << QSize(100, 1184) << QRect(151, 0, 50, 592);
    QTest::newRow("odd sizes") << QSize(1001, 999) << QRect(0, 120, 352, 351);
    QTest::newRow("no picture") << QSize() << QRect();
  }
  void centredShrinkRule() {
    QFETCH(QSize, picture);
    QFETCH(QRect, expected);
    QCOMPARE(CenteredShrinkRect(picture, QSize(352, 592)), expected);
  }

  // The bubble of the chat picture lies under the three panels and nowhere else.
  void chatBubbleLiesUnderThePanels() {
    auto* picture = static_cast<PictureBox*>(control("图片框1"));
    QCOMPARE(picture->pictureRect(), QRect(9, 0, 333, 592));
    for (const char* name : {"天气", "新闻", "寄语"}) control(name)->hide();
    const QImage bare = picture->grab().toImage();
    const QRect column(63, 60, 227, 432);  // x 63-290, y 60-492 of the box
    int inside = 0;
    int green = 0;
    for (int y = 0; y < bare.height(); y += 4) {
      for (int x = 0; x < bare.width(); x += 4) {
        const bool isGreen = Near(bare.pixelColor(x, y), kPanelGreen, 8);
        if (!column.contains(x, y)) {
          QVERIFY2(!isGreen, qPrintable(QStringLiteral("green outside at %1,%2").arg(x).arg(y)));
        } else if (column.adjusted(12, 12, -12, -12).contains(x, y)) {
          ++inside;
          green += isGreen;
        }
      }
    }
    QVERIFY2(green * 100 >= inside * 95,
             qPrintable(QStringLiteral("%1/%2").arg(green).arg(inside)));

    for (const char* name : {"天气", "新闻", "寄语"}) control(name)->show();
    const QImage shown = window_->grab().toImage();
    const QPoint box = picture->mapTo(window_.get(), QPoint(0, 0));
    for (QPoint p : {QPoint(280, 120), QPoint(280, 400), QPoint(200, 480), QPoint(70, 300)}) {
      QCOMPARE(shown.pixelColor(box + p), kPanelGreen);
    }
    // Where the panels leave a pixel of the picture between them (寄语 is one pixel right of
    // the other two), the bubble shows in the panels' green: no notch in the column.
    for (int y = 60; y < 492; ++y) {
      const QPoint strip = box + QPoint(y < 408 ? 289 : 63, y);
      QVERIFY2(Near(shown.pixelColor(strip), kPanelGreen, 10),
               qPrintable(QStringLiteral("%1 at %2").arg(shown.pixelColor(strip).name()).arg(y)));
    }
  }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
