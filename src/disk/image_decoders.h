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

// A G64's track 18 GCR bytes in the region; empty when the image holds none
// (no table entry, or a track that runs past the image's end).
std::span<const std::uint8_t> G64DirectoryTrack(const ImageRegion& region);

}  // namespace velmarine
