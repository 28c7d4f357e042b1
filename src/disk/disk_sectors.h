#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "disk/image_format.h"
#include "disk/image_region.h"

namespace velmarine::disk {

// Whether a sector could be read, and if not why (as the drive reports it).
// Sectors of plain images always read; a G64's are decoded from their GCR
// stream and an image with error bytes says which the drive could not read.
enum class SectorRead : std::uint8_t {
  Good,
  NoTrack,         // the image holds no data for the track
  NoSync,          // 21: no sync on the track
  HeaderNotFound,  // 20: no header block names the sector
  NoDataBlock,     // 22: no data block follows its header
  DataChecksum,    // 23
  GcrError,        // 24: a 5-bit group that is no GCR code
  HeaderChecksum,  // 27
  IdMismatch,      // 29: the sector's header names another disk ID
};
std::string_view DescribeSectorRead(SectorRead read);

// The read an image's error byte records for its sector: the codes a drive
// cannot read past (20-24, 27 and 29, stored as the error number less 18);
// every other byte (0 and 1 for no error, the write errors 25 and 26, 28) reads.
SectorRead SectorReadOfErrorByte(std::uint8_t code);

// Where the tracks and sectors of a block image (a format whose row says Blocks) lie: sector
// by sector, track 1 first, then one error byte a sector when the image has
// them.
struct BlockGeometry {
  ImageFormat Format = ImageFormat::D64;
  int Tracks = 35;
  bool ErrorBytes = false;

  int SectorsOn(int track) const;
  // The sector's index from 1/0 on; -1 for a track or sector the disk lacks.
  std::int64_t SectorIndex(int track, int sector) const;
  std::int64_t TrackOffset(int track) const { return SectorIndex(track, 0) * 256; }
  std::int64_t TotalSectors() const { return SectorIndex(Tracks, SectorsOn(Tracks) - 1) + 1; }
  std::int64_t ErrorBytesOffset() const { return TotalSectors() * 256; }
};

// The geometry of a block image of this format and size: a D64 of 196608 or
// 197376 bytes has 40 tracks, 175531 or 197376 bytes error bytes; a D71 of
// 351062 and a D81 of 822400 bytes have error bytes.
BlockGeometry BlockGeometryOf(ImageFormat format, std::int64_t imageSize);

// The sectors a directory walk reads. A sector the region does not hold yet
// is noted in Missing(), for a reader that can fetch it and decode again.
class DiskSectors {
 public:
  virtual ~DiskSectors() = default;
  // Whether the disk has the sector: a link to any other ends a chain.
  virtual bool Has(int track, int sector) const = 0;
  // The sector's 256 bytes; nullptr when it did not read (`read` says why)
  // or when the region does not hold it (`read` stays Good, Missing() names it).
  virtual const std::uint8_t* Read(int track, int sector, SectorRead& read) = 0;
  ByteRange Missing() const { return missing_; }

 protected:
  ByteRange missing_;
};

// The sectors of a block image held in a region.
class BlockImageSectors final : public DiskSectors {
 public:
  explicit BlockImageSectors(const ImageRegion& region)
      : region_(region), geometry_(BlockGeometryOf(region.Format(), region.ImageSize())) {}
  bool Has(int track, int sector) const override;
  const std::uint8_t* Read(int track, int sector, SectorRead& read) override;
  const BlockGeometry& Geometry() const { return geometry_; }

 private:
  const ImageRegion& region_;
  BlockGeometry geometry_;
};

// The sectors of one track held apart from any image (track 18 of a G64
// decoded, or bytes a test gives), each with its read; other tracks are not on
// this disk.
class TrackSectors final : public DiskSectors {
 public:
  TrackSectors(int track, std::span<const std::uint8_t> bytes, std::span<const SectorRead> reads = {}, int sectors = 19)
      : track_(track), sectors_(sectors), bytes_(bytes), reads_(reads) {}
  bool Has(int track, int sector) const override;
  const std::uint8_t* Read(int track, int sector, SectorRead& read) override;

 private:
  int track_;
  int sectors_;
  std::span<const std::uint8_t> bytes_;
  std::span<const SectorRead> reads_;
  std::array<std::uint8_t, 256> spare_{};
};

}  // namespace velmarine::disk
