#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "disk/d64_layout.h"
#include "disk/disk_sectors.h"

namespace velmarine::disk {

// A track of a 1541 disk read from its GCR stream: the bytes of each sector
// that read, 0 for the others, and how each read went.
struct DecodedTrack {
  static constexpr int kMostSectors = 21;
  int Track = 18;
  int Sectors = d64::kTrack18Sectors;
  std::array<std::uint8_t, kMostSectors * d64::kSectorSize> Bytes{};
  std::array<SectorRead, kMostSectors> Reads{};

  std::span<const std::uint8_t> SectorBytes() const {
    return std::span<const std::uint8_t>(Bytes).first(static_cast<std::size_t>(Sectors) * d64::kSectorSize);
  }
  std::span<const SectorRead> SectorReads() const {
    return std::span<const SectorRead>(Reads).first(static_cast<std::size_t>(Sectors));
  }
};

// Reads the sectors of a track (its number and sector count set in `track`) from a GCR stream, read as a circle as the
// drive's head meets it (a block may run past the stream's end): after each
// sync (ten or more 1-bits) a header block (0x08, checksum, sector, track,
// ID) names a sector, and the data block after the next sync holds its 256
// bytes. An empty stream gives NoTrack for every sector. Bounded by the
// stream's length whatever it holds.
void DecodeGcrTrack(std::span<const std::uint8_t> gcr, DecodedTrack& track);

}  // namespace velmarine::disk
