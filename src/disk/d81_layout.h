#pragma once

#include <cstddef>
#include <cstdint>

namespace velmarine::disk::d81 {

// A D81 image holds a 1581's 80 tracks of 40 sectors; track 40 holds the
// header (sector 0), the BAM (sectors 1 and 2) and the directory (from sector 3).
inline constexpr std::int64_t kImageSize = 819200;
inline constexpr std::int64_t kImageSizeWithErrors = 822400;  // one error byte a sector appended
inline constexpr int kSectorsPerTrack = 40;
inline constexpr int kDirectoryTrack = 40;
inline constexpr std::int64_t kSectorSize = 256;
inline constexpr std::int64_t kTrack40 = (kDirectoryTrack - 1) * kSectorsPerTrack * kSectorSize;  // 399360
inline constexpr std::int64_t kTrack41 = kTrack40 + kSectorsPerTrack * kSectorSize;               // 409600

// Offsets within the header block (40/0).
inline constexpr std::int64_t kDiskName = 0x04;  // 16 bytes, padded with 0xA0
inline constexpr std::int64_t kDiskId = 0x16;    // 5 bytes: ID, fill, DOS type "3D"
inline constexpr std::int64_t kHiddenTextBegin = 0x1D;
inline constexpr std::int64_t kHiddenTextEnd = 0x100;

// The BAM: sector 1 for tracks 1-40, sector 2 for tracks 41-80; from offset
// 0x10 six bytes a track, the free count first.
inline constexpr int kFirstBamSector = 1;
inline constexpr int kTracksPerBamSector = 40;
inline constexpr int kTracks = 80;
inline constexpr std::int64_t kBamEntries = 0x10;
inline constexpr std::int64_t kBamEntrySize = 6;

inline constexpr int kFirstDirectorySector = 3;

// File type 5: a partition, listed as CBM.
inline constexpr std::uint8_t kPartitionType = 5;

}  // namespace velmarine::disk::d81
