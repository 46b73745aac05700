#include "app/PreviewImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPixmap>

#include <cstdio>

#include "app/Look.h"
#include "app/MainWindow.h"
#include "app/PictureBox.h"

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
  // PictureBox declares no meta-object of its own, so findChild would take any widget for it.
  const PictureBox* box = nullptr;
  for (const QWidget* child : window.findChildren<QWidget*>()) {
    if (box == nullptr) box = dynamic_cast<const PictureBox*>(child);
  }
  if (box == nullptr) {
    problem = "the window has no picture box";
    return std::nullopt;
  }
  // What the window shows of the box: the part inside its group box, which cuts it at the bottom.
  const QWidget* frame = box->parentWidget();
  const QRect shown = QRect(box->mapTo(&window, QPoint(0, 0)), box->size())
                          .intersected(QRect(frame->mapTo(&window, QPoint(0, 0)), frame->size()));
  const QImage image = window.grab(shown).toImage();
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
