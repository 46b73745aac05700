/*
 * Drives the main window through Qt Test, with init run before each test slot: a fresh temporary
 * run directory fixed as the place for wx.txt, a temporary HOME and a shown MainWindow. Tests
 * click buttons by object name, then compare the report file's bytes, the clipboard's GBK data and
 * the texts of the notices the click raised. obstruct puts the run directory, and for some cases
 * the home too, out of reach by a folder in the way, a missing path, chmod, or tmpfs mounts that
 * need root. cleanup undoes mounts and permissions so the temporary directories can be removed,
 * and a test skips when its obstacle cannot be set up as the current user.
 */
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "app/Look.h"
#include "app/MainWindow.h"
#include "app/Notice.h"
#include "app/QtText.h"
#include "app/ReportActions.h"
#include "report/RunDirectory.h"
#include "scrapers/Briefing.h"
#include "tests/TypeText.h"

using namespace tovrenic;

namespace {

// Expected bytes are built through ToText, the same conversion the window uses, so comparisons are
// byte for byte with the file and the clipboard.
QByteArray Gbk(const QString& text) {
  return QByteArray::fromStdString(ToText(text).str());
}

// The whole report of a freshly opened window: the tests expect exactly these GBK bytes after a
// click on 按钮4 with nothing changed.
const QString kStartReport = QStringLiteral("石家庄早报新闻内容要先生成哦！");

// What can stand in the way of the report file: in the run directory, or (Nowhere) there and
// in the documents folder alike.
enum class Obstacle { Folder, MissingFolder, FullDisk, ReadOnlyDisk, NoRight, Nowhere, NoFolder };

std::string Repeated(const std::string& piece, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += piece;
  return all;
}

// The failure notice is the prefix, the full path, a line feed, then the reason.
QString Failure(const QString& path, const QString& reason) {
  return QStringLiteral("生成失败：") + path + QLatin1Char('\n') + reason;
}

}  // namespace

// Needed so Obstacle can be a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(Obstacle)

class ReportActionsTest : public QObject {
  Q_OBJECT

 private:
  // Rebuilt in init after HOME and the run directory are set, so the window sees this test's
  // places.
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<QTemporaryDir> runDir_;
  std::unique_ptr<QTemporaryDir> home_;
  // The caller's HOME, put back in cleanup because init and obstruct overwrite it.
  QByteArray savedHome_;
  // True while a tmpfs lies over the run directory; cleanup must detach it before the directory
  // can be removed.
  bool mounted_ = false;

  QPushButton* button(const char* name) {
    return window_->findChild<QPushButton*>(QString::fromUtf8(name));
  }
  QString reportPath() const { return runDir_->filePath(QStringLiteral("wx.txt")); }
  // A missing file reads as "<no file>", so a test expecting bytes fails visibly instead of
  // comparing against empty bytes.
  QByteArray fileBytes() const {
    QFile file(reportPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
  }
  // The texts of the notices a click showed; each is answered at once through the hook.
  QStringList click(const char* name) {
    SetNextNoticeAnswer(NoticeAnswer::Ok);
    button(name)->click();
    return TakeAnsweredNotices();
  }
  // Types through key events, pressing Return between lines: "a\nb" becomes a, Return, b, as a
  // user would enter it.
  void typeMessage(const QString& message) {
    auto* input = window_->findChild<QPlainTextEdit*>(QStringLiteral("寄语1"));
    input->clear();
    input->setFocus();
    const QStringList lines = message.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (i > 0) QTest::keyClick(input, Qt::Key_Return);
      TypeText(input, lines[i]);
    }
  }

 private slots:
  void initTestCase() { ApplyApplicationLook(); }
  void init() {
    runDir_ = std::make_unique<QTemporaryDir>();
    // Fixed before the window exists, so every report path in this test resolves inside the
    // temporary directory.
    RunDirectory::Fix(runDir_->path().toStdString());
    // A home of the test's own, where the documents folder is looked up.
    home_ = std::make_unique<QTemporaryDir>();
    savedHome_ = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home_->path()));
    // Unset so the documents folder is looked up in HOME/.config/user-dirs.dirs of the test's own
    // home.
    qunsetenv("XDG_CONFIG_HOME");
    window_ = std::make_unique<MainWindow>();
    window_->show();
    // Clicks and clipboard access are done only once the window is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  void cleanup() {
    // The window goes first, before the directories it may still refer to.
    window_.reset();
    if (mounted_) ::umount2(QFile::encodeName(runDir_->path()).constData(), MNT_DETACH);
    mounted_ = false;
    // Owner rights are restored on the folder and on wx.txt, which obstruct or a test may have
    // made 0555 or 0444, so QTemporaryDir can delete them.
    QFile::setPermissions(runDir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(reportPath(), QFile::ReadOwner | QFile::WriteOwner);
    runDir_.reset();
    QFile::setPermissions(home_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    home_.reset();
    qputenv("HOME", savedHome_);
  }

  // Makes the run directory a place where the report cannot go; false when the test cannot do
  // so as the user it runs as.
  bool obstruct(Obstacle obstacle) {
    const QString folder = runDir_->path();
    const QByteArray mountPoint = QFile::encodeName(folder);
    switch (obstacle) {
      case Obstacle::Folder:
        return QDir(folder).mkdir(QStringLiteral("wx.txt"));
      case Obstacle::MissingFolder:
        RunDirectory::Fix((folder + QStringLiteral("/gone")).toStdString());
        return true;
      case Obstacle::FullDisk:
        // A 16k tmpfs; the news text below is 2400 pieces of 28 bytes, 67200 bytes, which cannot
        // fit.
        mounted_ = ::mount("tovrenic-test", mountPoint, "tmpfs", 0, "size=16k") == 0;
        window_->setPanelText(Panel::News, Text(Repeated("1.headline of thirty bytes\r\n", 2400)));
        return mounted_;
      case Obstacle::ReadOnlyDisk:
        mounted_ = ::mount("tovrenic-test", mountPoint, "tmpfs", MS_RDONLY, nullptr) == 0;
        return mounted_;
      case Obstacle::NoRight:
        // Root ignores permission bits, so chmod cannot stop it; for root this obstacle reports
        // failure and the test skips.
        return ::geteuid() != 0 && ::chmod(mountPoint, 0555) == 0;
      case Obstacle::NoFolder:  // neither the run directory nor the home is there
        // Both the run directory and HOME point at paths that do not exist.
        RunDirectory::Fix((folder + QStringLiteral("/gone")).toStdString());
        qputenv("HOME", QFile::encodeName(folder + QStringLiteral("/gone-home")));
        return true;
      case Obstacle::Nowhere:
        break;
    }
    // The home inside the run directory, both on one disk that becomes read-only (root), or
    // both closed to the user.
    if (::geteuid() != 0) {
      // Without root, both the run directory and the home are closed by chmod 0555.
      return ::chmod(mountPoint, 0555) == 0 &&
             ::chmod(QFile::encodeName(home_->path()).constData(), 0555) == 0;
    }
    // As root, the home is made inside a tmpfs over the run directory, then the mount is made
    // read-only so both places fail at once.
    mounted_ = ::mount("tovrenic-test", mountPoint, "tmpfs", 0, "size=64k") == 0;
    const QString home = folder + QStringLiteral("/home");
    qputenv("HOME", QFile::encodeName(home));
    return mounted_ && QDir().mkdir(home) &&
           ::mount(nullptr, mountPoint, nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

  void startUpReportGoesToFileAndClipboardByteForByte() {
    QCOMPARE(click("按钮4"), QStringList{QStringLiteral("生成成功")});
    QCOMPARE(fileBytes(), Gbk(kStartReport));
    QCOMPARE(click("按钮5"), QStringList());  // copying shows nothing
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    // The clipboard's GBK format must hold the very bytes of the file, while its plain text
    // decodes to the same string.
    QCOMPARE(data->data(QLatin1String(kGbkTextMimeType)), fileBytes());
    QCOMPARE(data->text(), kStartReport);
  }

  void previewBuildsTheDailyMessageBlock() {
    const QByteArray header = QByteArray::fromStdString(kDailyMessageHeader.str());
    // With an empty input the preview leaves only the header in the panel.
    QCOMPARE(click("按钮7"), QStringList());
    QCOMPARE(QByteArray::fromStdString(window_->panelText(Panel::DailyMessage).str()), header);

    typeMessage(QStringLiteral("第一行\n 第二行 \n第三行"));
    click("按钮7");
    // Typed line breaks come out as CRLF; blanks at line starts and ends are kept.
    const QByteArray block = header + Gbk(QStringLiteral("第一行\r\n 第二行 \r\n第三行"));
    QCOMPARE(QByteArray::fromStdString(window_->panelText(Panel::DailyMessage).str()), block);

    click("按钮4");
    QCOMPARE(fileBytes(), Gbk(kStartReport) + block);  // the last line has no line end
    click("按钮5");
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(QLatin1String(kGbkTextMimeType)),
             fileBytes());

    typeMessage(QStringLiteral("晚安"));
    click("按钮7");
    // A new preview replaces the previous block rather than adding to it.
    QCOMPARE(QByteArray::fromStdString(window_->panelText(Panel::DailyMessage).str()),
             header + Gbk(QStringLiteral("晚安")));
  }

  void theReportIsThePanelBytesInOrder() {
    // Panels are joined in order Weather, News, DailyMessage with nothing between them and no
    // conversion of line ends.
    window_->setPanelText(Panel::Weather, Text("w\xA1\xE6\r\n"));
    window_->setPanelText(Panel::News, Text("1.a\nb\r\n"));  // a lone LF survives unchanged
    window_->setPanelText(Panel::DailyMessage, Text("d"));
    QCOMPARE(BuildReportText(*window_), Text("w\xA1\xE6\r\n1.a\nb\r\nd"));
    click("按钮4");
    QCOMPARE(fileBytes(), QByteArray("w\xA1\xE6\r\n1.a\nb\r\nd"));
  }

  void aLongerOldFileIsCutToTheNewReport() {
    QFile old(reportPath());
    QVERIFY(old.open(QIODevice::WriteOnly));
    // 4096 bytes, far longer than the new report, to show the rest is cut off.
    old.write(QByteArray(4096, 'x'));
    old.close();
    QCOMPARE(click("按钮4"), QStringList{QStringLiteral("生成成功")});
    QCOMPARE(fileBytes(), Gbk(kStartReport));
  }

  void aReadOnlyOldFileStaysAndTheFailureIsShown() {
    QFile old(reportPath());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old report");
    old.close();
    QVERIFY(::chmod(QFile::encodeName(reportPath()).constData(), 0444) == 0);
    QCOMPARE(click("按钮4"), QStringList{Failure(reportPath(), QStringLiteral("文件为只读"))});
    QCOMPARE(fileBytes(), QByteArray("old report"));
    // Hidden files are listed too, so any file left beside wx.txt would show up here.
    QCOMPARE(QDir(runDir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"wx.txt"});
  }

  // Whatever stops the file, the notice says where and why, all in Chinese.
  void failuresAreReportedInChinese_data() {
    QTest::addColumn<Obstacle>("obstacle");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder named wx.txt") << Obstacle::Folder << QStringLiteral("已有同名文件夹");
    QTest::newRow("a full disk") << Obstacle::FullDisk << QStringLiteral("磁盘空间不足");
    QTest::newRow("no folder at all") << Obstacle::NoFolder << QStringLiteral("所在文件夹不存在");
    // As root the Nowhere obstacle is a read-only mount, otherwise a chmod, so the expected reason
    // differs.
    QTest::newRow("nowhere to write")
        << Obstacle::Nowhere
        << (::geteuid() == 0 ? QStringLiteral("所在磁盘为只读") : QStringLiteral("没有写入权限"));
  }
  void failuresAreReportedInChinese() {
    QFETCH(Obstacle, obstacle);
    QFETCH(QString, reason);
    if (!obstruct(obstacle)) QSKIP("this obstacle needs root");
    // For these two obstacles the run directory fails as well, so the path in the notice is the
    // one tried in HOME.
    const bool atHome = obstacle == Obstacle::Nowhere || obstacle == Obstacle::NoFolder;
    const QString folder =
        atHome ? QFile::decodeName(qgetenv("HOME")) : QString::fromStdString(RunDirectory::Path());
    QCOMPARE(click("按钮4"), QStringList{Failure(folder + QStringLiteral("/wx.txt"), reason)});
  }

  // Installed in a system folder, the program cannot write beside itself: the report goes to
  // the user's documents folder (or home), and the notice says where.
  void aClosedRunDirectorySendsTheReportToTheDocuments_data() {
    QTest::addColumn<Obstacle>("obstacle");
    QTest::addColumn<QByteArray>("userDirs");  // the content of ~/.config/user-dirs.dirs
    QTest::addColumn<QString>("documents");    // relative to the home; created when not empty
    const QByteArray named =
        "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n"
        "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n";
    QTest::newRow("no right to write, documents named")
        << Obstacle::NoRight << named << QStringLiteral("文档");
    QTest::newRow("a read-only disk, documents named")
        << Obstacle::ReadOnlyDisk << named << QStringLiteral("文档");
    QTest::newRow("the run directory is gone, no documents named")
        << Obstacle::MissingFolder << QByteArray() << QString();
    // The config names 文档 but it is never created, so the report falls back to the home itself.
    QTest::newRow("the run directory is gone, the named documents folder too")
        << Obstacle::MissingFolder << named << QString();
  }
  void aClosedRunDirectorySendsTheReportToTheDocuments() {
    QFETCH(Obstacle, obstacle);
    QFETCH(QByteArray, userDirs);
    QFETCH(QString, documents);
    if (!obstruct(obstacle)) QSKIP("this obstacle needs root, or a user other than root");
    QDir home(home_->path());
    // Written after obstruct, which for these obstacles leaves the home writable.
    if (!userDirs.isEmpty()) {
      QVERIFY(home.mkpath(QStringLiteral(".config")));
      QFile config(home.filePath(QStringLiteral(".config/user-dirs.dirs")));
      QVERIFY(config.open(QIODevice::WriteOnly));
      config.write(userDirs);
    }
    if (!documents.isEmpty()) QVERIFY(home.mkpath(documents));
    const QString path =
        (documents.isEmpty() ? home.path() : home.filePath(documents)) + QStringLiteral("/wx.txt");

    // A successful fallback shows the path where the report went, on the notice's second line.
    QCOMPARE(click("按钮4"), QStringList{QStringLiteral("生成成功\n") + path});
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), Gbk(kStartReport));
    QVERIFY(
        !QFile::exists(QString::fromStdString(RunDirectory::Path()) + QStringLiteral("/wx.txt")));
  }

  // Like the desktop's message boxes: wide enough for a window manager to show the caption, one
  // button 确定 without an icon, no icon, no owner, modal for the whole program.
  void noticesLookLikeTheDesktopsMessageBoxes() {
    // 120 characters, to check the box widens past its minimum.
    const QString longText = QStringLiteral("生成失败：") + QString(120, QLatin1Char('x'));
    for (const QString& text : {QStringLiteral("待添加"), longText}) {
      std::unique_ptr<QMessageBox> box(MakeNotice(text));
      box->show();
      QVERIFY(QTest::qWaitForWindowExposed(box.get()));
      QCOMPARE(box->windowTitle(), QStringLiteral("信息："));
      QCOMPARE(box->text(), text);
      QVERIFY2(box->width() >= kNoticeMinWidth, qPrintable(QString::number(box->width())));
      QCOMPARE(box->icon(), QMessageBox::NoIcon);
      QCOMPARE(box->buttons().size(), 1);
      QAbstractButton* button = box->buttons().constFirst();
      QCOMPARE(button->text(), QStringLiteral("确定"));
      QVERIFY(button->icon().isNull());
      QCOMPARE(box->parentWidget(), nullptr);
      QCOMPARE(box->windowModality(), Qt::ApplicationModal);
      if (text == longText) QVERIFY(box->width() > kNoticeMinWidth);  // grows with its text
    }
  }

  void placeholderButtonShowsItsNotice() {
    QCOMPARE(click("按钮8"), QStringList{QStringLiteral("待添加")});
    // The placeholder leaves panels untouched: Weather still holds its start text.
    QCOMPARE(window_->panelText(Panel::Weather), ToText(QStringLiteral("石家庄早报")));
  }

  // A panel shows a bounded part of a huge text; the file and the clipboard get every byte.
  void aTextTooLongToShowIsWrittenAndCopiedWhole() {
    const Text huge(std::string(1 << 20, 'x'));
    window_->setPanelText(Panel::News, huge);
    click("按钮4");
    // Only News was replaced, so the report is the Weather start text followed by all 1 MiB of the
    // panel's bytes.
    QCOMPARE(fileBytes(),
             Gbk(QStringLiteral("石家庄早报")) + QByteArray::fromStdString(huge.str()));
    click("按钮5");
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(QLatin1String(kGbkTextMimeType)),
             fileBytes());
  }

  void aLaterChangeDoesNotTouchWhatWasWrittenOrCopied() {
    click("按钮4");
    click("按钮5");
    window_->setPanelText(Panel::Weather, Text("changed"));
    // File and clipboard keep what they had when written; a later panel change does not reach
    // them.
    QCOMPARE(fileBytes(), Gbk(kStartReport));
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(QLatin1String(kGbkTextMimeType)),
             Gbk(kStartReport));
  }
};

// Creates the QApplication that the window, the clipboard and the message boxes need.
QTEST_MAIN(ReportActionsTest)
#include "ReportActionsTest.moc"
