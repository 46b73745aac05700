#include "app/PreviewImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPixmap>

#include <cstdio>

#include "app/Look.h"
#include "app/MainWindow.h"
#include "window/Controls.h"

namespace tovrenic {
namespace {

// Qt's remarks about the environment (no runtime folder, a platform plugin's limits) are not the
// command's diagnostics; only a fatal message is let through.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

std::optional<std::string> PreviewPng(const Briefing& briefing, std::string& problem) {
  MainWindow window;
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.show();
  for (const Panel panel : {Panel::Weather, Panel::News, Panel::DailyMessage}) {
    window.setPanelText(panel, briefing.block(panel));
  }
  // What the window shows of the picture box, the part its group box does not cut.
  const controls::Place shown = controls::ShownPictureBox();
  const QImage image = window.grab(QRect(shown.x, shown.y, shown.width, shown.height)).toImage();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (image.isNull() || !image.save(&buffer, "PNG")) {
    problem = "the picture could not be made into a PNG";
    return std::nullopt;
  }
  return std::string(png.constData(), static_cast<std::size_t>(png.size()));
}

OffscreenPreview::OffscreenPreview() = default;
OffscreenPreview::~OffscreenPreview() = default;

std::optional<std::string> OffscreenPreview::Draw(const Briefing& briefing, std::string& problem) {
  if (!application_ && QApplication::instance() == nullptr) {
    // Drawn, never shown: no display is needed, whatever the environment names.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietMessages);
    application_ = std::make_unique<QApplication>(argc_, argv_);
    ApplyApplicationLook();
  }
  return PreviewPng(briefing, problem);
}

}  // namespace tovrenic
