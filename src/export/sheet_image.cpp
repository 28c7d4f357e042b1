/*
 * Fits rendered listings to a size the sheet can hold and lays them out on a two-column sheet
 * picture. FitListingToSheet first shrinks very tall listings, then resizes them to
 * FittedListingSize. SheetImage tracks the current column's x offset and the next free y. Add
 * moves to the second column when a listing no longer fits in the first. Callers ask IsFullFor
 * before each Add, then place the sheet and Clear it when it is full.
 */
#include "export/sheet_image.h"

#include <algorithm>
#include <cmath>

namespace velmarine::exporting {

using render::CaptionFont;
using render::Picture;

ListingSize FittedListingSize(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  // E.g. 320 x 9000 becomes 320 x 2730. The cut of 2390 leaves no width, so it ends at 40 x 340.
  if (height > sheet::kTallestUnreduced) height = sheet::kReducedHeight;
  if (height <= sheet::kMaxListingHeight) return {width, height};
  const int cut = height - sheet::kMaxListingHeight;
  // E.g. 320 x 500: the cut is 160, giving 160 x 340.
  if (width - cut > 0) return {width - cut, sheet::kMaxListingHeight};
  // Too tall for the cut to leave any width: shrink in proportion instead.
  const double scale = static_cast<double>(sheet::kMaxListingHeight) / height;
  return {std::max(1, static_cast<int>(std::lround(width * scale))), sheet::kMaxListingHeight};
}

Picture FitListingToSheet(const Picture& listing) {
  if (listing.Empty()) return {};
  Picture reduced;
  const Picture* source = &listing;
  if (listing.Height() > sheet::kTallestUnreduced) {
    // Bounds the work of the final resize.
    reduced = listing.ResizedSmooth(listing.Width(), sheet::kReducedHeight);
    source = &reduced;
  }
  // The size comes from the original dimensions because FittedListingSize repeats the same height
  // reduction, so it matches the reduced source.
  const ListingSize size = FittedListingSize(listing.Width(), listing.Height());
  if (size.Width == source->Width() && size.Height == source->Height()) return *source;
  return source->ResizedSmooth(size.Width, size.Height);
}

SheetImage::SheetImage() : picture_(sheet::kWidth, sheet::kHeight, sheet::kPaper) {}

void SheetImage::Clear() {
  picture_.Fill(sheet::kPaper);
  columnX_ = 0;
  nextY_ = sheet::kTop;
  inSecondColumn_ = false;
  listings_ = 0;
}

// The first column is never full, since Add moves over instead.
bool SheetImage::IsFullFor(int listingHeight) const {
  return inSecondColumn_ && listingHeight + nextY_ > sheet::kHeight;
}

SheetPlacement SheetImage::Add(const Picture& listing, std::string_view caption, CaptionFont* font) {
  // A second move would put columnX_ at 460, past the 456-pixel width, hence the IsFullFor check
  // before Add.
  if (listing.Height() + nextY_ > sheet::kHeight) {
    columnX_ += sheet::kSecondColumnX;
    nextY_ = sheet::kTop;
    inSecondColumn_ = true;
  }
  const SheetPlacement at{columnX_, nextY_};
  picture_.Draw(listing, at.X, at.Y);
  // The frame lies on the listing's own edge pixels, so it is clipped with them.
  picture_.DrawBox(at.X, at.Y, listing.Width(), listing.Height(), sheet::kInk);
  if (font != nullptr)
    font->Draw(picture_, at.X + sheet::kCaptionIndent, at.Y - sheet::kCaptionRise, caption, sheet::kInk, sheet::kPaper);
  // The gap leaves room for the next caption, drawn 14 pixels above its listing.
  nextY_ += listing.Height() + sheet::kGap;
  ++listings_;
  return at;
}

}  // namespace velmarine::exporting
