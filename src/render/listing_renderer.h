#pragma once

#include <string>

#include "disk/directory_listing.h"
#include "render/glyph_images.h"
#include "render/palette_picture.h"
#include "render/picture.h"
#include "render/view_observer.h"
#include "render/view_settings.h"

namespace velmarine::render {

// Sizes and offsets of one rendering.
struct ListingGeometry {
  int CellSize;       // g: 8 at 1X, 16 at 2X
  int ColumnDivisor;  // d: 2 at 1X, 1 at 2X
  int Width;          // 228 or 456
  int Height;         // g * LastEntry + 30 (1X) or + 60 (2X), one row less without entry rows
  int Columns;        // 28 cells

  // Top left corner of cell (column, row); the grid starts 2 pixels from the
  // left and 4 from the top at both scales.
  int CellX(int column) const { return 2 + column * CellSize; }
  int CellY(int row) const { return 4 + row * CellSize; }
  int NameOffset() const { return 80 / ColumnDivisor; }   // 5 cells
  int TypeOffset() const { return 384 / ColumnDivisor; }  // 24 cells
};

// The geometry the view settings and the listing give; the PDF scale lock
// forces 1X.
ListingGeometry ListingGeometryOf(const disk::DirectoryListing& listing, const ViewSettings& view);

// Draws the listing into a new bitmap as the C64 lists it: header in row 0,
// the shown entries (DirectoryListing::Shown) each in its slot's row below, then the
// footer's FooterCodesShown. Rescales the glyph images to the cell size first.
// Does nothing at all and returns false while currentDiskPath is empty.
bool RenderListing(const std::string& currentDiskPath, const disk::DirectoryListing& listing, const ViewSettings& view,
                   GlyphImages& glyphs, Picture& bitmap, ViewObserver& observer = NullViewObserver());

// The same pixels as RenderListing, drawn as palette indexes: each cell is
// copied from the glyph's indexes, cut from the glyph images (rescaled to the
// cell size) when indexes does not hold them yet. The palette is the glyph
// images' colours, the background first, and the picture counts the colours
// its cells use. Returns false while currentDiskPath is empty, and when the
// glyph images hold more than 256 colours (RenderListing draws them then).
bool RenderListingIndexes(const std::string& currentDiskPath, const disk::DirectoryListing& listing,
                          const ViewSettings& view, GlyphImages& glyphs, GlyphIndexes& indexes,
                          PalettePicture& picture);

}  // namespace velmarine::render
