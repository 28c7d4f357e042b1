// A G64 image: track 18 read from its GCR stream, then listed as a D64's.
#include "disk/directory_decoder.h"
#include "disk/g64_layout.h"
#include "disk/gcr_track.h"
#include "disk/image_decoders.h"

namespace velmarine {

namespace {

std::uint32_t Le(std::span<const std::uint8_t> b, std::size_t at, std::size_t size) {
  std::uint32_t v = 0;
  for (std::size_t i = size; i-- > 0;) v = v << 8 | b[at + i];
  return v;
}

}  // namespace

std::span<const std::uint8_t> G64DirectoryTrack(const ImageRegion& region) {
  const std::span<const std::uint8_t> header = region.Range(0, g64::kHeaderReadEnd);
  if (header.empty() || header[g64::kHalfTrackCount] <= g64::kDirectoryHalfTrack) return {};
  const std::int64_t offset = Le(header, g64::kDirectoryTrackOffset, g64::kTrackOffsetSize);
  if (offset == 0) return {};
  const std::span<const std::uint8_t> length = region.Range(offset, g64::kTrackLengthSize);
  if (length.empty()) return {};
  const std::int64_t size = Le(length, 0, 2);
  // A track that runs past the image's end is not in the image.
  if (offset + g64::kTrackLengthSize + size > region.ImageSize()) return {};
  return region.Range(offset + g64::kTrackLengthSize, size);
}

void DecodeG64Image(const ImageRegion& region, DirectoryListing& listing) {
  DecodedTrack18 track;
  DecodeGcrTrack18(G64DirectoryTrack(region), track);
  const Track18Bytes track18(track.Bytes);
  if (track.Reads[0] == SectorRead::Good) listing.HiddenText = DecodeHiddenText(track18);
  DecodeDirectory(track18, track.Reads, listing);
}

}  // namespace velmarine
