#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/d64_builder.h"

namespace velmarine::test {

// Builds D71 images in memory: a freshly formatted double-sided disk whose
// first side is a D64Builder's disk.
class D71Builder {
 public:
  static constexpr std::size_t kImageSize = 349696;
  static constexpr std::size_t kSecondSideBam = 174848 + 91392;  // 53/0

  D71Builder();
  D64Builder& Side1() { return side1_; }
  // Free count of a second-side track (36-70) in the header block.
  D71Builder& SecondSideCount(int track, std::uint8_t count);
  // Sets every second-side count to 0, as some writers leave them.
  D71Builder& ClearSecondSideCounts();
  // The bitmap of a second-side track on 53/0 (bit n: sector n is free).
  D71Builder& SecondSideBitmap(int track, std::uint32_t bits);
  D71Builder& SingleSided();  // clears bit 7 of header byte 3

  std::vector<std::uint8_t> Bytes() const;
  std::string WriteTo(const std::string& path) const;

 private:
  D64Builder side1_;
  std::vector<std::uint8_t> side2_;
};

// Builds D81 images: a freshly formatted 1581 disk (3160 blocks free), its
// directory on 40/3.
class D81Builder {
 public:
  static constexpr std::size_t kImageSize = 819200;
  static std::size_t SectorOffset(int sector) { return 399360 + 256 * static_cast<std::size_t>(sector); }

  D81Builder();
  D81Builder& DiskName(std::string_view name);
  D81Builder& DiskId(std::string_view id5);
  D81Builder& FreeCount(int track, std::uint8_t count);  // track 1..80
  D81Builder& SectorLink(int sector, std::uint8_t track, std::uint8_t nextSector);
  D81Builder& Entry(int sector, int k, std::uint8_t type, std::string_view name, std::uint16_t blocks);
  // count files "FILE1", "FILE2", ... (PRG, blocks = number) from 40/3 on,
  // eight a sector, the sectors linked in order.
  D81Builder& Files(int count);
  std::uint8_t& At(std::size_t offset) { return image_[offset]; }
  D81Builder& Size(std::size_t size);

  const std::vector<std::uint8_t>& Bytes() const { return image_; }
  std::string WriteTo(const std::string& path) const;

 private:
  std::vector<std::uint8_t> image_;
};

// Builds T64 tape images: a header, a directory of slots and the files' data.
class T64Builder {
 public:
  explicit T64Builder(int slots = 30);
  T64Builder& TapeName(std::string_view name);  // padded with blanks to 24
  T64Builder& Signature(std::string_view signature);
  // A used slot with its file: `size` data bytes; the end address is written
  // as start + size unless `endAddress` names another.
  T64Builder& File(std::string_view name, std::size_t size, std::uint8_t c64Type = 0x82, int endAddress = -1);
  T64Builder& FreeSlot();
  T64Builder& UsedCount(int used);  // overrides the count the header states
  T64Builder& TrailingBytes(std::size_t n);

  std::vector<std::uint8_t> Bytes() const;
  std::string WriteTo(const std::string& path) const;

 private:
  struct Slot {
    bool Used = false;
    std::string Name;
    std::size_t Size = 0;
    std::uint8_t Type = 0x82;
    int EndAddress = -1;
  };
  int slotCount_;
  int usedOverride_ = -1;
  std::string signature_ = "C64 tape image file";
  std::string tapeName_;
  std::vector<Slot> slots_;
  std::size_t trailing_ = 0;
};

// What goes wrong with a sector in a G64 built by G64Builder.
enum class GcrFault { None, Missing, DataChecksum, HeaderChecksum, NoDataBlock, BadGcrCode };

// Builds G64 images whose track 18 is a 1541's GCR encoding of a D64's track 18.
class G64Builder {
 public:
  // track18: 19 sectors of 256 bytes (a D64's bytes 91392-96255).
  explicit G64Builder(const std::vector<std::uint8_t>& track18);
  static G64Builder FromD64(const std::vector<std::uint8_t>& d64);

  G64Builder& Fault(int sector, GcrFault fault);
  // Starts the stream `bytes` into the track, so that the last sectors run past its end.
  G64Builder& Rotate(std::size_t bytes);
  // Shifts the whole stream by `bits` (1-7): syncs no longer on byte boundaries.
  G64Builder& ShiftBits(int bits);
  // A half-track 18.5 holding other data, as some images carry.
  G64Builder& WithHalfTrack();
  G64Builder& HalfTrackCount(int count);
  // Track 18's table entry points at `offset` instead of its data.
  G64Builder& TrackOffset(std::uint32_t offset);
  G64Builder& Signature(std::string_view signature);

  std::vector<std::uint8_t> Bytes() const;
  std::string WriteTo(const std::string& path) const;

  // The GCR stream of track 18 as built (before Rotate and ShiftBits).
  std::vector<std::uint8_t> Track18Gcr() const;

 private:
  std::vector<std::uint8_t> track18_;
  std::array<GcrFault, 19> faults_{};
  std::size_t rotate_ = 0;
  int shift_ = 0;
  bool halfTrack_ = false;
  int halfTracks_ = 84;
  long trackOffset_ = -1;
  std::string signature_ = "GCR-1541";
};

std::string WriteBytes(const std::vector<std::uint8_t>& bytes, const std::string& path);

// Writes a directory sector at image offset `at`: its link and eight closed
// PRG entries named "FILE<first>" to "FILE<first + 7>", one block each.
void WriteDirectorySector(std::vector<std::uint8_t>& image, std::size_t at, std::uint8_t linkTrack,
                          std::uint8_t linkSector, int first);

// Three disks a search meets, written into folder:
//   plain.d64   SIMON, ELITE, SIMS
//   small.d64   too small to be a disk
//   cut.d64     SIMPLE in 18/1, which leads to 18/4, whose error byte says it did not read
void WriteSearchedDisks(const std::string& folder);

}  // namespace velmarine::test
