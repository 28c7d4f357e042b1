#pragma once

#include <cstdint>

#include "disk/d64_layout.h"

namespace velmarine::disk::d71 {

// A D71 image holds a 1571's two sides: tracks 1-35 laid out as on a D64,
// then tracks 36-70 laid out the same way (track 53 is the second side's track 18).
inline constexpr std::int64_t kImageSize = 349696;
inline constexpr std::int64_t kImageSizeWithErrors = 351062;  // one error byte a sector appended
inline constexpr std::int64_t kSecondSide = 174848;           // track 36

// Byte 3 of the header block: bit 7 set on a double-sided disk.
inline constexpr std::int64_t kSidesFlag = d64::kTrack18 + 3;
inline constexpr std::uint8_t kDoubleSided = 0x80;

// Free-sector counts of tracks 36-70: one byte a track in the header block.
inline constexpr std::int64_t kSecondSideFreeCounts = d64::kTrack18 + 0xDD;
inline constexpr int kFirstSecondSideTrack = 36;
inline constexpr int kLastTrack = 70;
inline constexpr int kSecondSideDirectoryTrack = 53;  // reserved, as track 18 is

// The second side's sector bitmaps: track 53 sector 0, three bytes a track from track 36.
inline constexpr std::int64_t kSecondSideBam = kSecondSide + d64::kTrack18;  // 266240
inline constexpr std::int64_t kBitmapBytes = 3;
inline constexpr std::int64_t kSecondSideBamEnd = kSecondSideBam + d64::kSectorSize;

// The header block's spare bytes end where the second side's counts begin.
inline constexpr std::int64_t kHiddenTextEnd = kSecondSideFreeCounts;

}  // namespace velmarine::disk::d71
