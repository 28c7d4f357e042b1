#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "disk/directory_listing.h"
#include "disk/disk_sectors.h"
#include "disk/image_region.h"

namespace velmarine::disk {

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

// Where a drive starts its directory.
struct DirectoryTrackLayout {
  int Track;                 // the directory track
  int FirstDirectorySector;  // where the chain starts, whatever the header's link says
  bool ListsPartitions;      // type 5 listed as CBM (a 1581)
};
inline constexpr DirectoryTrackLayout k1541Directory{18, 1, false};
inline constexpr DirectoryTrackLayout k1581Directory{40, 3, true};

// Decodes the header line, the directory chain, LastEntry and the
// blocks-free footer of a 1541 disk into a listing that the caller has
// cleared, its chain read from `sectors` (any track they hold). Returns the
// bytes the walk needed and `sectors` did not hold (empty when none). The
// hidden text is decoded separately (it is shown before the walk).
ByteRange DecodeDirectory(const Track18Bytes& image, DiskSectors& sectors, DirectoryListing& listing);
// The same with track 18 all there is.
void DecodeDirectory(const Track18Bytes& image, DirectoryListing& listing);

// The header line from a header's name and ID bytes.
void DecodeHeaderLine(std::span<const std::uint8_t> name16, std::span<const std::uint8_t> id5,
                      DirectoryListing& listing);
// Walks the directory chain from its first sector into slots 0 on and sets
// LastEntry, following each link to any sector the disk has, each sector
// once; a link to track 0 or to a sector the disk lacks ends it, and a sector
// that cannot be read ends it too, named in ReadError. A header block that
// cannot be read ends it before its first entry. Returns the bytes it needed
// and `sectors` did not hold (empty when none).
ByteRange WalkDirectory(DiskSectors& sectors, const DirectoryTrackLayout& layout, DirectoryListing& listing);
// The footer "<n> BLOCKS FREE." with every digit of the count, and sets BlocksFree.
void SetWholeCountFooter(int blocksFree, DirectoryListing& listing);
// A 1541 disk's free blocks: tracks 1 to 35 from the header block's counts,
// the directory track left out, and tracks 36 to 40 of a 40-track disk from
// the BAM its DOS keeps there (ExtraTrackBam).
int D64BlocksFree(const Track18Bytes& image, int tracks);
// Where a 40-track disk keeps the BAM of tracks 36-40: the area (SpeedDOS's
// at 0xC0, else DolphinDOS's at 0xAC) whose five entries each count exactly
// the free sectors their bitmap marks (at most 17) and that marks any;
// none (-1) when neither does.
std::int64_t ExtraTrackBam(const Track18Bytes& image);

// The columns of one entry rebuilt from its record (type byte, name bytes,
// block count), as a walk shows them in the first slot: what a catalogue keeps
// is enough to print the entry again.
DirectoryEntry DecodeEntryRecord(const EntryRecord& record);

// The header line's name cells: reverse quote, the 16 name codes in reverse
// video (24 for a tape), reverse quote.
text::ListingLine HeaderNameCells(const HeaderRecord& header);
// The header line's ID cells: the disk ID, fill byte and DOS type in reverse
// video; none for a tape.
text::ListingLine HeaderIdCells(const HeaderRecord& header);

// The header block's spare bytes as text (ISO 8859-1, returned as UTF-8),
// with 0x00, LF and CR shown as blanks and surrounding blanks trimmed. The
// bytes of a 40-track disk's extra BAM (at `extraBam`, -1 for none) are
// not text: they show as blanks.
std::string DecodeHiddenText(const Track18Bytes& image, std::int64_t extraBam = -1);
std::string DecodeHiddenTextBytes(std::span<const std::uint8_t> bytes);

// The screen code a C64 shows for a PETSCII byte in a listing.
std::uint16_t ListingScreenCode(std::uint8_t petscii);
// The type column of a file-type byte, as a drive lists it: three dashes for
// 0; else three letters from the low nibble (DEL, SEQ, PRG, USR, REL, CBM for
// a 1581's partition, "???" for the rest), after a "*" when bit 7 (closed)
// is clear and before a "<" when bit 6 (locked) is set, else a blank.
void TypeColumnOf(std::uint8_t typeByte, bool listsPartitions, text::ListingLine& column);
// Fills an entry from a name and a file type as a 1541 lists them.
void FillTapeEntry(std::span<const std::uint8_t, 16> nameBytes, std::uint8_t typeByte, std::uint16_t blocks,
                   DirectoryEntry& entry);
// The blocks column for a count: its digits, padded with blanks to three.
void BlocksLabel(std::uint16_t n, text::ListingLine& column);

}  // namespace velmarine::disk
