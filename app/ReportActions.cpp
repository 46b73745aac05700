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

namespace tovrenic {
namespace {

// Why the report file was not written, in the program's language. The system's own Chinese
// messages would need a Chinese locale and its message catalogue, which a plain installation
// often lacks; these few cases are the ones a user meets.
QString FailureReason(const WriteOutcome& outcome) {
  static const std::pair<WriteFailure, const char16_t*> kReasons[] = {
      {WriteFailure::PermissionDenied, u"没有写入权限"},
      {WriteFailure::ReadOnlyFile, u"文件为只读"},
      {WriteFailure::ReadOnlyFileSystem, u"所在磁盘为只读"},
      {WriteFailure::NoSpace, u"磁盘空间不足"},
      {WriteFailure::IsDirectory, u"已有同名文件夹"},
      {WriteFailure::NoSuchFolder, u"所在文件夹不存在"},
  };
  for (const auto& [failure, reason] : kReasons) {
    if (failure == outcome.failure) return QString::fromUtf16(reason);
  }
  return QStringLiteral("写入出错（错误号 %1）").arg(outcome.errorNumber);
}

}  // namespace

void PreviewDailyMessage(MainWindow& window) {
  window.setPanelText(Panel::DailyMessage, DailyMessageBlock(window.dailyMessageInputText()));
}

Text BuildReportText(const MainWindow& window) {
  return JoinReport(window.panels());
}

// The notice says where the file went only when it is not the run directory, where the note
// under the button tells the user to look.
void WriteReportFile(const MainWindow& window) {
  const ReportFolder folder = ChooseReportFolder(RunDirectory::Path());
  const std::string path = ReportFilePath(folder.path);
  const QString shownPath = QFile::decodeName(QByteArray::fromStdString(path));
  const Text report = BuildReportText(window);
  const WriteOutcome outcome = WriteFileReplacing(path, report.str());
  if (!outcome.written) {
    ShowNotice(QStringLiteral("生成失败：") + shownPath + QLatin1Char('\n') +
               FailureReason(outcome));
  } else if (folder.isRunDirectory) {
    ShowNotice(QStringLiteral("生成成功"));
  } else {
    ShowNotice(QStringLiteral("生成成功") + QLatin1Char('\n') + shownPath);
  }
}

void CopyReport(const MainWindow& window) {
  const Text report = BuildReportText(window);
  auto* data = new QMimeData;
  data->setText(ToQString(report));
  AddGbkTextFormats(*data, report);
  QGuiApplication::clipboard()->setMimeData(data);
}

void ShowPlaceholderNotice() {
  ShowNotice(QStringLiteral("待添加"));
}

}  // namespace tovrenic
