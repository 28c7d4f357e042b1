// The 1581's D81: one directory track (40) holding the header, the bitmaps and the directory.
#include <array>

#include "disk/d64_layout.h"
#include "disk/d81_layout.h"
#include "disk/directory_decoder.h"
#include "disk/disk_sectors.h"
#include "disk/image_decoders.h"
#include "disk/image_file_reads.h"

namespace velmarine::disk {

LoadOutcome ReadD81Listed(const ImageFileReads& file, ImageRegion& region) {
  if (const LoadOutcome r = file.ReadRange(region, d81::kTrack40, d81::kTrack41 - d81::kTrack40);
      r != LoadOutcome::Loaded)
    return r;
  return file.ReadErrorBytes(region);
}

ByteRange DecodeD81Image(const ImageRegion& region, DirectoryListing& listing) {
  const std::span<const std::uint8_t> track40 = region.Range(d81::kTrack40, d81::kTrack41 - d81::kTrack40);
  // Track 40 is always held (a file's first window); sectors read as 0 past its end.
  TrackSectors track(d81::kDirectoryTrack, track40, {}, d81::kSectorsPerTrack);
  SectorRead unused = SectorRead::Good;
  std::array<std::uint8_t, d64::kSectorSize> header{};
  if (const std::uint8_t* h = track.Read(d81::kDirectoryTrack, 0, unused))
    std::copy_n(h, header.size(), header.begin());
  listing.HiddenText = DecodeHiddenTextBytes(std::span<const std::uint8_t>(
      header.data() + d81::kHiddenTextBegin, d81::kHiddenTextEnd - d81::kHiddenTextBegin));
  DecodeHeaderLine(std::span<const std::uint8_t>(header.data() + d81::kDiskName, 16),
                   std::span<const std::uint8_t>(header.data() + d81::kDiskId, 5), listing);
  BlockImageSectors sectors(region);
  const ByteRange missing = WalkDirectory(sectors, k1581Directory, listing);
  // Counted as the 1581 counts them: tracks 1 to 80, the directory track left out.
  int blocksFree = 0;
  for (int side = 0; side < 2; ++side) {
    std::array<std::uint8_t, d64::kSectorSize> bam{};
    if (const std::uint8_t* b = track.Read(d81::kDirectoryTrack, d81::kFirstBamSector + side, unused))
      std::copy_n(b, bam.size(), bam.begin());
    for (int i = 0; i < d81::kTracksPerBamSector; ++i) {
      const int trackNumber = side * d81::kTracksPerBamSector + i + 1;
      if (trackNumber != d81::kDirectoryTrack) blocksFree += bam[d81::kBamEntries + i * d81::kBamEntrySize];
    }
  }
  SetWholeCountFooter(blocksFree, listing);
  return missing;
}

}  // namespace velmarine::disk
