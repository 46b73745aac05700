#include "app/PictureBox.h"

#include <QPainter>

#include "app/Jpeg.h"
#include "window/Controls.h"

namespace tovrenic {

QRect CenteredShrinkRect(QSize picture, QSize box) {
  const controls::Place place =
      controls::CenteredShrinkPlace(picture.width(), picture.height(), box.width(), box.height());
  return {place.x, place.y, place.width, place.height};
}

PendingPicture::PendingPicture(const QByteArray& jpeg, QSize box)
    : rect_(CenteredShrinkRect(JpegSize(jpeg), box)) {
  if (rect_.isEmpty()) return;
  decoding_ = std::async(std::launch::async,
                         [jpeg, size = rect_.size()] { return DecodeJpeg(jpeg, size); });
}

const QImage& PendingPicture::image() {
  if (decoding_.valid()) image_ = decoding_.get();
  return image_;
}

PictureBox::PictureBox(PendingPicture picture, QRect place, QWidget* parent)
    : QWidget(parent), picture_(std::move(picture)) {
  setAutoFillBackground(true);
  setGeometry(place);
}

void PictureBox::paintEvent(QPaintEvent*) {
  const QImage& image = picture_.image();
  if (image.isNull()) return;
  QPainter painter(this);
  painter.drawImage(picture_.rect().topLeft(), image);
}

}  // namespace tovrenic
