#pragma once

#include <cstdint>
#include <vector>

#include "render/glyph_images.h"
#include "render/picture.h"
#include "render/view_settings.h"
#include "text/file_view.h"

namespace velmarine::render {

// A view's lines laid out on the C64's screen: each line in rows of the
// view's columns (a longer line goes on in the next row, as the screen wraps
// it), each cell the screen code of its glyph (128-255 reverse video).
// Characters that act rather than show take no cell.
struct ViewScreen {
  int Columns = 40;
  std::vector<std::vector<std::uint16_t>> Rows;
};

ViewScreen LayOutView(const text::FileViewLines& view);

// The screen code a view character shows as: its glyph, reversed in reverse
// video; a control byte as the reverse glyph LIST shows it with in quote mode.
std::uint16_t ViewCharScreenCode(const text::ViewChar& c);

// The picture's size: the rows' cells at the view's scale (8 or 16 pixels)
// with a margin of half a cell all round.
int ViewPictureWidth(const ViewScreen& screen, int cellSize);
int ViewPictureHeight(const ViewScreen& screen, int cellSize);
inline int ViewPictureMargin(int cellSize) { return cellSize / 2; }

// The whole view in the C64 font, in the view's character set, colours and
// scale (the PDF scale lock plays no part).
Picture RenderView(const ViewScreen& screen, const ViewSettings& view, GlyphImages& glyphs);
// Rows first..first+count-1 only (clipped to the rows there are), as a strip
// of the picture's width and count rows' height: a window draws the rows it
// shows of a long file without the whole picture.
Picture RenderViewRows(const ViewScreen& screen, const ViewSettings& view, GlyphImages& glyphs, int first, int count);

}  // namespace velmarine::render
