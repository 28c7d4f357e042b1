#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "disk/directory_listing.h"

namespace velmarine {

// The bytes a load reads: track 18 (image offsets d64::kTrack18 up to d64::kReadEnd).
class Track18Bytes {
 public:
  explicit Track18Bytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // The byte at an absolute image offset; offsets outside the region read as 0
  // (a load always has the whole track, but the decoder must not trust its caller for that).
  std::uint8_t At(std::int64_t offset) const;
  // The 256 bytes of sector s of track 18, read the same way: in place when
  // the region holds them all, else copied into `spare` with the rest as 0.
  const std::uint8_t* Sector(int s, std::array<std::uint8_t, 256>& spare) const;

 private:
  std::span<const std::uint8_t> bytes_;
};

// Decodes the header line, the directory chain, the closing quotes, LastEntry
// and the blocks-free footer into a listing that the caller has cleared.
// The hidden text is decoded separately (it is shown before the walk).
void DecodeDirectory(const Track18Bytes& image, DirectoryListing& listing);

// The columns of one entry rebuilt from its record (type byte, name bytes,
// block count), as a walk shows them in the first slot: what a catalogue keeps
// is enough to print the entry again. An entry whose type byte has no label
// comes back with empty columns.
DirectoryEntry DecodeEntryRecord(const EntryRecord& record);

// The header line's name cells: reverse quote, the 16 name codes in reverse
// video, reverse quote.
ListingLine HeaderNameCells(const HeaderRecord& header);
// The header line's ID cells: the disk ID, fill byte and DOS type in reverse video.
ListingLine HeaderIdCells(const HeaderRecord& header);

// The header block's spare bytes as text (ISO 8859-1, returned as UTF-8),
// with 0x00, LF and CR shown as blanks and surrounding blanks trimmed.
std::string DecodeHiddenText(const Track18Bytes& image);

}  // namespace velmarine
