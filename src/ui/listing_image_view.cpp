#include "ui/listing_image_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "render/picture.h"

namespace velmarine::ui {

using render::Picture;

namespace {
constexpr int kBlankWidgetSize = 5;  // the view's size with the blank picture
}

ListingImageView::ListingImageView(QWidget* parent) : QWidget(parent), blank_(1, 1, QImage::Format_RGB888) {
  blank_.fill(Qt::black);  // a new picture is black
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setFocusPolicy(Qt::ClickFocus);  // a click on a row lets the arrow keys move over the rows
  ShowBlank();
}

void ListingImageView::ShowBlank() {
  mark_ = QRect();
  image_ = blank_;
  resize(kBlankWidgetSize, kBlankWidgetSize);
  update();
}

void ListingImageView::Drop(int width, int height) {
  image_ = QImage();
  resize(width, height);
}

void ListingImageView::Forget() { image_ = QImage(); }

void ListingImageView::Show(const Picture& bitmap) {
  image_ = QImage(bitmap.Data(), bitmap.Width(), bitmap.Height(), static_cast<qsizetype>(bitmap.Stride()),
                  QImage::Format_RGB888);
  if (size() != image_.size()) resize(image_.size());
  update();
}

void ListingImageView::paintEvent(QPaintEvent* /*event*/) {
  if (image_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
  if (mark_.isEmpty()) return;
  mark_.setWidth(width());  // the whole row, at the width the picture has now
  // An orange frame around the row (seen on the C64's blue and on white), the row's own pixels left as they are.
  painter.setPen(QPen(QColor(255, 112, 0), 2));
  painter.drawRect(mark_.adjusted(1, 1, -1, -1));
}

void ListingImageView::Mark(int top, int height) {
  mark_ = height > 0 ? QRect(0, top, std::max(width(), 1), height) : QRect();
  update();
}

}  // namespace velmarine::ui

namespace velmarine::ui {

void ListingImageView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && click_) {
    const QPoint at = event->position().toPoint();
    click_(at.x(), at.y(), false);
  }
  QWidget::mousePressEvent(event);
}

void ListingImageView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && click_) {
    const QPoint at = event->position().toPoint();
    click_(at.x(), at.y(), true);
  }
  QWidget::mouseDoubleClickEvent(event);
}

void ListingImageView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (key_ && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        key_(event->key());
        return;
      }
      break;
    default: break;
  }
  QWidget::keyPressEvent(event);  // the scroll area scrolls with the other keys
}

}  // namespace velmarine::ui
