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
#include "scrapers/Briefing.h"
#include "window/Notices.h"
#include "window/ReportSteps.h"

namespace tovrenic {
namespace {

// A path as the user reads it: its bytes decoded as the system names files.
std::u16string ShownPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path)).toStdU16String();
}

}  // namespace

Text BuildReportText(const MainWindow& window) {
  return JoinReport(window.panels());
}

void WriteReportFile(const MainWindow& window) {
  ShowNotice(QString::fromStdU16String(WriteReport(window.panels(), ShownPath)));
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

}  // namespace tovrenic
