#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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
  std::span<const std::uint8_t> Bytes() const { return bytes_; }

 private:
  std::span<const std::uint8_t> bytes_;
};

// How a drive walks its directory track.
struct DirectoryTrackLayout {
  int Track;                 // the track number links name
  int Sectors;               // sectors on the track
  int FirstDirectorySector;  // where the chain starts, whatever the header's link says
  bool ListsPartitions;      // type 5 listed as CBM (a 1581)
};
inline constexpr DirectoryTrackLayout k1541Directory{18, 19, 1, false};
inline constexpr DirectoryTrackLayout k1581Directory{40, 40, 3, true};

// Whether a sector of a directory track could be read, and if not why (as
// the 1541 reports it). Sectors of plain images always read.
enum class SectorRead : std::uint8_t {
  Good,
  NoTrack,         // the image holds no data for the track
  NoSync,          // 21: no sync on the track
  HeaderNotFound,  // 20: no header block names the sector
  NoDataBlock,     // 22: no data block follows its header
  DataChecksum,    // 23
  GcrError,        // 24: a 5-bit group that is no GCR code
  HeaderChecksum,  // 27
};
std::string_view DescribeSectorRead(SectorRead read);

// A directory track's sectors from sector 0 on, and, for an image whose
// sectors can fail to read, each sector's state (empty: all read).
struct DirectoryTrackBytes {
  std::span<const std::uint8_t> Bytes;
  DirectoryTrackLayout Layout;
  std::span<const SectorRead> Reads = {};

  SectorRead ReadOf(int sector) const;
  const std::uint8_t* Sector(int s, std::array<std::uint8_t, 256>& spare) const;
};

// Decodes the header line, the directory chain, the closing quotes, LastEntry
// and the blocks-free footer into a listing that the caller has cleared.
// The hidden text is decoded separately (it is shown before the walk).
void DecodeDirectory(const Track18Bytes& image, DirectoryListing& listing);
// The same for a track whose sectors can fail to read (one state a sector).
void DecodeDirectory(const Track18Bytes& image, std::span<const SectorRead> reads, DirectoryListing& listing);

// The header line from a header's name and ID bytes.
void DecodeHeaderLine(std::span<const std::uint8_t> name16, std::span<const std::uint8_t> id5,
                      DirectoryListing& listing);
// Walks the chain of a directory track into slots 0 on and sets LastEntry;
// a sector that cannot be read ends the walk and is named in ReadError.
void WalkDirectoryTrack(const DirectoryTrackBytes& track, DirectoryListing& listing);
// The footer "<n> BLOCKS FREE." with the whole count, as a 1571 or 1581
// shows it (a D64 keeps its three-digit rule), and sets BlocksFree.
void SetWholeCountFooter(int blocksFree, DirectoryListing& listing);

// The columns of one entry rebuilt from its record (type byte, name bytes,
// block count), as a walk shows them in the first slot: what a catalogue keeps
// is enough to print the entry again. An entry whose type byte has no label
// comes back with empty columns.
DirectoryEntry DecodeEntryRecord(const EntryRecord& record);

// The header line's name cells: reverse quote, the 16 name codes in reverse
// video (24 for a tape), reverse quote.
ListingLine HeaderNameCells(const HeaderRecord& header);
// The header line's ID cells: the disk ID, fill byte and DOS type in reverse
// video; none for a tape.
ListingLine HeaderIdCells(const HeaderRecord& header);

// The header block's spare bytes as text (ISO 8859-1, returned as UTF-8),
// with 0x00, LF and CR shown as blanks and surrounding blanks trimmed.
std::string DecodeHiddenText(const Track18Bytes& image);
std::string DecodeHiddenTextBytes(std::span<const std::uint8_t> bytes);

// The screen code a C64 shows for a PETSCII byte in a listing.
std::uint16_t ListingScreenCode(std::uint8_t petscii);
// Fills an entry from a name and a file type a 1541 lists (closed, locked
// or unclosed); false, leaving it as it was, for a type it does not list.
bool FillTapeEntry(std::span<const std::uint8_t, 16> nameBytes, std::uint8_t typeByte, std::uint16_t blocks,
                   DirectoryEntry& entry);
// The blocks column for a count: its digits, padded with blanks to three.
void BlocksLabel(std::uint16_t n, ListingLine& column);

}  // namespace velmarine
