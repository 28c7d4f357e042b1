#include "disk/gcr_track.h"

#include <algorithm>
#include <bit>

#include "disk/g64_layout.h"

namespace velmarine::disk {

namespace {

constexpr std::uint8_t kNoCode = 0xFF;

// The nybble a 5-bit GCR group stands for; kNoCode for groups that are no code.
constexpr std::array<std::uint8_t, 32> kNybbleOf = [] {
  std::array<std::uint8_t, 32> table{};
  table.fill(kNoCode);
  constexpr std::uint8_t kGroups[16] = {0x0A, 0x0B, 0x12, 0x13, 0x0E, 0x0F, 0x16, 0x17,
                                        0x09, 0x19, 0x1A, 0x1B, 0x0D, 0x1D, 0x1E, 0x15};
  for (std::uint8_t n = 0; n < 16; ++n) table[kGroups[n]] = n;
  return table;
}();

// The stream as a circle of bits, the first byte's high bit first.
class BitCircle {
 public:
  explicit BitCircle(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t ByteCount() const { return bytes_.size(); }
  std::size_t BitCount() const { return bytes_.size() * 8; }

  // The 10 bits from bit `at` on (wrapping), decoded to a plain byte; -1 for no GCR code.
  int DecodeByteAt(std::size_t at) const {
    const std::size_t byte = (at / 8) % bytes_.size();
    return DecodeWindow(static_cast<std::uint32_t>(bytes_[byte]) << 16 |
                            static_cast<std::uint32_t>(bytes_[(byte + 1) % bytes_.size()]) << 8 |
                            bytes_[(byte + 2) % bytes_.size()],
                        at);
  }

  // Decodes n plain bytes from bit `at` on; false at a group that is no code.
  bool Decode(std::size_t at, std::uint8_t* out, std::size_t n) const {
    at %= BitCount();
    // Most blocks lie whole before the stream's end: read them without wrapping.
    const bool wraps = (at + n * 10) / 8 + 2 >= bytes_.size();
    for (std::size_t i = 0; i < n; ++i, at += 10) {
      const std::size_t byte = at / 8;
      const int b = wraps ? DecodeByteAt(at)
                          : DecodeWindow(static_cast<std::uint32_t>(bytes_[byte]) << 16 |
                                             static_cast<std::uint32_t>(bytes_[byte + 1]) << 8 | bytes_[byte + 2],
                                         at);
      if (b < 0) return false;
      out[i] = static_cast<std::uint8_t>(b);
    }
    return true;
  }

 private:
  // The plain byte of the 10 bits at `at` within 24 bits that begin at its byte.
  static int DecodeWindow(std::uint32_t window, std::size_t at) {
    const std::uint32_t bits = window >> (14 - at % 8) & 0x3FF;
    const std::uint8_t high = kNybbleOf[bits >> 5];
    const std::uint8_t low = kNybbleOf[bits & 0x1F];
    if (high == kNoCode || low == kNoCode) return -1;
    return high << 4 | low;
  }

  std::span<const std::uint8_t> bytes_;
};

// Calls found(bit) for the first bit after each sync, once a lap, a sync that
// runs past the stream's end included. Returns the number of syncs.
template <typename Found>
std::size_t ForEachSync(std::span<const std::uint8_t> bytes, Found found) {
  // The ones the stream ends with lead into its first byte.
  int ones = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) {
    if (bytes[i] == 0xFF) {
      ones += 8;
      if (ones >= g64::kSyncBits) break;
      continue;
    }
    ones += std::countr_one(bytes[i]);
    break;
  }
  std::size_t syncs = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t b = bytes[i];
    if (b == 0xFF) {
      ones = std::min(ones + 8, 1 << 20);
      continue;
    }
    const int leading = std::countl_one(b);
    if (ones + leading >= g64::kSyncBits) {
      ++syncs;
      found(i * 8 + static_cast<std::size_t>(leading));
    }
    ones = std::countr_one(b);
  }
  return syncs;
}

// Reads blocks as the drive does: a good header names the sector whose data
// block follows after the next sync.
class SectorReader {
 public:
  SectorReader(const BitCircle& circle, DecodedTrack& track) : circle_(circle), track_(track) {}

  void Block(std::size_t at) {
    const int id = circle_.DecodeByteAt(at);
    const int sector = pending_;
    pending_ = -1;
    if (id == g64::kHeaderBlockId) {
      Header(at);
    } else if (id == g64::kDataBlockId && sector >= 0) {
      Data(at, sector);
    } else if (sector >= 0 && id < 0) {
      Fail(sector, SectorRead::GcrError);
    }
  }
  int Pending() const { return pending_; }

 private:
  void Header(std::size_t at) {
    std::uint8_t h[g64::kHeaderBlockBytes];
    if (!circle_.Decode(at, h, sizeof h)) return;
    const std::uint8_t sector = h[2];
    const std::uint8_t trackNumber = h[3];
    if (trackNumber != track_.Track || sector >= track_.Sectors) return;
    if ((h[2] ^ h[3] ^ h[4] ^ h[5]) != h[1]) {
      Fail(sector, SectorRead::HeaderChecksum);
      return;
    }
    Fail(sector, SectorRead::NoDataBlock);  // until its data block reads
    pending_ = sector;
  }

  void Data(std::size_t at, int sector) {
    if (track_.Reads[static_cast<std::size_t>(sector)] == SectorRead::Good) return;
    std::uint8_t d[g64::kDataBlockBytes];
    if (!circle_.Decode(at, d, sizeof d)) {
      Fail(sector, SectorRead::GcrError);
      return;
    }
    std::uint8_t sum = 0;
    for (std::size_t i = 1; i <= d64::kSectorSize; ++i) sum ^= d[i];
    if (sum != d[g64::kDataBlockBytes - 1]) {
      Fail(sector, SectorRead::DataChecksum);
      return;
    }
    std::copy_n(d + 1, d64::kSectorSize, track_.Bytes.begin() + sector * d64::kSectorSize);
    track_.Reads[static_cast<std::size_t>(sector)] = SectorRead::Good;
  }

  // Notes why a sector did not read, unless a copy of it read already.
  void Fail(int sector, SectorRead why) {
    SectorRead& read = track_.Reads[static_cast<std::size_t>(sector)];
    if (read != SectorRead::Good) read = why;
  }

  const BitCircle& circle_;
  DecodedTrack& track_;
  int pending_ = -1;
};

}  // namespace

void DecodeGcrTrack(std::span<const std::uint8_t> gcr, DecodedTrack& track) {
  track.Bytes.fill(0);
  if (gcr.empty()) {
    track.Reads.fill(SectorRead::NoTrack);
    return;
  }
  track.Reads.fill(SectorRead::HeaderNotFound);
  const BitCircle circle(gcr);
  SectorReader reader(circle, track);
  std::size_t first = 0;
  const std::size_t syncs = ForEachSync(gcr, [&](std::size_t at) {
    if (first == 0) first = at + 1;
    reader.Block(at);
  });
  if (syncs == 0) {
    track.Reads.fill(SectorRead::NoSync);
    return;
  }
  // A header near the stream's end has its data block after the first sync.
  if (reader.Pending() >= 0 && first != 0) reader.Block(first - 1);
}

}  // namespace velmarine::disk
