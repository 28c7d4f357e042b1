#pragma once

#include <memory>

#include "disk/directory_listing.h"
#include "disk/disk_sectors.h"
#include "disk/image_region.h"
#include "disk/load_outcome.h"

namespace velmarine::disk {

class ImageFileReads;

// Each decodes the region of one format into a listing the caller has cleared:
// header line, entries, footer and hidden text. Bytes the region lacks read
// as 0; none trusts the image. Each returns the bytes its directory leads to
// that the region does not hold (empty when none): a reader that can fetch
// them adds them and decodes again.
ByteRange DecodeD64Image(const ImageRegion& region, DirectoryListing& listing);
ByteRange DecodeD71Image(const ImageRegion& region, DirectoryListing& listing);
ByteRange DecodeD81Image(const ImageRegion& region, DirectoryListing& listing);
ByteRange DecodeT64Image(const ImageRegion& region, DirectoryListing& listing);
ByteRange DecodeG64Image(const ImageRegion& region, DirectoryListing& listing);

// Each reads a file of its format into its region's listing windows as a
// load first reads it: a D64 its track 18 and error bytes; a D71 also the
// second side's bitmaps (53/0) when its free blocks need them; a D81 its
// track 40 and error bytes; a G64 its header and track table, then the
// directory track the table names; a T64 its header and the slots it says
// it has.
LoadOutcome ReadD64Listed(const ImageFileReads& file, ImageRegion& region);
LoadOutcome ReadD71Listed(const ImageFileReads& file, ImageRegion& region);
LoadOutcome ReadD81Listed(const ImageFileReads& file, ImageRegion& region);
LoadOutcome ReadG64Listed(const ImageFileReads& file, ImageRegion& region);
LoadOutcome ReadT64Listed(const ImageFileReads& file, ImageRegion& region);

// Whether a D71's free blocks need the second side's bitmaps (53/0): a
// double-sided disk whose header block holds no second-side count. Other
// disks are counted from track 18 alone, so a file load reads 53/0 only then.
bool D71NeedsSecondSideBam(const ImageRegion& region);

// A G64 track's GCR bytes in the region (track 1 to 42); empty when the
// image holds none (no table entry, or a track that runs past the image's end).
std::span<const std::uint8_t> G64TrackBytes(const ImageRegion& region, int track);
// The sectors of a G64, each track decoded from its GCR stream when first
// read, as the directory's are. The region must outlive them.
std::unique_ptr<DiskSectors> G64Sectors(const ImageRegion& region);
// Where a G64 track's length and GCR bytes lie, from the header's table;
// empty when the table names none or the region does not hold that entry.
ByteRange G64TrackRange(const ImageRegion& region, int track);
// The window of a G64's directory track that a stream adds once its header
// is in, as far as a track can be long; empty when the header names none or
// the first window reaches past it already.
ByteRange G64StreamWindow(const ImageRegion& region);

}  // namespace velmarine::disk
