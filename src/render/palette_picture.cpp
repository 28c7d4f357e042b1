/*
 * Holds pictures as one byte per pixel, each byte an index into a palette of at most 256 colours.
 * GlyphIndexes::Cut converts the glyph images into a shared palette, a block of indexes per image
 * and each image's set of used indexes. PalettePicture::Reset sizes and fills a picture over such
 * a palette, and DrawCell copies those blocks in. DrawCell also merges each cell's colour set into
 * Used(), which the PNG encoder reads to keep only the used colours. ToRgb expands the indexes
 * back to a 24-bit picture.
 */
#include "render/palette_picture.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace velmarine::render {

void PalettePicture::Reset(int width, int height, const std::vector<Rgb>& palette, std::uint8_t fill) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // A zero size in either direction zeroes both, so Empty() holds and no pixels are stored.
  if (width_ == 0 || height_ == 0) width_ = height_ = 0;
  palette_ = palette;
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill);
  used_.reset();
  // The fill counts as used only when at least one pixel holds it.
  if (!Empty()) used_.set(fill);
}

namespace {

// Copies rows of Side indexes Side bytes apart into rows stride bytes apart;
// the fixed size lets each row be one move.
template <int Side>
void CopyCell(const std::uint8_t* cell, std::uint8_t* to, std::size_t stride) {
  for (int row = 0; row < Side; ++row, to += stride) std::memcpy(to, cell + row * Side, Side);
}

}  // namespace

void PalettePicture::DrawCell(const std::uint8_t* cell, int side, const ColourSet& colours, int x, int y) {
  const int left = std::max(x, 0);
  const int right = std::min(x + side, width_);
  const int top = std::max(y, 0);
  const int bottom = std::min(y + side, height_);
  // A cell that is wholly outside copies nothing and adds no colours to Used().
  if (left >= right || top >= bottom) return;
  // Adds the whole cell's colours, even when clipping hides some of its pixels.
  used_ |= colours;
  const bool whole = right - left == side && bottom - top == side;
  if (whole && side == 8) {
    CopyCell<8>(cell, RowToDraw(y) + x, Stride());
  } else if (whole && side == 16) {
    CopyCell<16>(cell, RowToDraw(y) + x, Stride());
  } else {
    const auto bytes = static_cast<std::size_t>(right - left);
    for (int row = top; row < bottom; ++row)
      std::memcpy(RowToDraw(row) + left, cell + static_cast<std::size_t>((row - y) * side + (left - x)), bytes);
  }
}

Picture PalettePicture::ToRgb() const {
  Picture picture(width_, height_);
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* from = Row(y);
    std::uint8_t* to = picture.Row(y);
    for (int x = 0; x < width_; ++x, to += 3) {
      // Every stored index must be below the palette's size.
      const Rgb colour = palette_[from[x]];
      to[0] = colour.R;
      to[1] = colour.G;
      to[2] = colour.B;
    }
  }
  return picture;
}

bool GlyphIndexes::Cut(const GlyphImages& images, Rgb background, int firstImage) {
  cellSize_ = 0;
  palette_.clear();
  cells_.clear();
  colours_.clear();
  const int side = images[0].Width();
  for (int index = 0; index < GlyphImages::kCount; ++index)
    if (side == 0 || images[index].Width() != side || images[index].Height() != side) return false;

  std::vector<Rgb> palette{background};
  std::vector<std::uint8_t> cells(static_cast<std::size_t>(GlyphImages::kCount) *
                                  static_cast<std::size_t>(side * side));
  std::vector<ColourSet> colours(static_cast<std::size_t>(GlyphImages::kCount));
  for (int step = 0; step < GlyphImages::kCount; ++step) {
    const int index = (firstImage + step) % GlyphImages::kCount;
    const Picture& image = images[index];
    // Each cell is stored at its image's own index, whatever the order of cutting.
    std::uint8_t* to = cells.data() + static_cast<std::size_t>(index) * static_cast<std::size_t>(side * side);
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const Rgb colour = image.Pixel(x, y);
        auto found = std::find(palette.begin(), palette.end(), colour);
        if (found == palette.end()) {
          // Fails on the 257th distinct colour, counting the background.
          if (palette.size() == kPaletteColours) return false;
          found = palette.insert(palette.end(), colour);
        }
        const auto at = static_cast<std::size_t>(found - palette.begin());
        *to++ = static_cast<std::uint8_t>(at);
        colours[static_cast<std::size_t>(index)].set(at);
      }
    }
  }
  // The members are set only after success; the clears above leave an empty palette on failure, so
  // Holds() stays false.
  cellSize_ = side;
  firstImage_ = firstImage;
  palette_ = std::move(palette);
  cells_ = std::move(cells);
  colours_ = std::move(colours);
  return true;
}

}  // namespace velmarine::render
