#include "app/Queries.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "app/MainWindow.h"
#include "app/QtText.h"

namespace tovrenic {
namespace {

// The user's input that waits while a transfer runs. Esc is not among it: like the window
// manager's close request, it ends the program at once.
bool IsHeldInput(const QEvent& event) {
  switch (event.type()) {
    case QEvent::KeyPress:
      return static_cast<const QKeyEvent&>(event).key() != Qt::Key_Escape;
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
      return true;
    default:
      return false;
  }
}

// While it lives, the user's input to the widgets is held back, and afterwards it is handed back
// in its order, to be handled where a request lets pending messages be handled. Qt's own way,
// a local loop that excludes user input, counts the window manager's close request as input
// too, and holds back Esc with the rest: the window could not be closed until the page came.
class HeldInput : public QObject {
 public:
  explicit HeldInput(const CancelToken& query) : query_(query) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~HeldInput() override {
    QCoreApplication::instance()->removeEventFilter(this);
    // The window is closing: nothing is waited for any more.
    if (query_.CancelRequested()) return;
    for (auto& [receiver, event] : held_) {
      if (receiver) QCoreApplication::postEvent(receiver, event.release());
    }
  }
  HeldInput(const HeldInput&) = delete;
  HeldInput& operator=(const HeldInput&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType() || !IsHeldInput(*event)) return false;
    // Of a run of moves over one widget, the last one is what counts.
    if (event->type() == QEvent::MouseMove && !held_.empty() && held_.back().first == watched &&
        held_.back().second->type() == QEvent::MouseMove) {
      held_.back().second.reset(event->clone());
    } else {
      held_.emplace_back(watched, event->clone());
    }
    return true;
  }

 private:
  const CancelToken& query_;
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

void WaitKeepingTheWindowAlive(const std::function<void()>& transfer, const CancelToken& query) {
  QEventLoop loop;
  std::thread worker([&transfer, &loop] {
    transfer();
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  {
    HeldInput held(query);
    // The loop also ends early when the application quits; the transfer then ends soon after,
    // since closing the window asked it to give up.
    loop.exec();
  }
  worker.join();
}

// While a query runs: the wait cursor showing, and the page being fetched told to assistive
// technology, until the query returns.
class BusyWindow {
 public:
  explicit BusyWindow(MainWindow& window) : window_(window) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~BusyWindow() {
    window_.setAccessibleDescription(QString());
    QGuiApplication::restoreOverrideCursor();
  }
  BusyWindow(const BusyWindow&) = delete;
  BusyWindow& operator=(const BusyWindow&) = delete;

 private:
  MainWindow& window_;
};

}  // namespace

void RunQuery(MainWindow& window, const std::function<void(const Fetching&)>& query) {
  QueryUnderWay underWay(window.runningQueries());
  CancelToken& token = underWay.token();
  Fetching fetching;
  fetching.request = window.requestRoutine();
  fetching.control.cancel = &token;
  fetching.control.pendingMessages = [] { QCoreApplication::processEvents(); };
  fetching.control.transferWaiter = [&token](const std::function<void()>& transfer) {
    WaitKeepingTheWindowAlive(transfer, token);
  };
  fetching.events.started = [&window](int, const Text& url) {
    window.setAccessibleDescription(QStringLiteral("正在获取 ") + ToQString(url));
  };
  const BusyWindow busy(window);
  query(fetching);
}

}  // namespace tovrenic
