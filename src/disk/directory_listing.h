#pragma once

#include <string>
#include <vector>

#include "text/listing_line.h"

namespace velmarine {

// One shown directory slot.
struct DirectoryEntry {
  ListingLine BlocksColumn;  // 3 codes: block count, left-aligned, padded with 96
  ListingLine NameColumn;    // 18 codes: quote, name, closing quote, blanks; empty = no entry
  ListingLine TypeColumn;    // 4 codes: the type label
};

// The decoded directory of the current disk, as the C64 lists it.
struct DirectoryListing {
  static constexpr int kCapacity = 1025;  // entry slots 0..1024

  DirectoryListing() : Entries(kCapacity) {}

  ListingLine HeaderLine;               // 26 codes
  std::vector<DirectoryEntry> Entries;  // always kCapacity slots
  int LastEntry = -1;                   // last slot to show; -1 when none
  bool NoEntryRows = false;             // no entry row shown, picture one row shorter
  ListingLine FooterLine;               // 16 to 18 codes
  std::string HiddenText;               // header-block bytes 0xA7-0xFF, as UTF-8

  // Empties every column of every filled slot, the header and the footer; used
  // before each decode. Filled slots are those up to LastEntry and any filled
  // ones that follow without a gap (a listing filled by hand).
  void Clear();
};

}  // namespace velmarine
