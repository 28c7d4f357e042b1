#include "disk/disk_sectors.h"

#include <algorithm>

#include "disk/d64_layout.h"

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
  if (track < 1 || track > Tracks) return 0;
  for (const TrackZone& zone : Zones)
    if (track <= zone.LastTrack) return zone.Sectors;
  return 0;
}

std::int64_t BlockGeometry::SectorIndex(int track, int sector) const {
  if (track < 1 || track > Tracks || sector < 0) return -1;
  // A zone at a time: one multiplication for a disk of one zone (a D81).
  std::int64_t index = 0;
  int first = 1;
  for (const TrackZone& zone : Zones) {
    if (track <= zone.LastTrack)
      return sector < zone.Sectors ? index + static_cast<std::int64_t>(track - first) * zone.Sectors + sector : -1;
    index += static_cast<std::int64_t>(zone.LastTrack - first + 1) * zone.Sectors;
    first = zone.LastTrack + 1;
  }
  return -1;
}

std::int64_t BlockGeometry::TotalSectors() const {
  return Tracks < 1 ? 0 : SectorIndex(Tracks, SectorsOn(Tracks) - 1) + 1;
}

BlockGeometry BlockGeometryOf(ImageFormat format, std::int64_t imageSize) {
  const FormatRow& row = RowOf(format);
  if (!row.Blocks()) return {};
  BlockGeometry geometry{row.Zones, row.BlockSizes.front().Tracks, false};
  for (const BlockSize& size : row.BlockSizes)
    if (size.Bytes == imageSize) geometry = {row.Zones, size.Tracks, size.ErrorBytes};
  return geometry;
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
