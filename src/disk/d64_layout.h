#pragma once

#include <cstddef>
#include <cstdint>

namespace velmarine::d64 {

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
inline constexpr std::size_t kEntryType = 2;     // file type: bits 0-2 the type, bit 6 locked, bit 7 closed
inline constexpr std::size_t kEntryName = 5;     // kNameLength bytes, padded with 0xA0
inline constexpr std::size_t kNameLength = 16;   // a file's name, and the disk's
inline constexpr std::size_t kEntryBlocks = 30;  // block count, low byte first

// Everything a load reads lies in [kTrack18, kReadEnd): track 18.
inline constexpr std::int64_t kReadEnd = kTrack19;

// Smallest file taken as a disk image.
inline constexpr std::int64_t kMinimumImageSize = 100000;

}  // namespace velmarine::d64
