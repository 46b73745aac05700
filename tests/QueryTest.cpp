// The window's queries as the buttons run them: each click with a cancel token of its own that
// closing the window cancels, transfers on a worker while the window stays alive, input held
// back until a request lets pending messages be handled, and a click made then running its own
// query to the end before the interrupted one goes on.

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
#include <string>
#include <utility>
#include <vector>

#include "app/Look.h"
#include "app/MainWindow.h"
#include "app/Notice.h"
#include "app/Queries.h"
#include "net/RawServer.h"
#include "net/TestServers.h"
#include "scrapers/Briefing.h"
#include "scrapers/Queries.h"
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

QPushButton* Button(MainWindow& window, const char* name) {
  return window.findChild<QPushButton*>(QString::fromUtf8(name));
}

// A click as the user makes it, run from the event loop.
void ClickLater(MainWindow& window, const char* name) {
  QTimer::singleShot(0, &window,
                     [&window, name] { QTest::mouseClick(Button(window, name), Qt::LeftButton); });
}

const Text kNewsPage(
    "&amp;a=2&pn=1\" target=\"_blank\">one</a></li>&amp;a=2&pn=2\" target=\"_blank\">two</a></li>");

}  // namespace

Q_DECLARE_METATYPE(Closing)

class QueryTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { ApplyApplicationLook(); }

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
    int fetches = 0;
    window.setRequestRoutine([&](WebRequestCall& call, const RequestControl& control) {
      ++fetches;
      call.url = Text(server.Url());
      return WebRequest(call, control);
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<QLineEdit*>(QStringLiteral("城镇"))->setFocus();

    const Text newsBefore = window.panelText(Panel::News);
    bool queryEnded = false;
    QElapsedTimer sinceClose;
    QTimer::singleShot(0, &window, [&] {
      QTest::mouseClick(Button(window, "按钮1"), Qt::LeftButton);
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
    window.setRequestRoutine([&](WebRequestCall&, const RequestControl& control) {
      if (!std::exchange(first, false)) return Text();
      control.RunTransfer([&] {
        QMetaObject::invokeMethod(&window, [&] {
          QTest::keyClicks(town, QStringLiteral("ab"));
          QTest::mouseClick(Button(window, "按钮7"), Qt::LeftButton);
          heldMeanwhile = town->text() == QStringLiteral("石家庄") &&
                          window.panelText(Panel::DailyMessage) == messageBefore;
          held.Release();
        });
        held.Run();
      });
      control.HandlePendingMessages();
      return Text();
    });
    QTimer::singleShot(0, &window, [&] {
      QTest::mouseClick(Button(window, "按钮1"), Qt::LeftButton);
      QCoreApplication::quit();
    });
    QCoreApplication::exec();

    QVERIFY(heldMeanwhile);
    QCOMPARE(town->text(), QStringLiteral("石家庄ab"));
    QCOMPARE(window.panelText(Panel::DailyMessage), DailyMessageBlock(Text()));
  }

  // A click into 寄语1 and typing made while a page loads: the keys, pressed while the town's
  // box had the focus, go where the focus is once the click has moved it.
  void typeAheadGoesWhereTheFocusIsWhenItIsHandled() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* town = window.findChild<QLineEdit*>(QStringLiteral("城镇"));
    auto* message = window.findChild<QWidget*>(QStringLiteral("寄语1"));
    QVERIFY(message != nullptr);
    town->setFocus();
    HeldTransfer held;
    bool first = true;
    window.setRequestRoutine([&](WebRequestCall&, const RequestControl& control) {
      if (!std::exchange(first, false)) return Text();
      control.RunTransfer([&] {
        QMetaObject::invokeMethod(&window, [&] {
          QTest::mouseClick(message, Qt::LeftButton, {}, QPoint(4, 4));
          QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
          held.Release();
        });
        held.Run();
      });
      control.HandlePendingMessages();
      return Text();
    });
    QTimer::singleShot(0, &window, [&] {
      QTest::mouseClick(Button(window, "按钮6"), Qt::LeftButton);
      QCoreApplication::quit();
    });
    QCoreApplication::exec();
    QCOMPARE(town->text(), QStringLiteral("石家庄"));
    QCOMPARE(message->property("plainText").toString(), QStringLiteral("abc"));
  }

  // A click on 全国新闻 during the weather query's first fetch runs its nine fetches to the end
  // before the weather query goes on; each writes its own panel. The town is read afresh at
  // every weather fetch, so an edit made meanwhile takes effect from the next fetch on.
  void aClickDuringAQueryRunsItsOwnQueryToTheEndFirst() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* town = window.findChild<QLineEdit*>(QStringLiteral("城镇"));
    std::vector<std::string> urls;
    std::vector<QString> told;  // what the window tells assistive technology at each fetch
    window.setRequestRoutine([&](WebRequestCall& call, const RequestControl& control) {
      urls.push_back(call.url.str());
      told.push_back(window.accessibleDescription());
      if (urls.size() == 1) {
        ClickLater(window, "按钮1");
        QTimer::singleShot(0, &window, [town] { town->setText(QStringLiteral("北京")); });
      }
      control.HandlePendingMessages();
      return call.url.view().find("baidu") != std::string_view::npos ? kNewsPage : Text();
    });
    QTimer::singleShot(0, &window, [&] {
      QTest::mouseClick(Button(window, "按钮6"), Qt::LeftButton);
      QCoreApplication::quit();
    });
    QCoreApplication::exec();

    std::vector<std::string> expected = {"https://www.tianqi.com/shijiazhuang"};
    expected.insert(expected.end(), 9, "https://news.baidu.com/guonei");
    expected.insert(expected.end(), 4, "https://www.tianqi.com/beijing");
    QCOMPARE(urls, expected);
    QCOMPARE(told.front(), QStringLiteral("正在获取 https://www.tianqi.com/shijiazhuang"));
    QCOMPARE(told[1], QStringLiteral("正在获取 https://news.baidu.com/guonei"));
    QCOMPARE(told.back(), QStringLiteral("正在获取 https://www.tianqi.com/beijing"));
    QVERIFY(window.accessibleDescription().isEmpty());
    QCOMPARE(window.panelText(Panel::News).str(),
             std::string("1.one\r\n2.two\r\n3.\r\n4.\r\n5.\r\n6.\r\n7.\r\n8.\r\n9.\r\n"));
    QVERIFY(window.panelText(Panel::Weather).view().ends_with("\r\n"));
  }

  // A query none of whose fetches got an answer (nothing listens) writes its frame and says so
  // after it; one whose page came, markers or not, says nothing.
  void aQueryNobodyAnswersSaysSoAfterItsFrame() {
    MainWindow window;
    const std::string nowhere = "http://127.0.0.1:" + std::to_string(testnet::FreePort()) + "/";
    bool answer = false;
    testnet::RawServer server(testnet::Answer("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnone"));
    window.setRequestRoutine([&](WebRequestCall& call, const RequestControl& control) {
      call.url = Text(answer ? server.Url() : nowhere);
      return WebRequest(call, control);
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const char* button : {"按钮6", "按钮2"}) {
      SetNextNoticeAnswer(NoticeAnswer::Ok);
      QTest::mouseClick(Button(window, button), Qt::LeftButton);
    }
    const QStringList told = TakeAnsweredNotices();
    QCOMPARE(told.size(), 2);
    QCOMPARE(told[0],
             QStringLiteral(
                 "天气网没有回应：711 发送请求失败!\n面板中只有空的框架，请检查网络后再试。"));
    QVERIFY(told[1].startsWith(QStringLiteral("百度新闻没有回应：711 发送请求失败!")));
    QVERIFY(window.panelText(Panel::Weather).view().starts_with("\xD4\xE7\xB1\xA8"));  // 早报
    QVERIFY(window.panelText(Panel::News).view().starts_with("1.\r\n2.\r\n"));

    answer = true;
    SetNextNoticeAnswer(NoticeAnswer::Ok);
    QTest::mouseClick(Button(window, "按钮6"), Qt::LeftButton);
    QVERIFY(TakeAnsweredNotices().isEmpty());
  }

  // Closing the window while a query runs inside an interrupted one gives both up: neither
  // makes another fetch nor writes its panel, and a click handled after the close starts no
  // fetch either.
  void closingDuringANestedQueryGivesBothUp() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const Briefing before = window.panels();
    int fetches = 0;
    window.setRequestRoutine([&](WebRequestCall&, const RequestControl& control) {
      ++fetches;
      if (fetches == 1) ClickLater(window, "按钮2");
      if (fetches == 2) {
        QTimer::singleShot(0, &window, [&window] { window.close(); });
        QTimer::singleShot(0, &window, [&window] { Button(window, "按钮3")->click(); });
      }
      control.HandlePendingMessages();
      return kNewsPage;
    });
    QTimer::singleShot(0, &window,
                       [&] { QTest::mouseClick(Button(window, "按钮6"), Qt::LeftButton); });
    QCoreApplication::exec();

    QCOMPARE(fetches, 2);
    QVERIFY(window.panels().weather == before.weather);
    QVERIFY(window.panels().news == before.news);
  }
};

QTEST_MAIN(QueryTest)
#include "QueryTest.moc"
