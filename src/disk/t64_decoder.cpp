// A T64 tape image: the tape name, one entry a used slot, each file's length
// in the blocks it would take on disk.
#include <algorithm>
#include <array>

#include "disk/directory_decoder.h"
#include "disk/format_table.h"
#include "disk/image_decoders.h"
#include "disk/image_file_reads.h"
#include "disk/t64_layout.h"

namespace velmarine::disk {

using text::ListingLine;

namespace {

constexpr std::uint8_t kPrg = 0x82;

std::uint32_t Le(std::span<const std::uint8_t> b, std::size_t at, std::size_t size) {
  std::uint32_t v = 0;
  for (std::size_t i = size; i-- > 0;) v = v << 8 | b[at + i];
  return v;
}

struct Slot {
  std::size_t At;  // in the directory bytes
  std::uint32_t DataOffset;
};

// The slots the directory holds: as many as the header says (or uses, when
// it says fewer), no more than the image and a listing hold.
std::int64_t SlotCount(std::span<const std::uint8_t> head, std::int64_t imageSize) {
  const std::int64_t said = std::max(Le(head, t64::kSlotCount, 2), Le(head, t64::kSlotCount + 2, 2));
  const std::int64_t inImage = std::max<std::int64_t>(0, (imageSize - t64::kHeaderSize) / t64::kSlotSize);
  return std::min({said, inImage, t64::kMostSlots});
}

// Blocks a file of `bytes` data bytes takes on disk: its load address too, 254 bytes a block.
std::uint16_t DiskBlocks(std::int64_t bytes) {
  const std::int64_t blocks = (bytes + t64::kLoadAddressSize + t64::kBlockDataSize - 1) / t64::kBlockDataSize;
  return static_cast<std::uint16_t>(std::min<std::int64_t>(blocks, 0xFFFF));
}

// The footer "<n> FILES ON TAPE." ("1 FILE ON TAPE."): a tape has no blocks to be free.
void TapeFooter(int files, ListingLine& footer) {
  for (const char c : std::to_string(files)) footer.push_back(static_cast<std::uint16_t>(c));
  static constexpr std::uint16_t kFiles[] = {96, 6, 9, 12, 5, 19};
  for (std::size_t i = 0; i < std::size(kFiles) - (files == 1 ? 1 : 0); ++i) footer.push_back(kFiles[i]);
  static constexpr std::uint16_t kOnTape[] = {96, 15, 14, 96, 20, 1, 16, 5, 46};
  for (const std::uint16_t code : kOnTape) footer.push_back(code);
}

}  // namespace

LoadOutcome ReadT64Listed(const ImageFileReads& file, ImageRegion& region) {
  if (const LoadOutcome r = file.ReadRange(region, 0, t64::kHeaderSize); r != LoadOutcome::Loaded) return r;
  if (CheckFormat(region) != LoadOutcome::Loaded) return LoadOutcome::Loaded;
  const std::span<const std::uint8_t> header = region.Range(0, t64::kHeaderSize);
  const std::int64_t slots = std::min<std::int64_t>(
      std::max(Le(header, t64::kSlotCount, 2), Le(header, t64::kSlotCount + 2, 2)), t64::kMostSlots);
  return file.ReadRange(region, t64::kHeaderSize, slots * t64::kSlotSize);
}

ByteRange DecodeT64Image(const ImageRegion& region, DirectoryListing& listing) {
  const std::span<const std::uint8_t> head = region.Range(0, t64::kHeaderSize);
  if (head.empty()) return {};
  listing.Header.TapeName = true;
  std::copy_n(head.begin() + t64::kTapeName + 16, listing.Header.TapeNameTail.size(),
              listing.Header.TapeNameTail.begin());
  DecodeHeaderLine(head.subspan(t64::kTapeName, 16), {}, listing);

  const std::int64_t count = SlotCount(head, region.ImageSize());
  const std::span<const std::uint8_t> directory = region.Range(t64::kHeaderSize, count * t64::kSlotSize);
  std::array<Slot, t64::kMostSlots> used;
  std::array<std::uint32_t, t64::kMostSlots> offsets;
  std::size_t n = 0;
  for (std::size_t at = 0; at < directory.size(); at += t64::kSlotSize) {
    if (directory[at + t64::kSlotEntryType] == 0) continue;  // a free slot
    used[n] = {at, Le(directory, at + t64::kSlotDataOffset, 4)};
    offsets[n] = used[n].DataOffset;
    ++n;
  }
  // Many tapes carry a wrong end address: a file runs to the next file's data
  // or to the end of the image.
  std::sort(offsets.begin(), offsets.begin() + static_cast<std::ptrdiff_t>(n));
  int index = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Slot& slot = used[i];
    const auto next =
        std::upper_bound(offsets.begin(), offsets.begin() + static_cast<std::ptrdiff_t>(n), slot.DataOffset);
    // A truncated tape ends its last files early.
    const std::int64_t end = next == offsets.begin() + static_cast<std::ptrdiff_t>(n)
                                 ? region.ImageSize()
                                 : std::min(region.ImageSize(), static_cast<std::int64_t>(*next));
    const std::int64_t bytes = std::max<std::int64_t>(0, end - static_cast<std::int64_t>(slot.DataOffset));
    const std::uint8_t stored = directory[slot.At + t64::kSlotFileType];
    // Many tapes hold 0 or 1 here: a file the drive could not name is a program.
    const std::uint8_t type = (stored & 0x80) != 0 ? stored : kPrg;
    DirectoryEntry& entry = listing.Entries[static_cast<std::size_t>(index)];
    const auto name = directory.subspan(slot.At + t64::kSlotName).first<16>();
    FillTapeEntry(name, type, DiskBlocks(bytes), entry);
    entry.Record.FirstTrack = entry.Record.FirstSector = entry.Record.SideTrack = entry.Record.SideSector = 0;
    entry.Record.RecordLength = entry.Record.GeosType = 0;
    entry.Record.TapeSlot = static_cast<std::uint16_t>(slot.At / t64::kSlotSize);
    ++index;
  }
  listing.LastEntry = index - 1;
  TapeFooter(index, listing.FooterLine);
  listing.FooterCodesShown = std::max<std::size_t>(16, listing.FooterLine.size());
  return {};
}

}  // namespace velmarine::disk
