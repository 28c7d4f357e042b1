#pragma once

#include <string>
#include <vector>

#include "io/status.h"
#include "render/picture.h"
#include "render/view_settings.h"

namespace velmarine::render {

// The four character-set pictures: 256 x 64 pixels, 256 glyphs of 8 x 8 in
// screen-code order, 32 to a row, normal glyphs 0-127, reverse 128-255.
struct GlyphSheets {
  Picture UpperC64;         // sheet 1001
  Picture LowerC64;         // sheet 2001
  Picture UpperBlackWhite;  // sheet 1000
  Picture LowerBlackWhite;  // sheet 2000
};

// Decodes the four sheets embedded in the program and checks their size.
io::Result<GlyphSheets> LoadGlyphSheets();

// The 1025 glyph images, numbered by screen code + GlyphOffset(set, colours).
// All images share one size, the cell size of the last rendering.
class GlyphImages {
 public:
  static constexpr int kCount = 1025;

  GlyphImages() : images_(kCount) {}

  Picture& operator[](int index) { return images_[static_cast<std::size_t>(index)]; }
  const Picture& operator[](int index) const { return images_[static_cast<std::size_t>(index)]; }
  static bool Exists(int index) { return index >= 0 && index < kCount; }

  // Rescales every image to cellSize x cellSize by pixel replication. Images
  // that already have that size stay as they are, so going from 8 to 16 and
  // back loses nothing.
  void RescaleTo(int cellSize);

 private:
  std::vector<Picture> images_;
};

// Where the glyphs of a character set in a colour scheme begin among the
// images: the lower-case set 256 after the upper-case set, the black and
// white sheets 513 after the C64-coloured ones.
constexpr int GlyphOffset(text::CharacterSet set, ColourScheme colours) {
  return (set == text::CharacterSet::LowerCase ? 256 : 0) + (colours == ColourScheme::BlackWhite ? 513 : 0);
}

// Cuts the sheets into the glyph images, walking each sheet cell by cell:
// 0-255 from sheet 1001, 256-512 from 2001 (257 cells: image 512 lies below
// the sheet and is plain background), 513-768 from 1000, 769-1024 from 2000.
GlyphImages CutGlyphSheets(const GlyphSheets& sheets);

// LoadGlyphSheets and CutGlyphSheets together. The sheets are part of the
// program, so a sheet that does not decode is a build fault: throws
// std::logic_error.
GlyphImages LoadGlyphImages();

}  // namespace velmarine::render
