/*
 * Turns a file view's lines into a grid of C64 screen codes and paints that grid with pre-cut
 * glyph images. LayOutView wraps each line into rows of the view's width. RenderView draws every
 * row inside a half-cell margin, and RenderViewRows draws only a slice with no top or bottom
 * margin. Both go through one Draw, which first rescales the shared glyph set to the cell size.
 */
#include "render/file_view_picture.h"

#include <algorithm>

#include "render/listing_colours.h"
#include "text/screen_codes.h"

namespace velmarine::render {

using text::FileViewLines;
using text::IsPetsciiControl;
using text::ScreenCodeOf;
using text::ViewChar;
using text::ViewLine;

std::uint16_t ViewCharScreenCode(const ViewChar& c) {
  // A control byte shows as the reverse form of the character 0x40 above it
  // (0x93 as a reverse heart), whose screen code is the byte's low seven bits
  // plus 0x40 for the shifted half.
  if (IsPetsciiControl(c.Petscii))
    return static_cast<std::uint16_t>(c.Petscii < 0x80 ? c.Petscii | 0x80 : c.Petscii + 0x40);
  const std::uint16_t code = ScreenCodeOf(c.Petscii);
  return c.Reverse ? static_cast<std::uint16_t>(code | 0x80) : code;
}

ViewScreen LayOutView(const FileViewLines& view) {
  ViewScreen screen;
  // At least one column, so every row holds at least one cell.
  screen.Columns = std::max(view.Columns, 1);
  const auto columns = static_cast<std::size_t>(screen.Columns);
  for (const ViewLine& line : view.Lines) {
    std::vector<std::uint16_t> row;
    for (const ViewChar& c : line.Chars) {
      if (c.Hidden) continue;
      // A row is closed only when the next visible character needs room, so a line of exactly 40
      // characters makes one row, not one followed by an empty row.
      if (row.size() == columns) {
        screen.Rows.push_back(std::move(row));
        row = {};
      }
      row.push_back(ViewCharScreenCode(c));
    }
    screen.Rows.push_back(std::move(row));  // an empty line is an empty row
  }
  return screen;
}

int ViewPictureWidth(const ViewScreen& screen, int cellSize) {
  return screen.Columns * cellSize + 2 * ViewPictureMargin(cellSize);
}

int ViewPictureHeight(const ViewScreen& screen, int cellSize) {
  return static_cast<int>(screen.Rows.size()) * cellSize + 2 * ViewPictureMargin(cellSize);
}

namespace {

Picture Draw(const ViewScreen& screen, const ViewSettings& view, GlyphImages& glyphs, int first, int count, int top,
             int height) {
  const int g = view.CellSize();
  const Rgb background = view.Colours == ColourScheme::BlackWhite ? kBlackWhiteBackground : kC64Background;
  // The width includes both side margins, while the height comes from the caller, so a strip can
  // leave out the top and bottom margins.
  Picture picture(ViewPictureWidth(screen, g), height, background);
  // The whole shared set is rescaled on each call; images already at size g are left alone.
  glyphs.RescaleTo(g);
  const int offset = GlyphOffset(view.Charset, view.Colours);
  const int rows = static_cast<int>(screen.Rows.size());
  const int last = std::min(rows, first + count);
  for (int r = std::max(first, 0); r < last; ++r) {
    const std::vector<std::uint16_t>& row = screen.Rows[static_cast<std::size_t>(r)];
    const int y = top + (r - first) * g;
    for (std::size_t c = 0; c < row.size(); ++c) {
      const int index = row[c] + offset;
      // A screen code plus offset outside the 1025 images is skipped rather than drawn.
      if (!GlyphImages::Exists(index)) continue;
      picture.Draw(glyphs[index], ViewPictureMargin(g) + static_cast<int>(c) * g, y);
    }
  }
  return picture;
}

}  // namespace

Picture RenderView(const ViewScreen& screen, const ViewSettings& view, GlyphImages& glyphs) {
  const int g = view.CellSize();
  return Draw(screen, view, glyphs, 0, static_cast<int>(screen.Rows.size()), ViewPictureMargin(g),
              ViewPictureHeight(screen, g));
}

Picture RenderViewRows(const ViewScreen& screen, const ViewSettings& view, GlyphImages& glyphs, int first, int count) {
  const int rows = static_cast<int>(screen.Rows.size());
  // Counts only the rows present: first 10 and count 8 on a 14-row screen give min(14, 18) - 10 =
  // 4 rows, a strip four cells tall.
  const int shown = std::clamp(std::min(rows, first + count) - std::max(first, 0), 0, rows);
  return Draw(screen, view, glyphs, first, count, 0, shown * view.CellSize());
}

}  // namespace velmarine::render
