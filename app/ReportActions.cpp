#include "app/ReportActions.h"

#include <utility>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include "app/ClipboardFormats.h"
#include "app/MainWindow.h"
#include "app/Notice.h"
#include "app/QtText.h"
#include "report/ReportFile.h"
#include "report/ReportFolder.h"
#include "report/RunDirectory.h"
#include "scrapers/Briefing.h"
#include "window/Notices.h"

namespace tovrenic {
void PreviewDailyMessage(MainWindow& window) {
  window.setPanelText(Panel::DailyMessage, DailyMessageBlock(window.dailyMessageInputText()));
}

Text BuildReportText(const MainWindow& window) {
  return JoinReport(window.panels());
}

void WriteReportFile(const MainWindow& window) {
  const ReportFolder folder = ChooseReportFolder(RunDirectory::Path());
  const std::string path = ReportFilePath(folder.path);
  const QString shownPath = QFile::decodeName(QByteArray::fromStdString(path));
  const Text report = BuildReportText(window);
  const WriteOutcome outcome = WriteFileReplacing(path, report.str());
  ShowNotice(QString::fromStdU16String(ReportNotice(folder, shownPath.toStdU16String(), outcome)));
}

void CopyReport(const MainWindow& window) {
  const Text report = BuildReportText(window);
  auto* data = new QMimeData;
  data->setText(ToQString(report));
  AddGbkTextFormats(*data, report);
  QGuiApplication::clipboard()->setMimeData(data);
}

void ShowTextNotice(const std::u16string& text) {
  ShowNotice(QString::fromStdU16String(text));
}

void ShowPlaceholderNotice() {
  ShowNotice(QString::fromUtf16(kPlaceholderNotice));
}

}  // namespace tovrenic
