#pragma once

namespace velmarine::window {

// A rectangle of the screen, in pixels.
struct ScreenRect {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  int Right() const { return X + Width; }
  int Bottom() const { return Y + Height; }
  bool Intersects(const ScreenRect& other) const {
    return X < other.Right() && other.X < Right() && Y < other.Bottom() && other.Y < Bottom();
  }
  bool Inside(const ScreenRect& area) const {
    return X >= area.X && Y >= area.Y && Right() <= area.Right() && Bottom() <= area.Bottom();
  }
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// Where the Find dialog opens (its frame), so that it covers neither the
// listing nor the queue of the main window when the screen allows it: beside
// the window (right, then left), else below or above it, else at a corner of
// the screen clear of both; with no such place, at the screen's right edge.
ScreenRect PlaceFindDialog(const ScreenRect& screen, const ScreenRect& window, const ScreenRect& listing,
                           const ScreenRect& queue, int width, int height);

}  // namespace velmarine::window
