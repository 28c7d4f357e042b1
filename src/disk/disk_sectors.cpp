#include "disk/disk_sectors.h"

#include <algorithm>

#include "disk/d64_layout.h"
#include "disk/d71_layout.h"
#include "disk/d81_layout.h"

namespace velmarine::disk {

std::string_view DescribeSectorRead(SectorRead read) {
  switch (read) {
    case SectorRead::Good: return "";
    case SectorRead::NoTrack: return "the image holds no data for the track (21, READ ERROR)";
    case SectorRead::NoSync: return "no sync mark on the track (21, READ ERROR)";
    case SectorRead::HeaderNotFound: return "header block not found (20, READ ERROR)";
    case SectorRead::NoDataBlock: return "data block not found (22, READ ERROR)";
    case SectorRead::DataChecksum: return "data block checksum error (23, READ ERROR)";
    case SectorRead::GcrError: return "GCR decoding error (24, READ ERROR)";
    case SectorRead::HeaderChecksum: return "header block checksum error (27, READ ERROR)";
    case SectorRead::IdMismatch: return "disk ID mismatch (29, DISK ID MISMATCH)";
  }
  return "read error";
}

SectorRead SectorReadOfErrorByte(std::uint8_t code) {
  switch (code) {
    case 0x02: return SectorRead::HeaderNotFound;  // 20
    case 0x03: return SectorRead::NoSync;          // 21
    case 0x04: return SectorRead::NoDataBlock;     // 22
    case 0x05: return SectorRead::DataChecksum;    // 23
    case 0x06: return SectorRead::GcrError;        // 24
    case 0x09: return SectorRead::HeaderChecksum;  // 27
    case 0x0B: return SectorRead::IdMismatch;      // 29
    default: return SectorRead::Good;
  }
}

int BlockGeometry::SectorsOn(int track) const {
  if (Format == ImageFormat::D81) return d81::kSectorsPerTrack;
  // A D71's second side is zoned as its first.
  return d64::SectorsOnTrack(track > d64::kTracks && Format == ImageFormat::D71 ? track - d64::kTracks : track);
}

std::int64_t BlockGeometry::SectorIndex(int track, int sector) const {
  if (track < 1 || track > Tracks || sector < 0 || sector >= SectorsOn(track)) return -1;
  if (Format == ImageFormat::D81) return static_cast<std::int64_t>(track - 1) * d81::kSectorsPerTrack + sector;
  std::int64_t index = 0;
  for (int t = 1; t < track; ++t) index += SectorsOn(t);
  return index + sector;
}

BlockGeometry BlockGeometryOf(ImageFormat format, std::int64_t imageSize) {
  switch (format) {
    case ImageFormat::D71: return {format, d71::kLastTrack, imageSize == d71::kImageSizeWithErrors};
    case ImageFormat::D81: return {format, d81::kTracks, imageSize == d81::kImageSizeWithErrors};
    default: {
      const bool forty = imageSize == d64::kFortyTrackSize || imageSize == d64::kFortyTrackSizeWithErrors;
      const bool errors = imageSize == d64::kImageSizeWithErrors || imageSize == d64::kFortyTrackSizeWithErrors;
      return {ImageFormat::D64, forty ? d64::kFortyTracks : d64::kTracks, errors};
    }
  }
}

bool BlockImageSectors::Has(int track, int sector) const {
  const std::int64_t index = geometry_.SectorIndex(track, sector);
  return index >= 0 && (index + 1) * d64::kSectorSize <= region_.ImageSize();
}

const std::uint8_t* BlockImageSectors::Read(int track, int sector, SectorRead& read) {
  read = SectorRead::Good;
  const std::int64_t index = geometry_.SectorIndex(track, sector);
  if (index < 0) return nullptr;
  if (geometry_.ErrorBytes) {
    const std::span<const std::uint8_t> code = region_.Range(geometry_.ErrorBytesOffset() + index, 1);
    if (code.empty()) {
      missing_ = {geometry_.ErrorBytesOffset(), geometry_.TotalSectors()};
      return nullptr;
    }
    read = SectorReadOfErrorByte(code[0]);
    if (read != SectorRead::Good) return nullptr;
  }
  const std::span<const std::uint8_t> bytes = region_.Range(index * d64::kSectorSize, d64::kSectorSize);
  if (bytes.empty()) {
    // The whole track: a chain that reaches a track mostly stays on it.
    missing_ = {geometry_.TrackOffset(track), geometry_.SectorsOn(track) * d64::kSectorSize};
    return nullptr;
  }
  return bytes.data();
}

bool TrackSectors::Has(int track, int sector) const { return track == track_ && sector >= 0 && sector < sectors_; }

const std::uint8_t* TrackSectors::Read(int track, int sector, SectorRead& read) {
  read = SectorRead::Good;
  if (!Has(track, sector)) return nullptr;
  const auto s = static_cast<std::size_t>(sector);
  if (s < reads_.size() && reads_[s] != SectorRead::Good) {
    read = reads_[s];
    return nullptr;
  }
  const std::size_t begin = s * d64::kSectorSize;
  if (begin + d64::kSectorSize <= bytes_.size()) return bytes_.data() + begin;
  spare_.fill(0);
  if (begin < bytes_.size())
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(begin), bytes_.size() - begin, spare_.begin());
  return spare_.data();
}

}  // namespace velmarine::disk
