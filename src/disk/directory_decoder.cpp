#include "disk/directory_decoder.h"

#include <string>

#include "disk/d64_layout.h"
#include "disk/latin1_text.h"
#include "disk/screen_codes.h"

namespace velmarine {

std::uint8_t Track18Bytes::At(std::int64_t offset) const {
  const std::int64_t i = offset - d64::kTrack18;
  if (i < 0 || i >= static_cast<std::int64_t>(bytes_.size())) return 0;
  return bytes_[static_cast<std::size_t>(i)];
}

namespace {

constexpr std::uint16_t kQuote = 34;
constexpr std::uint16_t kPadding = 96;  // the C64 blank of 0xA0 padding

// The type column for a file-type byte, as a 1541 lists it; false for a byte
// without a label, which ends the listing.
bool TypeLabel(std::uint8_t type, ListingLine& column) {
  std::uint16_t a, b, c, d;
  switch (type) {
    case 0x00: a = 45, b = 45, c = 45, d = 96; break;  // ---  deleted or scratched
    case 0x01: a = 42, b = 19, c = 5, d = 17; break;   // *SEQ unclosed
    case 0x02: a = 42, b = 16, c = 18, d = 7; break;   // *PRG
    case 0x03: a = 42, b = 21, c = 19, d = 18; break;  // *USR
    case 0x04: a = 42, b = 18, c = 5, d = 12; break;   // *REL
    case 0x80: a = 4, b = 5, c = 12, d = 96; break;    // DEL
    case 0x81: a = 19, b = 5, c = 17, d = 96; break;   // SEQ
    case 0x82: a = 16, b = 18, c = 7, d = 96; break;   // PRG
    case 0x83: a = 21, b = 19, c = 18, d = 96; break;  // USR
    case 0x84: a = 18, b = 5, c = 12, d = 96; break;   // REL
    case 0xC0: a = 4, b = 5, c = 12, d = 60; break;    // DEL< locked
    case 0xC1: a = 19, b = 5, c = 17, d = 60; break;   // SEQ<
    case 0xC2: a = 16, b = 18, c = 7, d = 60; break;   // PRG<
    case 0xC3: a = 21, b = 19, c = 18, d = 60; break;  // USR<
    case 0xC4: a = 18, b = 5, c = 12, d = 60; break;   // REL<
    default: return false;
  }
  column.clear();
  column.push_back(a);
  column.push_back(b);
  column.push_back(c);
  column.push_back(d);
  return true;
}

// The block count's low byte as up to three digit codes, padded with blanks.
void BlocksLabel(std::uint8_t n, ListingLine& column) {
  column.clear();
  if (n >= 100) column.push_back(static_cast<std::uint16_t>('0' + n / 100));
  if (n >= 10) column.push_back(static_cast<std::uint16_t>('0' + n / 10 % 10));
  column.push_back(static_cast<std::uint16_t>('0' + n % 10));
  while (column.size() < 3) column.push_back(kPadding);
}

void DecodeHeader(const Track18Bytes& image, ListingLine& header) {
  header.push_back(48);   // drive 0
  header.push_back(32);
  header.push_back(162);  // reverse quote
  for (int i = 0; i < 16; ++i) header.push_back(ScreenCodeOf(image.At(d64::kDiskName + i)) + 128);
  header.push_back(162);
  header.push_back(160);
  for (int i = 0; i < 5; ++i) header.push_back(ScreenCodeOf(image.At(d64::kDiskId + i)) + 128);
}

enum class EntryResult { Decoded, Skipped, EndOfListing };

// Decodes the entry whose file-type byte is at offset into slot index.
EntryResult DecodeEntry(const Track18Bytes& image, std::int64_t offset, int index, DirectoryListing& listing) {
  ListingLine type;
  if (!TypeLabel(image.At(offset), type)) return EntryResult::EndOfListing;

  std::uint16_t name[16];
  bool allZero = true;
  for (int i = 0; i < 16; ++i) {
    name[i] = ScreenCodeOf(image.At(offset + 3 + i));
    allZero = allZero && name[i] == 0;
  }
  // An emptied slot; the first one is listed all the same, so that a freshly
  // formatted disk shows its one row.
  if (allZero && index > 0) return EntryResult::Skipped;

  DirectoryEntry& entry = listing.Entries[static_cast<std::size_t>(index)];
  entry.TypeColumn = type;
  entry.NameColumn.clear();
  entry.NameColumn.push_back(kQuote);
  for (std::uint16_t code : name) entry.NameColumn.push_back(code);
  BlocksLabel(image.At(offset + 28), entry.BlocksColumn);
  return EntryResult::Decoded;
}

// Follows the directory chain of track 18 as the 1541 does: from sector 1,
// whatever the header block's link says, to the sector each link names, until
// a link leaves the track, names no directory sector or closes a loop.
// Returns the slot index it stopped at.
int WalkDirectory(const Track18Bytes& image, DirectoryListing& listing) {
  bool visited[d64::kTrack18Sectors] = {};
  int index = 0;
  int sector = d64::kFirstDirectorySector;
  for (;;) {
    visited[sector] = true;
    const std::int64_t start = d64::kTrack18 + sector * d64::kSectorSize;
    for (int k = 0; k < d64::kEntriesPerSector; ++k) {
      switch (DecodeEntry(image, start + d64::kEntrySize * k + 2, index, listing)) {
        case EntryResult::EndOfListing: return index;
        case EntryResult::Skipped: break;
        case EntryResult::Decoded:
          if (index == DirectoryListing::kCapacity - 1) return index;
          ++index;
          break;
      }
    }
    const std::uint8_t linkTrack = image.At(start);
    const std::uint8_t linkSector = image.At(start + 1);
    if (linkTrack != d64::kDirectoryTrack || linkSector < d64::kFirstDirectorySector ||
        linkSector >= d64::kTrack18Sectors || visited[linkSector])
      return index;
    sector = linkSector;
  }
}

void CloseNames(DirectoryListing& listing, int stopIndex) {
  auto& entries = listing.Entries;
  if (stopIndex == 0) {
    const ListingLine& name = entries[0].NameColumn;
    bool emptyName = name.size() == 17 && name[0] == kQuote;
    for (std::size_t i = 1; emptyName && i < name.size(); ++i) emptyName = name[i] == 0;
    if (emptyName) {
      entries[0].NameColumn.clear();
      listing.NoEntryRows = true;
    }
  }

  // The closing quote takes the place of the first padding blank, as the C64 lists it.
  for (DirectoryEntry& entry : entries) {
    ListingLine& name = entry.NameColumn;
    if (name.empty()) continue;
    bool replaced = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (name[i] == kPadding) {
        name.set(i, kQuote);
        name.push_back(kPadding);
        replaced = true;
        break;
      }
    }
    if (!replaced) name.push_back(kQuote);
  }

  int last = stopIndex;
  for (int i = 0; i < DirectoryListing::kCapacity; ++i) {
    if (entries[static_cast<std::size_t>(i)].NameColumn.empty()) {
      last = i - 1;
      break;
    }
  }
  // The walk can stop one past the last slot; never name a slot that does not exist.
  if (last > DirectoryListing::kCapacity - 1) last = DirectoryListing::kCapacity - 1;
  listing.LastEntry = last;
}

void DecodeFooter(const Track18Bytes& image, ListingLine& footer) {
  // Counted as the 1541 counts them: tracks 1 to 35, the directory track left out.
  int total = 0;
  for (int track = 1; track <= d64::kFreeCountTracks; ++track)
    if (track != d64::kDirectoryTrack) total += image.At(d64::kFreeCounts + 4 * (track - 1));
  std::string digits = std::to_string(total);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  digits.resize(3);
  for (int i = 0; i < 2 && digits.size() > 1 && digits[0] == '0'; ++i) digits.erase(0, 1);
  for (char c : digits) footer.push_back(static_cast<std::uint16_t>(c));
  static constexpr std::uint16_t kSuffix[] = {96, 2, 12, 15, 3, 11, 19, 96, 6, 18, 5, 5, 46, 96, 96};
  for (std::uint16_t code : kSuffix) footer.push_back(code);
}

}  // namespace

void DecodeDirectory(const Track18Bytes& image, DirectoryListing& listing) {
  DecodeHeader(image, listing.HeaderLine);
  const int stopIndex = WalkDirectory(image, listing);
  CloseNames(listing, stopIndex);
  DecodeFooter(image, listing.FooterLine);
}

std::string DecodeHiddenText(const Track18Bytes& image) {
  std::string latin1;
  for (std::int64_t off = d64::kHiddenTextBegin; off < d64::kHiddenTextEnd; ++off) {
    const std::uint8_t b = image.At(off);
    latin1.push_back(b == 0x00 || b == 0x0A || b == 0x0D ? ' ' : static_cast<char>(b));
  }
  const auto first = latin1.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = latin1.find_last_not_of(' ');
  return Latin1ToUtf8(std::string_view(latin1).substr(first, last - first + 1));
}

}  // namespace velmarine
