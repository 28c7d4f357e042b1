/*
 * Decodes the four embedded TGA character sheets and cuts them into one flat table of 8 x 8 glyph
 * pictures. LoadGlyphSheets checks each sheet's size, and CutGlyphSheets puts each sheet's cells
 * in their own range of the table. LoadGlyphImages joins the two and treats any sheet failure as a
 * build fault. RescaleTo later brings the whole table to one cell size.
 */
#include "render/glyph_images.h"

#include <stdexcept>

#include "render/listing_colours.h"
#include "render/tga_reader.h"
#include "resources/glyph_sheet_files.h"

namespace velmarine::render {

using io::Result;
using io::Status;

namespace {

constexpr int kGlyphSide = 8;
constexpr int kSheetWidth = 256;
constexpr int kSheetHeight = 64;

// Fills images first..last with the cells of one sheet, left to right, top to
// bottom. Cells outside the sheet take the background colour.
void CutSheet(const Picture& sheet, Rgb background, int first, int last, GlyphImages& images) {
  int x = 0;
  int y = 0;
  // With 32 cells to a sheet row, index first + 33 is cut at x 8, y 8.
  for (int index = first; index <= last; ++index) {
    images[index] = sheet.Copy(x, y, kGlyphSide, kGlyphSide, background);
    x += kGlyphSide;
    if (x == kSheetWidth) {
      x = 0;
      y += kGlyphSide;
    }
  }
}

}  // namespace

Result<GlyphSheets> LoadGlyphSheets() {
  GlyphSheets result;
  const struct {
    int Number;
    Picture* Target;
  } sheets[] = {
      {1001, &result.UpperC64},
      {2001, &result.LowerC64},
      {1000, &result.UpperBlackWhite},
      {2000, &result.LowerBlackWhite},
  };
  for (const auto& sheet : sheets) {
    const std::span<const unsigned char> file = resources::GlyphSheetFile(sheet.Number);
    const std::string name = "glyph sheet " + std::to_string(sheet.Number);
    // An empty span means no file is embedded under that number, and the check returns before
    // ReadTga sees it.
    if (file.empty()) return Status::Failure(name + ": not embedded");
    Result<Picture> read = ReadTga(file);
    if (!read) return Status::Failure(name + ": " + read.Error);
    // Any size other than 256 x 64 would make CutSheet cut a different grid, so such a sheet is
    // refused here.
    if (read->Width() != kSheetWidth || read->Height() != kSheetHeight)
      return Status::Failure(name + ": " + std::to_string(read->Width()) + " x " + std::to_string(read->Height()) +
                             " pixels, expected 256 x 64");
    *sheet.Target = std::move(*read);
  }
  return result;
}

void GlyphImages::RescaleTo(int cellSize) {
  // Each image is resized from its current size, not from its 8 x 8 cut.
  for (Picture& image : images_)
    if (image.Width() != cellSize || image.Height() != cellSize) image = image.ResizedNearest(cellSize, cellSize);
}

GlyphImages CutGlyphSheets(const GlyphSheets& sheets) {
  GlyphImages images;
  CutSheet(sheets.UpperC64, kC64Background, 0, 255, images);
  CutSheet(sheets.LowerC64, kC64Background, 256, 512, images);
  CutSheet(sheets.UpperBlackWhite, kBlackWhiteBackground, 513, 768, images);
  CutSheet(sheets.LowerBlackWhite, kBlackWhiteBackground, 769, 1024, images);
  return images;
}

GlyphImages LoadGlyphImages() {
  const Result<GlyphSheets> sheets = LoadGlyphSheets();
  if (!sheets) throw std::logic_error("embedded " + sheets.Error);
  return CutGlyphSheets(*sheets);
}

}  // namespace velmarine::render
