#include "app/Notice.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QSpacerItem>

#include <memory>
#include <optional>

#include "window/Notices.h"

namespace tovrenic {
namespace {

std::optional<NoticeAnswer> nextAnswer;
QStringList answeredNotices;

}  // namespace

QMessageBox* MakeNotice(const QString& text) {
  auto* box = new QMessageBox(QMessageBox::NoIcon, QString::fromUtf16(kNoticeCaption), text,
                              QMessageBox::Ok, nullptr);
  box->setWindowModality(Qt::ApplicationModal);
  box->setTextFormat(Qt::PlainText);
  // The desktop the program was made for names the button 确定 and draws no picture on it.
  QAbstractButton* ok = box->button(QMessageBox::Ok);
  ok->setText(QString::fromUtf16(kNoticeButton));
  ok->setIcon(QIcon());
  // A message box fixes its own size from its layout, so the least width goes in as a spacer.
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
    const QMargins margins = grid->contentsMargins();
    grid->addItem(new QSpacerItem(kNoticeMinWidth - margins.left() - margins.right(), 0,
                                  QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  return box;
}

NoticeAnswer ShowNotice(const QString& text) {
  std::unique_ptr<QMessageBox> box(MakeNotice(text));
  if (nextAnswer) {
    const NoticeAnswer answer = *nextAnswer;
    nextAnswer.reset();
    answeredNotices << box->text();
    return answer;
  }
  box->exec();
  return NoticeAnswer::Ok;
}

void SetNextNoticeAnswer(NoticeAnswer answer) {
  nextAnswer = answer;
}

QStringList TakeAnsweredNotices() {
  nextAnswer.reset();
  QStringList texts;
  texts.swap(answeredNotices);
  return texts;
}

}  // namespace tovrenic
