#pragma once

namespace velmarine::render {

class Picture;

// What the renderer tells the window's listing view. Without a window the
// default implementations do nothing and the bitmap is built the same way.
class ViewObserver {
 public:
  virtual ~ViewObserver() = default;
  // The image view and its scroll area take the size of the new bitmap. The
  // previous bitmap is already gone: drop any view of its pixels.
  virtual void ViewResized(int /*width*/, int /*height*/) {}
  // Show the new bitmap. It stays valid and unchanged until the next rendering.
  virtual void BitmapReady(const Picture& /*bitmap*/) {}
  // Whether anything shows the pictures: a window does. Without one, work
  // that needs no picture for itself (the text exports) draws none.
  virtual bool ShowsPictures() const { return true; }
};

// A shared observer that ignores everything and shows nothing.
ViewObserver& NullViewObserver();

}  // namespace velmarine::render
