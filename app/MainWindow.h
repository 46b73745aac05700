#pragma once

#include <QImage>
#include <QWidget>

#include <future>
#include <optional>
#include <utility>
#include <vector>

#include "scrapers/Briefing.h"
#include "text/Text.h"
#include "web/RequestControl.h"
#include "window/RunningQueries.h"

class QLineEdit;
class QPlainTextEdit;

namespace tovrenic {

class PanelEdit;
class PendingPicture;

// The program's one window: inputs and buttons on the left, the chat-screen preview with the
// three panels on the right. Its edit boxes hold all of the program's state.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // The client area never gets smaller than the controls need.
  static constexpr int kMinClientWidth = 864;
  static constexpr int kMinClientHeight = 570;

  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  Text townText() const;
  Text dailyMessageInputText() const;
  Text panelText(Panel panel) const;
  void setPanelText(Panel panel, const Text& text);
  // The three panels' texts at this moment.
  Briefing panels() const;

  // How the queries fetch each page: the request routine, WebRequest unless a test or a
  // benchmark sends the sites' URLs elsewhere.
  const RequestRoutine& requestRoutine() const { return requestRoutine_; }
  void setRequestRoutine(RequestRoutine routine) { requestRoutine_ = std::move(routine); }

  // The briefing queries under way, which closing the window cancels.
  RunningQueries& runningQueries() { return runningQueries_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildControls(std::optional<PendingPicture> chatPicture);
  void applyOuterSize();
  PanelEdit* panel(Panel which) const;
  template <typename T>
  T* control(const char* name) const;

  QLineEdit* town_ = nullptr;
  QPlainTextEdit* dailyMessageInput_ = nullptr;
  PanelEdit* weather_ = nullptr;
  PanelEdit* news_ = nullptr;
  PanelEdit* dailyMessage_ = nullptr;
  std::future<std::vector<QImage>> icon_;
  RequestRoutine requestRoutine_ = DefaultRequest;
  RunningQueries runningQueries_;
};

}  // namespace tovrenic
