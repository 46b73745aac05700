#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

#include "app/Look.h"
#include "app/MainWindow.h"
#include "app/Queries.h"
#include "net/RawServer.h"
#include "report/Report.h"
#include "web/PendingMessages.h"
#include "web/WebRequest.h"

using namespace tovrenic;

namespace {

// How the window is told to close while a fetch hangs.
enum class Closing { Program, WindowSystem, Esc };

void Close(MainWindow& window, Closing how) {
  switch (how) {
    case Closing::Program:
      window.close();
      break;
    case Closing::WindowSystem: {
      // What the window system's close request becomes: a close event for the native window.
      QCloseEvent request;
      QCoreApplication::sendEvent(window.windowHandle(), &request);
      break;
    }
    case Closing::Esc:
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      break;
  }
}

// A transfer that stands still until the test lets it go.
class HeldTransfer {
 public:
  void Run() {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [this] { return go_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    go_ = true;
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool go_ = false;
};

}  // namespace

Q_DECLARE_METATYPE(Closing)

class QueryTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ApplyApplicationLook();
    InstallRequestHooks();
  }

  // Closing the window while a fetch hangs ends the query and the event loop promptly, and the
  // fetches still to come are never made.
  void closingTheWindowAbandonsAHangingQuery_data() {
    QTest::addColumn<Closing>("how");
    QTest::newRow("closed by the program") << Closing::Program;
    QTest::newRow("the window system's close request") << Closing::WindowSystem;
    QTest::newRow("Esc") << Closing::Esc;
  }
  void closingTheWindowAbandonsAHangingQuery() {
    QFETCH(Closing, how);
    testnet::RawServer server(testnet::Silent());
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<QLineEdit*>(QStringLiteral("城镇"))->setFocus();

    const Text newsBefore = window.panelText(Panel::News);
    int fetches = 0;
    bool queryEnded = false;
    QElapsedTimer sinceClose;
    QTimer::singleShot(0, &window, [&] {
      RunQuery(window, [&] {
        QueryNews(window, Text(kDomesticNews), [&](const Text&) {
          ++fetches;
          return WebRequest(Text(server.Url()));
        });
      });
      queryEnded = true;
    });
    QTimer::singleShot(500, &window, [&] {
      sinceClose.start();
      Close(window, how);
    });
    QCoreApplication::exec();
    const qint64 closeToExit = sinceClose.elapsed();
    qInfo("from close to the end of the event loop: %lld ms", closeToExit);

    QVERIFY(queryEnded);
    QCOMPARE(fetches, 1);
    QVERIFY2(closeToExit < 3000, qPrintable(QString::number(closeToExit)));
    QVERIFY(window.panelText(Panel::News) == newsBefore);
    QVERIFY(!GiveUpRequested());  // the window forgets it once its queries have ended
  }

  // Typing and clicks made while a page is on its way wait, and then run where the request lets
  // pending messages be handled, in their order.
  void inputDuringATransferRunsAfterIt() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* town = window.findChild<QLineEdit*>(QStringLiteral("城镇"));
    town->setFocus();
    town->end(false);
    const Text messageBefore = window.panelText(Panel::DailyMessage);

    HeldTransfer held;
    bool heldMeanwhile = false;
    bool first = true;
    QTimer::singleShot(0, &window, [&] {
      RunQuery(window, [&] {
        QueryNews(window, Text(kDomesticNews), [&](const Text&) {
          if (!std::exchange(first, false)) return Text();
          RunTransfer([&] {
            QMetaObject::invokeMethod(&window, [&] {
              QTest::keyClicks(town, QStringLiteral("ab"));
              QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("按钮7")),
                                Qt::LeftButton);
              heldMeanwhile = town->text() == QStringLiteral("石家庄") &&
                              window.panelText(Panel::DailyMessage) == messageBefore;
              held.Release();
            });
            held.Run();
          });
          HandlePendingMessages();
          return Text();
        });
      });
      QCoreApplication::quit();
    });
    QCoreApplication::exec();

    QVERIFY(heldMeanwhile);
    QCOMPARE(town->text(), QStringLiteral("石家庄ab"));
    QCOMPARE(window.panelText(Panel::DailyMessage), DailyMessageBlock(Text()));
  }
};

QTEST_MAIN(QueryTest)
#include "QueryTest.moc"
