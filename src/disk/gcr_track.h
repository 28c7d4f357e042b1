#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "disk/d64_layout.h"
#include "disk/directory_decoder.h"

namespace velmarine {

// Track 18 of a 1541 disk read from its GCR stream: the bytes of each sector
// that read, 0 for the others, and how each read went.
struct DecodedTrack18 {
  std::array<std::uint8_t, d64::kTrack18Sectors * d64::kSectorSize> Bytes{};
  std::array<SectorRead, d64::kTrack18Sectors> Reads{};
};

// Reads the sectors of track 18 from a GCR stream, read as a circle as the
// drive's head meets it (a block may run past the stream's end): after each
// sync (ten or more 1-bits) a header block (0x08, checksum, sector, track,
// ID) names a sector, and the data block after the next sync holds its 256
// bytes. An empty stream gives NoTrack for every sector. Bounded by the
// stream's length whatever it holds.
void DecodeGcrTrack18(std::span<const std::uint8_t> gcr, DecodedTrack18& track);

}  // namespace velmarine
