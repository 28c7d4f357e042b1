#pragma once

#include <string_view>

#include "render/caption_font.h"
#include "render/picture.h"

namespace velmarine::exporting {

// Geometry of a printed sheet, in pixels of the sheet picture.
namespace sheet {
inline constexpr int kWidth = 456;
inline constexpr int kHeight = 765;
inline constexpr int kTop = 15;  // first listing of a column
inline constexpr int kGap = 15;  // between listings (room for the caption)
inline constexpr int kSecondColumnX = 230;
inline constexpr int kMaxListingHeight = 340;
inline constexpr int kCaptionIndent = 10;  // caption left of the listing's left edge
inline constexpr int kCaptionRise = 14;    // caption top above the listing's top
inline constexpr int kTallestUnreduced = 8191;
inline constexpr int kReducedHeight = 2730;  // what taller listings are first brought down to
inline constexpr render::Rgb kPaper{255, 255, 255};
inline constexpr render::Rgb kInk{0, 0, 0};
}  // namespace sheet

// The size a listing of width x height gets on the sheet. Listings up to 340
// pixels high keep their size; taller ones lose as many pixels of width as of
// height (cut = height - 340), which keeps a 1X listing's columns readable.
// Where that would leave no width (taller than width + 340, e.g. 567 at 1X),
// the listing is scaled down in proportion to 340 pixels high instead.
// Listings over 8191 pixels high are taken as reduced to 2730 first.
struct ListingSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const ListingSize&, const ListingSize&) = default;
};
ListingSize FittedListingSize(int width, int height);

// The copy of a rendered listing that goes onto the sheet: reduced to 2730
// pixels high when over 8191, then smoothly resized to FittedListingSize.
render::Picture FitListingToSheet(const render::Picture& listing);

// Where a listing went on its sheet.
struct SheetPlacement {
  int X = 0;
  int Y = 0;
  friend bool operator==(const SheetPlacement&, const SheetPlacement&) = default;
};

// A 456 x 765 white sheet that takes listings in two columns, top to bottom,
// each framed in black and captioned with its file name.
class SheetImage {
 public:
  SheetImage();

  // White again, first column, top.
  void Clear();

  // True when a listing of this height no longer fits: the second column is
  // in use and has no room left. The sheet must then be placed and cleared.
  bool IsFullFor(int listingHeight) const;

  // Draws the listing at the next place (moving to the second column when the
  // first has no room), frames it with one black pixel along its edges, and
  // draws the caption in black on white 14 pixels above and 10 right of its
  // top left corner (no caption without a font). The listing's right edge
  // falls off the sheet in the second column. Returns where it went.
  SheetPlacement Add(const render::Picture& listing, std::string_view caption, render::CaptionFont* font);

  bool HasListings() const { return listings_ > 0; }
  int ListingCount() const { return listings_; }
  int NextY() const { return nextY_; }
  bool InSecondColumn() const { return inSecondColumn_; }
  const render::Picture& Pixels() const { return picture_; }

 private:
  render::Picture picture_;
  int columnX_ = 0;
  int nextY_ = sheet::kTop;
  bool inSecondColumn_ = false;
  int listings_ = 0;
};

}  // namespace velmarine::exporting
