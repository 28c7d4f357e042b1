#include "disk/directory_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <span>
#include <string>

#include "disk/d64_layout.h"
#include "text/latin1_text.h"
#include "text/screen_codes.h"

namespace velmarine::disk {

using text::Latin1ToUtf8;
using text::ListingLine;
using text::ScreenCodeOf;

std::uint8_t Track18Bytes::At(std::int64_t offset) const {
  const std::int64_t i = offset - d64::kTrack18;
  if (i < 0 || i >= static_cast<std::int64_t>(bytes_.size())) return 0;
  return bytes_[static_cast<std::size_t>(i)];
}

namespace {

// Sector s of a track's bytes: in place when they hold all of it, else copied
// into spare with the bytes they lack read as 0.
const std::uint8_t* SectorOf(std::span<const std::uint8_t> bytes, int s,
                             std::array<std::uint8_t, d64::kSectorSize>& spare) {
  const std::size_t begin = static_cast<std::size_t>(s) * d64::kSectorSize;
  if (begin + d64::kSectorSize <= bytes.size()) return bytes.data() + begin;
  spare.fill(0);
  if (begin < bytes.size())
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(begin), bytes.size() - begin, spare.begin());
  return spare.data();
}

}  // namespace

const std::uint8_t* Track18Bytes::Sector(int s, std::array<std::uint8_t, d64::kSectorSize>& spare) const {
  return SectorOf(bytes_, s, spare);
}

namespace {

constexpr std::uint16_t kQuote = 34;
constexpr std::uint16_t kPadding = 96;       // the C64 blank of 0xA0 padding
constexpr std::uint8_t kPaddingByte = 0xA0;  // pads a name; the first ends it

// ScreenCodeOf as a table: names are decoded a byte at a time, 16 to an entry.
constexpr std::array<std::uint16_t, 256> kScreenCodes = [] {
  std::array<std::uint16_t, 256> codes{};
  for (int b = 0; b < 256; ++b) codes[static_cast<std::size_t>(b)] = ScreenCodeOf(static_cast<std::uint8_t>(b));
  return codes;
}();

constexpr std::uint16_t kSplat = 42;   // "*": an unclosed file
constexpr std::uint16_t kLocked = 60;  // "<"

void DecodeHeader(const Track18Bytes& image, DirectoryListing& listing) {
  std::array<std::uint8_t, d64::kNameLength> name;
  std::array<std::uint8_t, 5> id;
  for (std::size_t i = 0; i < name.size(); ++i) name[i] = image.At(d64::kDiskName + static_cast<std::int64_t>(i));
  for (std::size_t i = 0; i < id.size(); ++i) id[i] = image.At(d64::kDiskId + static_cast<std::int64_t>(i));
  DecodeHeaderLine(name, id, listing);
}

enum class EntryResult { Decoded, Skipped };

// Fills an entry's columns and record. The name gets its closing quote in
// place of the first padding byte 0xA0 or after a name that fills all sixteen
// bytes, as the drive lists it: a 0xE0, which shows as the same blank, is a
// character of the name.
void FillEntry(std::span<const std::uint8_t, d64::kNameLength> nameBytes, std::uint8_t typeByte, bool listsPartitions,
               std::uint16_t blocks, DirectoryEntry& entry) {
  // The name between two quotes; the closing one moves up over the padding.
  constexpr std::size_t kClosingQuote = d64::kNameLength + 1;
  const std::span<std::uint16_t> name = entry.NameColumn.Resize(d64::kNameLength + 2);
  name[0] = kQuote;
  std::size_t padding = kClosingQuote;
  for (std::size_t i = 0; i < d64::kNameLength; ++i) {
    name[i + 1] = kScreenCodes[nameBytes[i]];
    if (nameBytes[i] == kPaddingByte && padding == kClosingQuote) padding = i + 1;
  }
  name[padding] = kQuote;
  if (padding < kClosingQuote) name[kClosingQuote] = kPadding;

  TypeColumnOf(typeByte, listsPartitions, entry.TypeColumn);
  BlocksLabel(blocks, entry.BlocksColumn);
  entry.Record.TypeByte = typeByte;
  std::copy(nameBytes.begin(), nameBytes.end(), entry.Record.NameBytes.begin());
  entry.Record.Blocks = blocks;
}

// Decodes a 32-byte directory entry into slot index.
EntryResult DecodeEntry(std::span<const std::uint8_t, 32> bytes, int index, bool listsPartitions,
                        DirectoryListing& listing) {
  const std::span<const std::uint8_t, d64::kNameLength> nameBytes = bytes.subspan<d64::kEntryName, d64::kNameLength>();
  // An emptied slot; the first one is listed all the same, so that a freshly
  // formatted disk shows its one row.
  if (index > 0 && std::all_of(nameBytes.begin(), nameBytes.end(), [](std::uint8_t b) { return kScreenCodes[b] == 0; }))
    return EntryResult::Skipped;

  const auto blocks = static_cast<std::uint16_t>(bytes[d64::kEntryBlocks] | bytes[d64::kEntryBlocks + 1] << 8);
  DirectoryEntry& entry = listing.Entries[static_cast<std::size_t>(index)];
  FillEntry(nameBytes, bytes[d64::kEntryType], listsPartitions, blocks, entry);
  EntryRecord& record = entry.Record;
  record.FirstTrack = bytes[d64::kEntryFirstTrack];
  record.FirstSector = bytes[d64::kEntryFirstSector];
  record.SideTrack = bytes[d64::kEntrySideTrack];
  record.SideSector = bytes[d64::kEntrySideSector];
  record.RecordLength = bytes[d64::kEntryRecordLength];
  record.GeosType = bytes[d64::kEntryGeosType];
  record.TapeSlot = 0;
  return EntryResult::Decoded;
}

// Follows the directory chain as the drive does: from the first directory
// sector, whatever the header block's link says, to the sector each link
// names on any track, until a link names track 0 or a sector the disk lacks,
// closes a loop, or a sector cannot be read. Returns the number of slots it filled.
std::size_t SectorKey(int track, int sector) {
  return static_cast<std::size_t>(track) * 256 + static_cast<std::size_t>(sector);
}

int FollowChain(DiskSectors& disk, const DirectoryTrackLayout& layout, DirectoryListing& listing) {
  std::bitset<256 * 256> visited;
  int index = 0;
  int track = layout.Track;
  int current = layout.FirstDirectorySector;
  for (;;) {
    visited.set(SectorKey(track, current));
    SectorRead read = SectorRead::Good;
    const std::uint8_t* sector = disk.Read(track, current, read);
    if (read != SectorRead::Good) {
      listing.ReadError = std::to_string(track) + "/" + std::to_string(current) + ": ";
      listing.ReadError += DescribeSectorRead(read);
      return index;
    }
    if (sector == nullptr) return index;  // not held: the caller fetches it
    for (std::size_t k = 0; k < d64::kEntriesPerSector; ++k) {
      if (DecodeEntry(std::span<const std::uint8_t, 32>(sector + k * d64::kEntrySize, 32), index,
                      layout.ListsPartitions, listing) == EntryResult::Decoded &&
          ++index == DirectoryListing::kCapacity)
        return index;
    }
    const int linkTrack = sector[0];
    const int linkSector = sector[1];
    if (linkTrack == 0 || !disk.Has(linkTrack, linkSector) || visited.test(SectorKey(linkTrack, linkSector)))
      return index;
    track = linkTrack;
    current = linkSector;
  }
}

// The digits, then " BLOCKS FREE." and two blanks.
void AppendFooterCodes(std::string_view digits, ListingLine& footer) {
  for (char c : digits) footer.push_back(static_cast<std::uint16_t>(c));
  static constexpr std::uint16_t kSuffix[] = {96, 2, 12, 15, 3, 11, 19, 96, 6, 18, 5, 5, 46, 96, 96};
  for (std::uint16_t code : kSuffix) footer.push_back(code);
}

}  // namespace

ListingLine HeaderNameCells(const HeaderRecord& header) {
  ListingLine cells;
  cells.push_back(162);  // reverse quote
  for (const std::uint8_t b : header.NameBytes) cells.push_back(kScreenCodes[b] + 128);
  if (header.TapeName)
    for (const std::uint8_t b : header.TapeNameTail) cells.push_back(kScreenCodes[b] + 128);
  cells.push_back(162);
  return cells;
}

ListingLine HeaderIdCells(const HeaderRecord& header) {
  ListingLine cells;
  if (header.TapeName) return cells;
  for (const std::uint8_t b : header.IdBytes) cells.push_back(kScreenCodes[b] + 128);
  return cells;
}

std::uint16_t ListingScreenCode(std::uint8_t petscii) { return kScreenCodes[petscii]; }

void TypeColumnOf(std::uint8_t typeByte, bool listsPartitions, ListingLine& column) {
  column.clear();
  if (typeByte == 0) {
    for (const std::uint16_t code : {45, 45, 45, 96}) column.push_back(code);  // ---  deleted or scratched
    return;
  }
  using Letters = std::array<std::uint16_t, 3>;
  static constexpr Letters kLetters[] = {
      {4, 5, 12},    // DEL
      {19, 5, 17},   // SEQ
      {16, 18, 7},   // PRG
      {21, 19, 18},  // USR
      {18, 5, 12},   // REL
  };
  static constexpr Letters kPartition{3, 2, 13};  // CBM
  static constexpr Letters kUnknown{63, 63, 63};  // ???
  const std::size_t kind = typeByte & 0x0F;
  const Letters& letters = kind < std::size(kLetters)     ? kLetters[kind]
                           : kind == 5 && listsPartitions ? kPartition
                                                          : kUnknown;
  if ((typeByte & 0x80) == 0) column.push_back(kSplat);
  for (const std::uint16_t code : letters) column.push_back(code);
  column.push_back((typeByte & 0x40) != 0 ? kLocked : kPadding);
}

DirectoryEntry DecodeEntryRecord(const EntryRecord& record) {
  DirectoryEntry entry;
  // Partitions are listed as a 1581 lists them; no other drive writes that type.
  FillEntry(record.NameBytes, record.TypeByte, true, record.Blocks, entry);
  return entry;
}

void FillTapeEntry(std::span<const std::uint8_t, 16> nameBytes, std::uint8_t typeByte, std::uint16_t blocks,
                   DirectoryEntry& entry) {
  FillEntry(nameBytes, typeByte, false, blocks, entry);
}

void DecodeHeaderLine(std::span<const std::uint8_t> name16, std::span<const std::uint8_t> id5,
                      DirectoryListing& listing) {
  HeaderRecord& record = listing.Header;
  std::copy_n(name16.begin(), std::min(name16.size(), record.NameBytes.size()), record.NameBytes.begin());
  std::copy_n(id5.begin(), std::min(id5.size(), record.IdBytes.size()), record.IdBytes.begin());
  ListingLine& header = listing.HeaderLine;
  header.push_back(48);  // drive 0
  header.push_back(32);
  for (const std::uint16_t code : HeaderNameCells(record)) header.push_back(code);
  if (record.TapeName) return;
  header.push_back(160);
  for (const std::uint16_t code : HeaderIdCells(record)) header.push_back(code);
}

ByteRange WalkDirectory(DiskSectors& sectors, const DirectoryTrackLayout& layout, DirectoryListing& listing) {
  // A header block that does not read ends the listing before its first entry.
  SectorRead header = SectorRead::Good;
  if (sectors.Read(layout.Track, 0, header) == nullptr && header != SectorRead::Good) {
    listing.ReadError = std::to_string(layout.Track) + "/0: ";
    listing.ReadError += DescribeSectorRead(header);
    return sectors.Missing();
  }
  // The walk fills slots without a gap, so the last one filled is the last shown.
  listing.LastEntry = FollowChain(sectors, layout, listing) - 1;
  return sectors.Missing();
}

void SetWholeCountFooter(int blocksFree, DirectoryListing& listing) {
  const std::string digits = std::to_string(blocksFree);
  AppendFooterCodes(digits, listing.FooterLine);
  listing.FooterCodesShown = std::max<std::size_t>(16, digits.size() + 13);  // " BLOCKS FREE." is 13 codes
  listing.BlocksFree = blocksFree;
}

std::int64_t ExtraTrackBam(const Track18Bytes& image) {
  for (const std::int64_t area : {d64::kSpeedDosBam, d64::kDolphinDosBam}) {
    bool consistent = true;
    bool anyFree = false;
    for (int i = 0; i < d64::kExtraTracks && consistent; ++i) {
      const std::int64_t at = area + 4 * i;
      const std::uint32_t map = image.At(at + 1) | image.At(at + 2) << 8 | image.At(at + 3) << 16;
      const int free = image.At(at);
      consistent = free <= d64::SectorsOnTrack(d64::kFortyTracks) &&
                   (map >> d64::SectorsOnTrack(d64::kFortyTracks)) == 0 && std::popcount(map) == free;
      anyFree = anyFree || free != 0;
    }
    if (consistent && anyFree) return area;
  }
  return -1;
}

int D64BlocksFree(const Track18Bytes& image, int tracks) {
  // Counted as the 1541 counts them: tracks 1 to 35, the directory track left out.
  int total = 0;
  for (int track = 1; track <= d64::kFreeCountTracks; ++track)
    if (track != d64::kDirectoryTrack) total += image.At(d64::kFreeCounts + 4 * (track - 1));
  if (tracks > d64::kTracks)
    if (const std::int64_t area = ExtraTrackBam(image); area >= 0)
      for (int i = 0; i < d64::kExtraTracks; ++i) total += image.At(area + 4 * i);
  return total;
}

ByteRange DecodeDirectory(const Track18Bytes& image, DiskSectors& sectors, DirectoryListing& listing) {
  DecodeHeader(image, listing);
  return WalkDirectory(sectors, k1541Directory, listing);
}

void DecodeDirectory(const Track18Bytes& image, DirectoryListing& listing) {
  TrackSectors track18(d64::kDirectoryTrack, image.Bytes());
  DecodeDirectory(image, track18, listing);
  SetWholeCountFooter(D64BlocksFree(image, d64::kTracks), listing);
}

std::string DecodeHiddenText(const Track18Bytes& image, std::int64_t extraBam) {
  const std::int64_t begin = d64::kHiddenTextBegin - d64::kTrack18;
  const std::span<const std::uint8_t> bytes = image.Bytes();
  if (extraBam < 0 && static_cast<std::int64_t>(bytes.size()) >= d64::kHiddenTextEnd - d64::kTrack18)
    return DecodeHiddenTextBytes(
        bytes.subspan(static_cast<std::size_t>(begin), d64::kHiddenTextEnd - d64::kHiddenTextBegin));
  std::array<std::uint8_t, d64::kHiddenTextEnd - d64::kHiddenTextBegin> copy;
  for (std::size_t i = 0; i < copy.size(); ++i) {
    const std::int64_t at = d64::kHiddenTextBegin + static_cast<std::int64_t>(i);
    copy[i] = extraBam >= 0 && at >= extraBam && at < extraBam + d64::kExtraBamSize ? 0 : image.At(at);
  }
  return DecodeHiddenTextBytes(copy);
}

std::string DecodeHiddenTextBytes(std::span<const std::uint8_t> bytes) {
  // Most disks hold no text here: find its ends first, so that they cost no string.
  char latin1[256];
  const std::size_t size = std::min(bytes.size(), sizeof latin1);
  std::size_t first = size;
  std::size_t last = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = bytes[i];
    latin1[i] = b == 0x00 || b == 0x0A || b == 0x0D ? ' ' : static_cast<char>(b);
    if (latin1[i] == ' ') continue;
    if (first == size) first = i;
    last = i;
  }
  if (first == size) return {};
  return Latin1ToUtf8(std::string_view(latin1 + first, last - first + 1));
}

// The block count (0-65535) as its digit codes, padded with blanks to three.
void BlocksLabel(std::uint16_t n, ListingLine& column) {
  column.clear();
  std::uint16_t digits[5];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<std::uint16_t>('0' + n % 10);
    n = static_cast<std::uint16_t>(n / 10);
  } while (n != 0);
  while (count > 0) column.push_back(digits[--count]);
  while (column.size() < 3) column.push_back(kPadding);
}

}  // namespace velmarine::disk
