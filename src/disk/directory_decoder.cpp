#include "disk/directory_decoder.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "disk/d64_layout.h"
#include "text/latin1_text.h"
#include "text/screen_codes.h"

namespace velmarine {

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
  }
  return "read error";
}

SectorRead DirectoryTrackBytes::ReadOf(int sector) const {
  const auto s = static_cast<std::size_t>(sector);
  return s < Reads.size() ? Reads[s] : SectorRead::Good;
}

const std::uint8_t* DirectoryTrackBytes::Sector(int s, std::array<std::uint8_t, d64::kSectorSize>& spare) const {
  return SectorOf(Bytes, s, spare);
}

namespace {

constexpr std::uint16_t kQuote = 34;
constexpr std::uint16_t kPadding = 96;  // the C64 blank of 0xA0 padding

// ScreenCodeOf as a table: names are decoded a byte at a time, 16 to an entry.
constexpr std::array<std::uint16_t, 256> kScreenCodes = [] {
  std::array<std::uint16_t, 256> codes{};
  for (int b = 0; b < 256; ++b) codes[static_cast<std::size_t>(b)] = ScreenCodeOf(static_cast<std::uint8_t>(b));
  return codes;
}();

using TypeLabel = std::array<std::uint16_t, 4>;

// The type column for a file-type byte, as a 1541 lists it; nullptr for a
// byte without a label, which ends the listing.
const TypeLabel* TypeLabelOf(std::uint8_t type, bool listsPartitions) {
  static constexpr TypeLabel kDeleted{45, 45, 45, 96};  // ---  deleted or scratched
  static constexpr TypeLabel kClosed[] = {
      {4, 5, 12, 96},    // DEL
      {19, 5, 17, 96},   // SEQ
      {16, 18, 7, 96},   // PRG
      {21, 19, 18, 96},  // USR
      {18, 5, 12, 96},   // REL
  };
  static constexpr TypeLabel kLocked[] = {
      {4, 5, 12, 60},    // DEL<
      {19, 5, 17, 60},   // SEQ<
      {16, 18, 7, 60},   // PRG<
      {21, 19, 18, 60},  // USR<
      {18, 5, 12, 60},   // REL<
  };
  static constexpr TypeLabel kUnclosed[] = {
      {42, 19, 5, 17},   // *SEQ
      {42, 16, 18, 7},   // *PRG
      {42, 21, 19, 18},  // *USR
      {42, 18, 5, 12},   // *REL
  };
  static constexpr TypeLabel kPartition{3, 2, 13, 96};          // CBM
  static constexpr TypeLabel kLockedPartition{3, 2, 13, 60};    // CBM<
  static constexpr TypeLabel kUnclosedPartition{42, 3, 2, 13};  // *CBM
  if (listsPartitions) {
    if (type == 0x85) return &kPartition;
    if (type == 0xC5) return &kLockedPartition;
    if (type == 0x05) return &kUnclosedPartition;
  }
  if (type == 0x00) return &kDeleted;
  if (type >= 0x01 && type <= 0x04) return &kUnclosed[type - 0x01];
  if (type >= 0x80 && type <= 0x84) return &kClosed[type - 0x80];
  if (type >= 0xC0 && type <= 0xC4) return &kLocked[type - 0xC0];
  return nullptr;
}

void DecodeHeader(const Track18Bytes& image, DirectoryListing& listing) {
  std::array<std::uint8_t, d64::kNameLength> name;
  std::array<std::uint8_t, 5> id;
  for (std::size_t i = 0; i < name.size(); ++i) name[i] = image.At(d64::kDiskName + static_cast<std::int64_t>(i));
  for (std::size_t i = 0; i < id.size(); ++i) id[i] = image.At(d64::kDiskId + static_cast<std::int64_t>(i));
  DecodeHeaderLine(name, id, listing);
}

enum class EntryResult { Decoded, Skipped, EndOfListing };

// Fills an entry's columns and record. The name gets its closing quote in
// place of the first padding blank or after a name that fills all sixteen
// bytes, as the C64 lists it.
void FillEntry(std::span<const std::uint8_t, d64::kNameLength> nameBytes, std::uint8_t typeByte, const TypeLabel& type,
               std::uint16_t blocks, DirectoryEntry& entry) {
  // The name between two quotes; the closing one moves up over the padding.
  constexpr std::size_t kClosingQuote = d64::kNameLength + 1;
  const std::span<std::uint16_t> name = entry.NameColumn.Resize(d64::kNameLength + 2);
  name[0] = kQuote;
  std::size_t padding = kClosingQuote;
  for (std::size_t i = 0; i < d64::kNameLength; ++i) {
    const std::uint16_t code = kScreenCodes[nameBytes[i]];
    name[i + 1] = code;
    if (code == kPadding && padding == kClosingQuote) padding = i + 1;
  }
  name[padding] = kQuote;
  if (padding < kClosingQuote) name[kClosingQuote] = kPadding;

  entry.TypeColumn.assign(type);
  BlocksLabel(blocks, entry.BlocksColumn);
  entry.Record.TypeByte = typeByte;
  std::copy(nameBytes.begin(), nameBytes.end(), entry.Record.NameBytes.begin());
  entry.Record.Blocks = blocks;
}

// Decodes a 32-byte directory entry into slot index.
EntryResult DecodeEntry(std::span<const std::uint8_t, 32> bytes, int index, bool listsPartitions,
                        DirectoryListing& listing) {
  const TypeLabel* type = TypeLabelOf(bytes[d64::kEntryType], listsPartitions);
  if (type == nullptr) return EntryResult::EndOfListing;

  const std::span<const std::uint8_t, d64::kNameLength> nameBytes = bytes.subspan<d64::kEntryName, d64::kNameLength>();
  // An emptied slot; the first one is listed all the same, so that a freshly
  // formatted disk shows its one row.
  if (index > 0 && std::all_of(nameBytes.begin(), nameBytes.end(), [](std::uint8_t b) { return kScreenCodes[b] == 0; }))
    return EntryResult::Skipped;

  const auto blocks = static_cast<std::uint16_t>(bytes[d64::kEntryBlocks] | bytes[d64::kEntryBlocks + 1] << 8);
  FillEntry(nameBytes, bytes[d64::kEntryType], *type, blocks, listing.Entries[static_cast<std::size_t>(index)]);
  return EntryResult::Decoded;
}

// Follows the directory chain of a track as the drive does: from the first
// directory sector, whatever the header block's link says, to the sector each
// link names, until a link leaves the track, names no directory sector or
// closes a loop, or a sector cannot be read. Returns the number of slots it filled.
int WalkDirectory(const DirectoryTrackBytes& track, DirectoryListing& listing) {
  const DirectoryTrackLayout& layout = track.Layout;
  bool visited[256] = {};
  int index = 0;
  int current = layout.FirstDirectorySector;
  for (;;) {
    visited[current] = true;
    if (const SectorRead read = track.ReadOf(current); read != SectorRead::Good) {
      listing.ReadError = std::to_string(layout.Track) + "/" + std::to_string(current) + ": ";
      listing.ReadError += DescribeSectorRead(read);
      return index;
    }
    std::array<std::uint8_t, d64::kSectorSize> spare;
    const std::uint8_t* sector = track.Sector(current, spare);
    for (std::size_t k = 0; k < d64::kEntriesPerSector; ++k) {
      switch (DecodeEntry(std::span<const std::uint8_t, 32>(sector + k * d64::kEntrySize, 32), index,
                          layout.ListsPartitions, listing)) {
        case EntryResult::EndOfListing: return index;
        case EntryResult::Skipped: break;
        case EntryResult::Decoded:
          if (++index == DirectoryListing::kCapacity) return index;
          break;
      }
    }
    const std::uint8_t linkTrack = sector[0];
    const std::uint8_t linkSector = sector[1];
    if (linkTrack != layout.Track || linkSector < layout.FirstDirectorySector || linkSector >= layout.Sectors ||
        visited[linkSector])
      return index;
    current = linkSector;
  }
}

// The digits, then " BLOCKS FREE." and two blanks.
void AppendFooterCodes(std::string_view digits, ListingLine& footer) {
  for (char c : digits) footer.push_back(static_cast<std::uint16_t>(c));
  static constexpr std::uint16_t kSuffix[] = {96, 2, 12, 15, 3, 11, 19, 96, 6, 18, 5, 5, 46, 96, 96};
  for (std::uint16_t code : kSuffix) footer.push_back(code);
}

// Returns the count of free blocks.
int DecodeFooter(const Track18Bytes& image, ListingLine& footer) {
  // Counted as the 1541 counts them: tracks 1 to 35, the directory track left out.
  int total = 0;
  for (int track = 1; track <= d64::kFreeCountTracks; ++track)
    if (track != d64::kDirectoryTrack) total += image.At(d64::kFreeCounts + 4 * (track - 1));
  std::string digits = std::to_string(total);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  digits.resize(3);
  for (int i = 0; i < 2 && digits.size() > 1 && digits[0] == '0'; ++i) digits.erase(0, 1);
  AppendFooterCodes(digits, footer);
  return total;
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

DirectoryEntry DecodeEntryRecord(const EntryRecord& record) {
  DirectoryEntry entry;
  // Partitions are listed as a 1581 lists them; no other drive writes that type.
  if (const TypeLabel* type = TypeLabelOf(record.TypeByte, true))
    FillEntry(record.NameBytes, record.TypeByte, *type, record.Blocks, entry);
  return entry;
}

bool FillTapeEntry(std::span<const std::uint8_t, 16> nameBytes, std::uint8_t typeByte, std::uint16_t blocks,
                   DirectoryEntry& entry) {
  const TypeLabel* type = TypeLabelOf(typeByte, false);
  if (type == nullptr) return false;
  FillEntry(nameBytes, typeByte, *type, blocks, entry);
  return true;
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

void WalkDirectoryTrack(const DirectoryTrackBytes& track, DirectoryListing& listing) {
  // The walk fills slots without a gap, so the last one filled is the last shown.
  listing.LastEntry = WalkDirectory(track, listing) - 1;
}

void SetWholeCountFooter(int blocksFree, DirectoryListing& listing) {
  const std::string digits = std::to_string(blocksFree);
  AppendFooterCodes(digits, listing.FooterLine);
  listing.FooterCodesShown = std::max<std::size_t>(16, digits.size() + 13);  // " BLOCKS FREE." is 13 codes
  listing.BlocksFree = blocksFree;
}

void DecodeDirectory(const Track18Bytes& image, DirectoryListing& listing) { DecodeDirectory(image, {}, listing); }

void DecodeDirectory(const Track18Bytes& image, std::span<const SectorRead> reads, DirectoryListing& listing) {
  DecodeHeader(image, listing);
  const DirectoryTrackBytes track{image.Bytes(), k1541Directory, reads};
  // A header block that does not read ends the listing before its first entry.
  if (const SectorRead header = track.ReadOf(0); header != SectorRead::Good) {
    listing.ReadError = std::to_string(d64::kDirectoryTrack) + "/0: ";
    listing.ReadError += DescribeSectorRead(header);
  } else {
    WalkDirectoryTrack(track, listing);
  }
  listing.BlocksFree = DecodeFooter(image, listing.FooterLine);
}

std::string DecodeHiddenText(const Track18Bytes& image) {
  const std::int64_t begin = d64::kHiddenTextBegin - d64::kTrack18;
  const std::span<const std::uint8_t> bytes = image.Bytes();
  if (static_cast<std::int64_t>(bytes.size()) >= d64::kHiddenTextEnd - d64::kTrack18)
    return DecodeHiddenTextBytes(
        bytes.subspan(static_cast<std::size_t>(begin), d64::kHiddenTextEnd - d64::kHiddenTextBegin));
  std::array<std::uint8_t, d64::kHiddenTextEnd - d64::kHiddenTextBegin> copy;
  for (std::size_t i = 0; i < copy.size(); ++i)
    copy[i] = image.At(d64::kHiddenTextBegin + static_cast<std::int64_t>(i));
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

}  // namespace velmarine
