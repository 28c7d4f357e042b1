#pragma once

#include "disk/directory_listing.h"
#include "disk/image_region.h"

namespace velmarine {

// Each decodes the region of one format into a listing the caller has cleared:
// header line, entries, footer and hidden text. Bytes the region lacks read
// as 0; none trusts the image.
void DecodeD64Image(const ImageRegion& region, DirectoryListing& listing);
void DecodeD71Image(const ImageRegion& region, DirectoryListing& listing);
void DecodeD81Image(const ImageRegion& region, DirectoryListing& listing);
void DecodeT64Image(const ImageRegion& region, DirectoryListing& listing);
void DecodeG64Image(const ImageRegion& region, DirectoryListing& listing);

// Whether a D71's free blocks need the second side's bitmaps (53/0): a
// double-sided disk whose header block holds no second-side count. Other
// disks are counted from track 18 alone, so a file load reads 53/0 only then.
bool D71NeedsSecondSideBam(const ImageRegion& region);

// A G64's track 18 GCR bytes in the region; empty when the image holds none
// (no table entry, or a track that runs past the image's end).
std::span<const std::uint8_t> G64DirectoryTrack(const ImageRegion& region);

}  // namespace velmarine
