#include "ui/listing_image_view.h"

#include <QPainter>
#include <algorithm>

#include "render/picture.h"

namespace velmarine {

namespace {
constexpr int kBlankWidgetSize = 5;  // the view's size with the blank picture
}

ListingImageView::ListingImageView(QWidget* parent) : QWidget(parent), blank_(1, 1, QImage::Format_RGB888) {
  blank_.fill(Qt::black);  // a new picture is black
  setAttribute(Qt::WA_OpaquePaintEvent, false);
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

}  // namespace velmarine
