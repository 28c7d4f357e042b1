#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmarine::render {

// A 24-bit colour.
struct Rgb {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A 24-bit RGB picture. Rows are stored top row first, tightly packed as
// R, G, B bytes (stride = 3 * width, no padding), so a toolkit image can show
// the pixels in place (e.g. an RGB888 image over Data() with Stride()).
// Every drawing operation clips to the picture: nothing is read or written
// outside either picture involved.
class Picture {
 public:
  Picture() = default;
  // A width x height picture filled with one colour; a size of 0 or less in
  // either direction gives an empty picture.
  Picture(int width, int height, Rgb colour = {});

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  std::size_t Stride() const { return static_cast<std::size_t>(width_) * 3; }
  std::uint8_t* Data() { return pixels_.data(); }
  const std::uint8_t* Data() const { return pixels_.data(); }
  std::uint8_t* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * Stride(); }
  const std::uint8_t* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * Stride(); }

  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // The pixel at (x, y); black outside the picture.
  Rgb Pixel(int x, int y) const;
  // Sets one pixel; outside the picture nothing happens.
  void SetPixel(int x, int y, Rgb colour);

  void Fill(Rgb colour);
  // Fills the rectangle with its top left corner at (x, y), clipped.
  void FillRect(int x, int y, int width, int height, Rgb colour);
  // A one-pixel outline of the rectangle at (x, y), clipped.
  void DrawBox(int x, int y, int width, int height, Rgb colour);

  // A new width x height picture of the region at (x, y); the parts of the
  // region outside this picture take the colour outside.
  Picture Copy(int x, int y, int width, int height, Rgb outside = {}) const;
  // Copies the whole source opaquely with its top left corner at (x, y).
  void Draw(const Picture& source, int x, int y);
  // Copies the region (sx, sy, width, height) of the source to (x, y).
  void DrawRegion(const Picture& source, int sx, int sy, int width, int height, int x, int y);

  // Resized copies: nearest neighbour (pixel replication, no new colours)
  // and bilinear. A target size of 0 or less gives an empty picture.
  Picture ResizedNearest(int width, int height) const;
  Picture ResizedSmooth(int width, int height) const;

  friend bool operator==(const Picture& a, const Picture& b) {
    return a.width_ == b.width_ && a.height_ == b.height_ && a.pixels_ == b.pixels_;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace velmarine::render
