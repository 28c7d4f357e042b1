#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/glyph_images.h"
#include "render/picture.h"

namespace velmarine::render {

// At most this many colours in a palette: one byte a pixel.
inline constexpr std::size_t kPaletteColours = 256;
using ColourSet = std::bitset<kPaletteColours>;

// A picture of one byte a pixel, each an index into its palette: what a
// listing of a few colours is drawn as when it goes to a PNG file, so no
// pixel has to be looked up by its colour afterwards. Rows are stored top row
// first, tightly packed. Drawing clips to the picture.
class PalettePicture {
 public:
  // Makes the picture width x height over the palette (at most 256 colours),
  // every pixel the colour at index fill, and nothing counted as used but
  // that colour. The room of earlier pictures is reused.
  void Reset(int width, int height, const std::vector<Rgb>& palette, std::uint8_t fill);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  const std::vector<Rgb>& Palette() const { return palette_; }
  const std::uint8_t* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * Stride(); }
  std::size_t Stride() const { return static_cast<std::size_t>(width_); }

  // The palette indexes drawn so far (the fill and each drawn cell's colours).
  const ColourSet& Used() const { return used_; }

  // Copies a side x side cell of indexes (rows side bytes apart) with its top
  // left corner at (x, y), clipped, and counts its colours as used.
  void DrawCell(const std::uint8_t* cell, int side, const ColourSet& colours, int x, int y);

  // The same pixels as a 24-bit picture.
  Picture ToRgb() const;

 private:
  std::uint8_t* RowToDraw(int y) { return pixels_.data() + static_cast<std::size_t>(y) * Stride(); }

  int width_ = 0;
  int height_ = 0;
  std::vector<Rgb> palette_;
  std::vector<std::uint8_t> pixels_;
  ColourSet used_;
};

// The glyph images at one cell size as palette indexes: one palette for all
// of them, the background first, then each further colour in the order the
// images show it from a first image on (a view's own glyphs: so a listing
// drawn only with them uses the palette's first colours), wrapping round.
class GlyphIndexes {
 public:
  // Cuts every image (all at one size) into indexes; false, with nothing
  // kept, when the images and the background hold more than 256 colours.
  bool Cut(const GlyphImages& images, Rgb background, int firstImage);

  // Whether Cut succeeded for this cell size, background and first image.
  bool Holds(int cellSize, Rgb background, int firstImage) const {
    return !palette_.empty() && cellSize_ == cellSize && palette_.front() == background && firstImage_ == firstImage;
  }
  int CellSize() const { return cellSize_; }
  const std::vector<Rgb>& Palette() const { return palette_; }
  // Image index's cell, CellSize() rows of CellSize() indexes.
  const std::uint8_t* Cell(int index) const {
    return cells_.data() + static_cast<std::size_t>(index) * static_cast<std::size_t>(cellSize_ * cellSize_);
  }
  // The palette indexes image index shows.
  const ColourSet& Colours(int index) const { return colours_[static_cast<std::size_t>(index)]; }

 private:
  int cellSize_ = 0;
  int firstImage_ = 0;
  std::vector<Rgb> palette_;
  std::vector<std::uint8_t> cells_;
  std::vector<ColourSet> colours_;
};

}  // namespace velmarine::render
