#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "text/listing_line.h"

namespace velmarine::disk {

// An entry's facts as the disk holds them, beside the columns that show them.
struct EntryRecord {
  std::uint8_t TypeByte = 0;                 // bits 0-2 the type (0x82 PRG), bit 6 locked, bit 7 closed
  std::array<std::uint8_t, 16> NameBytes{};  // PETSCII, padded with 0xA0
  std::uint16_t Blocks = 0;                  // both bytes of the count, as the column shows it
  // Where the file's data lie: the first block of its chain (a tape's: none,
  // its slot instead), and a REL file's side-sector chain and record length.
  std::uint8_t FirstTrack = 0;
  std::uint8_t FirstSector = 0;
  std::uint8_t SideTrack = 0;
  std::uint8_t SideSector = 0;
  std::uint8_t RecordLength = 0;  // a GEOS file's structure: 0 one chain, 1 VLIR records
  std::uint8_t GeosType = 0;      // a GEOS file's type (0: no GEOS file); its info block is at SideTrack/SideSector
  std::uint16_t TapeSlot = 0;     // the slot of a tape's directory that holds the file
};

// The header block's facts.
struct HeaderRecord {
  std::array<std::uint8_t, 16> NameBytes{};  // the disk name, PETSCII, padded with 0xA0
  std::array<std::uint8_t, 5> IdBytes{};     // the disk ID, a fill byte and the DOS type
  // A tape's name has 24 bytes (the last 8 here) and the tape no ID.
  bool TapeName = false;
  std::array<std::uint8_t, 8> TapeNameTail{};
};

// One shown directory slot.
struct DirectoryEntry {
  text::ListingLine BlocksColumn;  // 3 to 5 codes: block count, left-aligned, padded with 96 to 3
  text::ListingLine NameColumn;    // 18 codes: quote, name, closing quote, blanks; empty = no entry
  text::ListingLine TypeColumn;    // 4 codes: the type letters and a "<" or blank; 5 with a leading "*"
  EntryRecord Record;
};

// The cells a type column starts before the type's letters: the "*" of an
// unclosed file stands in the blank cell before them, as a C64 lists it, so
// the letters keep their column.
inline std::size_t TypeColumnLead(const text::ListingLine& typeColumn) {
  constexpr std::uint16_t kSplat = 42;
  return !typeColumn.empty() && typeColumn[0] == kSplat ? 1 : 0;
}

// One entry a listing shows: its slot (the row under the header it takes) and what it holds.
struct ShownEntry {
  int Slot;
  const DirectoryEntry& Entry;
};

// The entries a listing shows, in slot order (DirectoryListing::Shown): the
// slots up to LastShownSlot, none when NoEntryRows; a slot whose NameColumn is
// empty holds no entry and is passed over. Every walk over a listing's
// entries is this one, so they all clamp alike and leave out the same slots.
class ShownEntries {
 public:
  class Iterator {
   public:
    // The standard's names, so that the walk is a range to the library's algorithms too.
    using value_type = ShownEntry;           // NOLINT(readability-identifier-naming)
    using difference_type = std::ptrdiff_t;  // NOLINT(readability-identifier-naming)

    Iterator() = default;
    Iterator(const DirectoryEntry* entries, int slot, int end) : entries_(entries), slot_(slot), end_(end) {
      SkipEmpty();
    }
    ShownEntry operator*() const { return {slot_, entries_[slot_]}; }
    Iterator& operator++() {
      ++slot_;
      SkipEmpty();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const { return slot_ == other.slot_; }

   private:
    void SkipEmpty() {
      while (slot_ < end_ && entries_[slot_].NameColumn.empty()) ++slot_;
    }
    const DirectoryEntry* entries_ = nullptr;
    int slot_ = 0;
    int end_ = 0;
  };

  ShownEntries(const DirectoryEntry* entries, int end) : entries_(entries), end_(end) {}
  Iterator begin() const { return {entries_, 0, end_}; }
  Iterator end() const { return {entries_, end_, end_}; }

 private:
  const DirectoryEntry* entries_;
  int end_;  // one past the last slot shown
};

// The decoded directory of the current disk, as the C64 lists it.
struct DirectoryListing {
  static constexpr int kCapacity = 1025;  // entry slots 0..1024

  DirectoryListing() : Entries(kCapacity) {}

  text::ListingLine HeaderLine;  // 26 codes; 28 for a tape (its 24-byte name, no ID)
  HeaderRecord Header;
  std::vector<DirectoryEntry> Entries;  // always kCapacity slots
  int LastEntry = -1;                   // last slot to show; -1 when none
  bool NoEntryRows = false;             // no entry row shown, picture one row shorter
  text::ListingLine FooterLine;         // 15 to 20 codes
  // The footer codes the picture and the terminal listing draw: 16 for a
  // D64's "NNN BLOCKS FREE." (its trailing blanks fall away), the whole text
  // of a longer footer (a four-digit count, a tape's file count).
  std::size_t FooterCodesShown = 16;
  int BlocksFree = 0;      // as the drive counts them; a D64's footer shows up to three digits
  std::string HiddenText;  // the header block's spare bytes (a D64's 0xA7-0xFF), as UTF-8
  // The directory sector a drive could not read, and why ("18/4: ..."): the
  // listing ends there. Empty when every sector read.
  std::string ReadError;

  // The last slot the listing's rows run to: LastEntry, kept within the
  // slots (-1 when there is none). The picture's height counts it even
  // without entry rows.
  int LastShownSlot() const { return std::clamp(LastEntry, -1, static_cast<int>(Entries.size()) - 1); }
  // The entries the listing shows: the one walk every listing, export and search takes.
  ShownEntries Shown() const { return {Entries.data(), NoEntryRows ? 0 : LastShownSlot() + 1}; }

  // Empties every column of every filled slot, the header and the footer; used
  // before each decode. Filled slots are those up to LastEntry and any filled
  // ones that follow without a gap (a listing filled by hand).
  void Clear();
};

}  // namespace velmarine::disk
