/*
 * Turns a directory listing and view settings into an RGB picture. ListingGeometryOf fixes the
 * cell size, the width and the height first. RenderListing then makes a fresh bitmap of that size
 * in the scheme's background and reports the new size. It rescales the glyph images to the cell
 * size and copies one glyph per code, header first, then each shown entry's three columns, then
 * the footer. Last, it passes the finished bitmap to the observer.
 */
#include "render/listing_renderer.h"

#include <algorithm>

#include "render/listing_colours.h"

namespace velmarine::render {

using disk::DirectoryListing;
using disk::TypeColumnLead;
using text::ListingLine;

namespace {

constexpr std::size_t kBlocksCodes = 5;  // a count of up to five digits ends before the name
constexpr std::size_t kNameCodes = 18;
constexpr std::size_t kTypeCodes = 5;  // "*", three letters, "<"

// Draws codes 0..count-1 of a line from (x, y) on, one cell apart. Codes the
// line does not hold, and glyph indexes without an image, leave their cell as
// it is.
void DrawCodes(const ListingLine& line, std::size_t count, int x, int y, int glyphOffset,
               const ListingGeometry& geometry, const GlyphImages& glyphs, Picture& bitmap) {
  // Codes past the line's end are skipped, so a short column leaves its remaining cells as
  // background.
  const std::size_t n = std::min(count, line.size());
  for (std::size_t i = 0; i < n; ++i) {
    // The offset picks the glyph set for the charset and colour scheme, so one code maps to a
    // different image per view.
    const int index = line[i] + glyphOffset;
    if (!GlyphImages::Exists(index)) continue;
    bitmap.Draw(glyphs[index], x + static_cast<int>(i) * geometry.CellSize, y);
  }
}

}  // namespace

ListingGeometry ListingGeometryOf(const DirectoryListing& listing, const ViewSettings& view) {
  // With the PDF scale lock on, a view set to 2X still gets 1X geometry.
  const bool doubleSize = !view.PdfScaleLock && view.Scale == ViewScale::X2;
  ListingGeometry g{};
  g.CellSize = doubleSize ? 16 : 8;
  g.ColumnDivisor = doubleSize ? 1 : 2;
  g.Columns = 28;
  g.Width = doubleSize ? 456 : 228;
  // For example, with LastShownSlot 10 this gives 8 * 10 + 30 = 110 pixels at 1X and 16 * 10 + 60
  // = 220 at 2X.
  g.Height = g.CellSize * listing.LastShownSlot() + (doubleSize ? 60 : 30);
  if (listing.NoEntryRows) g.Height -= g.CellSize;
  return g;
}

bool RenderListing(const std::string& currentDiskPath, const DirectoryListing& listing, const ViewSettings& view,
                   GlyphImages& glyphs, Picture& bitmap, ViewObserver& observer) {
  // Returns before the bitmap, the glyphs or the observer are touched.
  if (currentDiskPath.empty()) return false;

  const ListingGeometry geometry = ListingGeometryOf(listing, view);
  const Rgb background = view.Colours == ColourScheme::BlackWhite ? kBlackWhiteBackground : kC64Background;
  bitmap = Picture(geometry.Width, geometry.Height, background);
  observer.ViewResized(bitmap.Width(), bitmap.Height());
  // Must come before any drawing: DrawCodes spaces cells by CellSize and copies the images whole.
  glyphs.RescaleTo(geometry.CellSize);

  const int offset = GlyphOffset(view.Charset, view.Colours);
  DrawCodes(listing.HeaderLine, listing.HeaderLine.size(), geometry.CellX(0), geometry.CellY(0), offset, geometry,
            glyphs, bitmap);

  for (const auto [slot, entry] : listing.Shown()) {
    const int y = geometry.CellY(slot + 1);
    DrawCodes(entry.BlocksColumn, kBlocksCodes, geometry.CellX(0), y, offset, geometry, glyphs, bitmap);
    DrawCodes(entry.NameColumn, kNameCodes, geometry.CellX(0) + geometry.NameOffset(), y, offset, geometry, glyphs,
              bitmap);
    // TypeColumnLead's count of cells moves the type column left, so a leading mark sits in front
    // of the column's usual start.
    const int lead = static_cast<int>(TypeColumnLead(entry.TypeColumn)) * geometry.CellSize;
    DrawCodes(entry.TypeColumn, kTypeCodes, geometry.CellX(0) + geometry.TypeOffset() - lead, y, offset, geometry,
              glyphs, bitmap);
  }

  // Slot s is drawn in row s + 1, so LastShownSlot + 2 is the row right after the last shown
  // slot's row; without entry rows the footer sits directly under the header.
  const int footerRow = listing.NoEntryRows ? 1 : listing.LastShownSlot() + 2;
  DrawCodes(listing.FooterLine, listing.FooterCodesShown, geometry.CellX(0), geometry.CellY(footerRow), offset,
            geometry, glyphs, bitmap);

  observer.BitmapReady(bitmap);
  return true;
}

}  // namespace velmarine::render
