// A G64 image: the directory's tracks read from their GCR streams, then
// listed as a D64's.
#include <algorithm>
#include <array>
#include <memory>

#include "disk/directory_decoder.h"
#include "disk/disk_sectors.h"
#include "disk/format_table.h"
#include "disk/g64_layout.h"
#include "disk/gcr_track.h"
#include "disk/image_decoders.h"
#include "disk/image_file_reads.h"

namespace velmarine::disk {

namespace {

// Builds a little-endian unsigned value from the last byte down: bytes 34 12 with size 2 give
// 0x1234. The calls here pass sizes of 2 or 4, which fit in uint32_t.
std::uint32_t Le(std::span<const std::uint8_t> b, std::size_t at, std::size_t size) {
  std::uint32_t v = 0;
  for (std::size_t i = size; i-- > 0;) v = v << 8 | b[at + i];
  return v;
}

// Tracks the header's table names (half-tracks are not read).
int TracksOf(const ImageRegion& region) {
  // An empty span means the region lacks the header, which counts as no tracks. A half-track count
  // of 84 gives (84 + 1) / 2 = 42 tracks, capped at kMostTracks; a count of 35 gives 18.
  const std::span<const std::uint8_t> header = region.Range(0, g64::kHeaderReadEnd);
  if (header.empty()) return 0;
  return std::min<int>(g64::kMostTracks, (header[g64::kHalfTrackCount] + 1) / 2);
}

std::int64_t TableOffset(const ImageRegion& region, int track) {
  // Track n's entry belongs to half-track 2 (n - 1), so track 18 reads the 4 bytes at 12 + 34 * 4
  // = 148. An entry the region lacks reads as 0, the table's mark for no track.
  const std::span<const std::uint8_t> entry =
      region.Range(g64::kTrackOffsets + 2 * (track - 1) * g64::kTrackOffsetSize, g64::kTrackOffsetSize);
  return entry.empty() ? 0 : Le(entry, 0, g64::kTrackOffsetSize);
}

// The sectors of a G64, each track decoded from its GCR stream when first read.
class GcrImageSectors final : public DiskSectors {
 public:
  explicit GcrImageSectors(const ImageRegion& region) : region_(region) {}

  // Any sector of a 1541's tracks: one the image holds no data for is a read error, as on the drive.
  bool Has(int track, int sector) const override {
    // Tracks 41 and 42 take track 40's sector count.
    return track >= 1 && track <= g64::kMostTracks && sector >= 0 && sector < d64::SectorsOnTrack(std::min(track, 40));
  }

  // read is set to Good before the address check, so a sector outside Has returns nullptr with
  // Good. A track the region has not loaded also returns nullptr with Good. Otherwise read carries
  // the decoded verdict for the sector, and bytes are returned only when that verdict is Good.
  const std::uint8_t* Read(int track, int sector, SectorRead& read) override {
    read = SectorRead::Good;
    if (!Has(track, sector)) return nullptr;
    const DecodedTrack* decoded = Decoded(track);
    if (decoded == nullptr) return nullptr;
    read = decoded->Reads[static_cast<std::size_t>(sector)];
    if (read != SectorRead::Good) return nullptr;
    return decoded->Bytes.data() + static_cast<std::size_t>(sector) * d64::kSectorSize;
  }

  // The track decoded; nullptr when the region does not hold its bytes (Missing() names them).
  const DecodedTrack* Decoded(int track) {
    // Each track is decoded once and then cached by its track number; slot 0 stays unused because
    // tracks start at 1.
    std::unique_ptr<DecodedTrack>& decoded = decoded_[static_cast<std::size_t>(track)];
    if (decoded) return decoded.get();
    const ByteRange range = G64TrackRange(region_, track);
    std::span<const std::uint8_t> gcr;
    // A track with no table entry keeps gcr empty and decodes with every sector NoTrack. So does a
    // track whose bytes run past the image while its range is loaded. Only a range the region has
    // not loaded stops here, and that range is noted.
    if (!range.empty()) {
      gcr = G64TrackBytes(region_, track);
      if (gcr.empty() && region_.Range(range.Offset, range.Size).empty()) {
        missing_ = range;
        return nullptr;
      }
    }
    decoded = std::make_unique<DecodedTrack>();
    decoded->Track = track;
    decoded->Sectors = d64::SectorsOnTrack(std::min(track, 40));
    DecodeGcrTrack(gcr, *decoded);
    return decoded.get();
  }

 private:
  // Held by reference, so the region has to outlive this object.
  const ImageRegion& region_;
  std::array<std::unique_ptr<DecodedTrack>, g64::kMostTracks + 1> decoded_;
};

}  // namespace

std::unique_ptr<DiskSectors> G64Sectors(const ImageRegion& region) { return std::make_unique<GcrImageSectors>(region); }

// Reads the header and the whole track table. Then, only for an image that passes CheckFormat and
// whose table reaches track 18, it reads just track 18's length and GCR bytes. Every reason to
// stop short of track 18 still returns Loaded, keeping what was read.
LoadOutcome ReadG64Listed(const ImageFileReads& file, ImageRegion& region) {
  if (const LoadOutcome r = file.ReadRange(region, 0, g64::kTrackTableEnd); r != LoadOutcome::Loaded) return r;
  const std::span<const std::uint8_t> header = region.Range(0, g64::kHeaderReadEnd);
  if (CheckFormat(region) != LoadOutcome::Loaded || header[g64::kHalfTrackCount] <= g64::kDirectoryHalfTrack)
    return LoadOutcome::Loaded;
  const std::int64_t track = Le(header, g64::kDirectoryTrackOffset, g64::kTrackOffsetSize);
  // An offset of 0 means there is no track 18. An offset at or past the image's end leaves nothing
  // to read.
  if (track == 0 || track >= region.ImageSize()) return LoadOutcome::Loaded;
  // Track 18 alone: its length, then as many GCR bytes as it says (the
  // image holds), so a load keeps one track's bytes.
  std::array<std::uint8_t, g64::kTrackLengthSize> length{};
  if (const LoadOutcome r = file.ReadAt(length, track, region.ImageSize()); r != LoadOutcome::Loaded) return r;
  // The stored length is trimmed to what the image holds after the length bytes. For example, a
  // length of 7692 at offset 100000 of a 105000-byte image gives min(7692, 4998) = 4998.
  const std::int64_t size =
      std::min<std::int64_t>(length[0] | length[1] << 8, region.ImageSize() - track - g64::kTrackLengthSize);
  // The window spans the length bytes and the data. The length bytes, already read into the local
  // array, are copied in so the region holds the track as the image lays it out.
  if (size <= 0 || !region.AddWindow(track, g64::kTrackLengthSize + size)) return LoadOutcome::Loaded;
  std::copy(length.begin(), length.end(), region.MutableRange(track, g64::kTrackLengthSize).begin());
  return file.ReadRange(region, track + g64::kTrackLengthSize, size);
}

// Returns track 18's window only when the header has arrived, the table reaches track 18 with a
// nonzero offset, and the region does not yet hold that window. The window assumes the longest
// possible track, because the real length is unknown until the track's bytes arrive.
ByteRange G64StreamWindow(const ImageRegion& region) {
  if (region.ImageSize() < g64::kHeaderReadEnd) return {};
  const std::span<const std::uint8_t> header = region.Range(0, g64::kHeaderReadEnd);
  if (header.empty() || header[g64::kHalfTrackCount] <= g64::kDirectoryHalfTrack) return {};
  const std::int64_t track = Le(header, g64::kDirectoryTrackOffset, g64::kTrackOffsetSize);
  const ByteRange window{track, g64::kTrackLengthSize + g64::kLongestTrack};
  if (track == 0 || !region.Range(window.Offset, window.Size).empty()) return {};
  return window;
}

// The span a track may occupy: its 2 length bytes plus the header's largest-track size (at least
// 1), cut at the image's end. G64TrackBytes uses the track's own stored length instead.
ByteRange G64TrackRange(const ImageRegion& region, int track) {
  if (track < 1 || track > TracksOf(region)) return {};
  const std::int64_t offset = TableOffset(region, track);
  if (offset == 0 || offset >= region.ImageSize()) return {};
  const std::span<const std::uint8_t> header = region.Range(0, g64::kHeaderReadEnd);
  const std::int64_t largest = std::max<std::int64_t>(Le(header, g64::kLargestTrackSize, 2), 1);
  return {offset, std::min(g64::kTrackLengthSize + largest, region.ImageSize() - offset)};
}

// An empty result means no table entry, length bytes the region lacks, or a track running past the
// image.
std::span<const std::uint8_t> G64TrackBytes(const ImageRegion& region, int track) {
  if (track < 1 || track > TracksOf(region)) return {};
  const std::int64_t offset = TableOffset(region, track);
  if (offset == 0) return {};
  const std::span<const std::uint8_t> length = region.Range(offset, g64::kTrackLengthSize);
  if (length.empty()) return {};
  const std::int64_t size = Le(length, 0, 2);
  // A track that runs past the image's end is not in the image.
  if (offset + g64::kTrackLengthSize + size > region.ImageSize()) return {};
  return region.Range(offset + g64::kTrackLengthSize, size);
}

// Decodes track 18 only. If the region does not hold that track's bytes, it returns the missing
// range and leaves the listing untouched. Hidden text is read only when sector 0 of track 18
// decoded well. An extra BAM is passed in only for images with more than d64::kTracks tracks.
ByteRange DecodeG64Image(const ImageRegion& region, DirectoryListing& listing) {
  GcrImageSectors sectors(region);
  const DecodedTrack* track18 = sectors.Decoded(g64::kDirectoryTrack);
  if (track18 == nullptr) return sectors.Missing();
  const Track18Bytes bytes(track18->SectorBytes());
  // The free-block count and the hidden text consider at most d64::kFortyTracks tracks, even when
  // the table names up to 42.
  const int tracks = std::min(TracksOf(region), d64::kFortyTracks);
  if (track18->Reads[0] == SectorRead::Good)
    listing.HiddenText = DecodeHiddenText(bytes, tracks > d64::kTracks ? ExtraTrackBam(bytes) : -1);
  const ByteRange missing = DecodeDirectory(bytes, sectors, listing);
  SetWholeCountFooter(D64BlocksFree(bytes, tracks), listing);
  return missing;
}

}  // namespace velmarine::disk
