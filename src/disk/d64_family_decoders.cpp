// The disks with a 1541's track 18: D64 and D71.
#include <bit>

#include "disk/d64_layout.h"
#include "disk/d71_layout.h"
#include "disk/directory_decoder.h"
#include "disk/disk_sectors.h"
#include "disk/image_decoders.h"
#include "disk/image_file_reads.h"

namespace velmarine::disk {

namespace {

// Sectors a track of the second side holds (tracks 36-70 are zoned as 1-35).
int SecondSideSectors(int track) {
  const int sideTrack = track - d71::kFirstSecondSideTrack + 1;
  if (sideTrack <= 17) return 21;
  if (sideTrack <= 24) return 19;
  if (sideTrack <= 30) return 18;
  return 17;
}

// Free blocks of the second side. A 1571 reads the counts in the header
// block; a writer that left them all 0 while the bitmaps on 53/0 mark free
// sectors (cc1541 does) made a disk no 1571 formats, and its bitmaps are
// counted instead, as a 1571 would after validating the disk.
int SecondSideBlocksFree(const Track18Bytes& track18, std::span<const std::uint8_t> bam) {
  int counted = 0;
  bool anyCount = false;
  for (int track = d71::kFirstSecondSideTrack; track <= d71::kLastTrack; ++track) {
    const std::uint8_t count = track18.At(d71::kSecondSideFreeCounts + (track - d71::kFirstSecondSideTrack));
    anyCount = anyCount || count != 0;
    if (track != d71::kSecondSideDirectoryTrack) counted += count;
  }
  if (anyCount || bam.size() < static_cast<std::size_t>(d64::kSectorSize)) return counted;
  int bits = 0;
  for (int track = d71::kFirstSecondSideTrack; track <= d71::kLastTrack; ++track) {
    if (track == d71::kSecondSideDirectoryTrack) continue;
    const std::size_t at = static_cast<std::size_t>((track - d71::kFirstSecondSideTrack) * d71::kBitmapBytes);
    const std::uint32_t map = bam[at] | bam[at + 1] << 8 | bam[at + 2] << 16;
    bits += std::popcount(map & ((1u << SecondSideSectors(track)) - 1));
  }
  return bits;
}

}  // namespace

bool D71NeedsSecondSideBam(const ImageRegion& region) {
  const Track18Bytes track18(region.Bytes());
  if ((track18.At(d71::kSidesFlag) & d71::kDoubleSided) == 0) return false;
  for (int track = d71::kFirstSecondSideTrack; track <= d71::kLastTrack; ++track)
    if (track18.At(d71::kSecondSideFreeCounts + (track - d71::kFirstSecondSideTrack)) != 0) return false;
  return true;
}

LoadOutcome ReadD64Listed(const ImageFileReads& file, ImageRegion& region) {
  if (const LoadOutcome r = file.ReadRange(region, d64::kTrack18, d64::kReadEnd - d64::kTrack18);
      r != LoadOutcome::Loaded)
    return r;
  return file.ReadErrorBytes(region);
}

LoadOutcome ReadD71Listed(const ImageFileReads& file, ImageRegion& region) {
  if (const LoadOutcome r = ReadD64Listed(file, region); r != LoadOutcome::Loaded) return r;
  if (!D71NeedsSecondSideBam(region)) return LoadOutcome::Loaded;
  return file.ReadRange(region, d71::kSecondSideBam, d64::kSectorSize);
}

ByteRange DecodeD64Image(const ImageRegion& region, DirectoryListing& listing) {
  const Track18Bytes track18(region.Bytes());
  BlockImageSectors sectors(region);
  const int tracks = sectors.Geometry().Tracks;
  listing.HiddenText = DecodeHiddenText(track18, tracks > d64::kTracks ? ExtraTrackBam(track18) : -1);
  const ByteRange missing = DecodeDirectory(track18, sectors, listing);
  SetWholeCountFooter(D64BlocksFree(track18, tracks), listing);
  return missing;
}

ByteRange DecodeD71Image(const ImageRegion& region, DirectoryListing& listing) {
  const Track18Bytes track18(region.Bytes());
  const std::span<const std::uint8_t> bytes = track18.Bytes();
  if (bytes.size() >= static_cast<std::size_t>(d71::kHiddenTextEnd - d64::kTrack18))
    listing.HiddenText = DecodeHiddenTextBytes(bytes.subspan(
        static_cast<std::size_t>(d64::kHiddenTextBegin - d64::kTrack18), d71::kHiddenTextEnd - d64::kHiddenTextBegin));
  BlockImageSectors sectors(region);
  const ByteRange missing = DecodeDirectory(track18, sectors, listing);
  // Side one as on a D64 (the header block's counts, track 18 left out), with
  // the whole count; side two only when the disk says it is double-sided.
  int blocksFree = 0;
  for (int track = 1; track <= d64::kFreeCountTracks; ++track)
    if (track != d64::kDirectoryTrack) blocksFree += track18.At(d64::kFreeCounts + 4 * (track - 1));
  if ((track18.At(d71::kSidesFlag) & d71::kDoubleSided) != 0)
    blocksFree += SecondSideBlocksFree(track18, region.Range(d71::kSecondSideBam, d64::kSectorSize));
  SetWholeCountFooter(blocksFree, listing);
  return missing;
}

}  // namespace velmarine::disk
