#pragma once

#include <cstddef>
#include <cstdint>

namespace velmarine::disk::d64 {

// Byte offsets into a D64 image (1541 layout: tracks 1-17 hold 21 sectors of
// 256 bytes, so track 18, the directory track, begins at 17 * 21 * 256).
inline constexpr std::int64_t kTrack18 = 91392;
inline constexpr std::int64_t kSectorSize = 256;
inline constexpr std::int64_t kTrack19 = kTrack18 + 19 * kSectorSize;  // 96256

inline constexpr std::int64_t kFreeCounts = kTrack18 + 4;  // 4 bytes a track, from track 1
inline constexpr int kFreeCountTracks = 35;
inline constexpr int kDirectoryTrack = 18;
inline constexpr std::int64_t kDiskName = kTrack18 + 0x90;         // 16 bytes
inline constexpr std::int64_t kDiskId = kTrack18 + 0xA2;           // 5 bytes: ID, fill, DOS type
inline constexpr std::int64_t kHiddenTextBegin = kTrack18 + 0xA7;  // 91559
inline constexpr std::int64_t kHiddenTextEnd = kTrack18 + 0x100;   // 91648, exclusive

// Directory sectors: track 18 holds sectors 0 (the header block) to 18; each
// directory sector starts with its link and holds eight 32-byte entries.
inline constexpr int kTrack18Sectors = 19;
inline constexpr int kFirstDirectorySector = 1;
inline constexpr std::size_t kEntriesPerSector = 8;
inline constexpr std::size_t kEntrySize = 32;

// Offsets within a 32-byte entry (the first entry of a sector shares its
// first two bytes with the sector's link).
inline constexpr std::size_t kEntryType = 2;        // file type: bits 0-2 the type, bit 6 locked, bit 7 closed
inline constexpr std::size_t kEntryName = 5;        // kNameLength bytes, padded with 0xA0
inline constexpr std::size_t kNameLength = 16;      // a file's name, and the disk's
inline constexpr std::size_t kEntryBlocks = 30;     // block count, low byte first
inline constexpr std::size_t kEntryFirstTrack = 3;  // the first block of the file's chain
inline constexpr std::size_t kEntryFirstSector = 4;
inline constexpr std::size_t kEntrySideTrack = 21;  // a REL file's first side sector
inline constexpr std::size_t kEntrySideSector = 22;
inline constexpr std::size_t kEntryRecordLength = 23;  // a REL file's record length (GEOS: the file's structure)
inline constexpr std::size_t kEntryGeosType = 24;      // a GEOS file's type, 0 for none

// A block of a file: a link (track, sector) to the next block, then 254 data
// bytes. The last block links to track 0; its sector byte is the offset of
// its last data byte.
inline constexpr std::size_t kBlockData = 2;
inline constexpr std::size_t kBlockDataSize = 254;

// Everything a load reads lies in [kTrack18, kReadEnd): track 18.
inline constexpr std::int64_t kReadEnd = kTrack19;

// Smallest file taken as a disk image.
inline constexpr std::int64_t kMinimumImageSize = 100000;

// The sizes a D64 comes in: 35 tracks (683 sectors) or 40 (768), each with
// or without one error byte a sector appended.
inline constexpr std::int64_t kImageSize = 174848;
inline constexpr std::int64_t kImageSizeWithErrors = 175531;
inline constexpr std::int64_t kFortyTrackSize = 196608;
inline constexpr std::int64_t kFortyTrackSizeWithErrors = 197376;
inline constexpr int kTracks = 35;
inline constexpr int kFortyTracks = 40;

// A 40-track disk keeps the BAM of tracks 36-40 in its header block, four
// bytes a track (free count, then a three-byte bitmap), where its DOS puts it:
// SpeedDOS at 0xC0-0xD3, DolphinDOS at 0xAC-0xBF.
inline constexpr std::int64_t kSpeedDosBam = kTrack18 + 0xC0;
inline constexpr std::int64_t kDolphinDosBam = kTrack18 + 0xAC;
inline constexpr int kExtraTracks = 5;
inline constexpr std::int64_t kExtraBamSize = 4 * kExtraTracks;

// Sectors on track t (1-40) of a 1541 disk, by its speed zone.
constexpr int SectorsOnTrack(int track) {
  if (track <= 17) return 21;
  if (track <= 24) return 19;
  if (track <= 30) return 18;
  return 17;
}

}  // namespace velmarine::disk::d64
