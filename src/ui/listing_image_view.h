#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

namespace velmarine::render {
class Picture;
}  // namespace velmarine::render

namespace velmarine::ui {

// viewImage: shows the listing bitmap in place, without a copy. The image
// points at the picture's pixels, so it is dropped before they go away.
class ListingImageView : public QWidget {
  Q_OBJECT

 public:
  explicit ListingImageView(QWidget* parent);

  void ShowBlank();
  // The old pixels are gone; the view takes the new size and shows nothing until Show.
  void Drop(int width, int height);
  void Show(const render::Picture& bitmap);
  // The old pixels are gone; the view shows nothing until Show, at its old size.
  void Forget();
  // A band drawn over the picture (a found entry's row); height 0: none.
  void Mark(int top, int height);
  QRect MarkedBand() const { return mark_.isEmpty() ? mark_ : QRect(0, mark_.y(), width(), mark_.height()); }

  // What the view shows (for tests): a view of the bitmap's pixels or the blank picture.
  const QImage& Image() const { return image_; }

  // Where clicks on the picture (x, y in its pixels; a double click) and the
  // keys that move over its rows (Qt::Key_Up, Down, Home, End, Return, Enter) go.
  void SetClickHandler(std::function<void(int x, int y, bool doubleClick)> handler) { click_ = std::move(handler); }
  void SetKeyHandler(std::function<void(int key)> handler) { key_ = std::move(handler); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QImage blank_;
  QImage image_;
  QRect mark_;
  std::function<void(int, int, bool)> click_;
  std::function<void(int)> key_;
};

}  // namespace velmarine::ui
