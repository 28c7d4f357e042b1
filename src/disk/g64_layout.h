#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmarine::disk::g64 {

// The header of a G64 image: signature, version, number of half-tracks, the
// largest track size, then a table of 4-byte track offsets (0 = none).
inline constexpr std::string_view kSignature = "GCR-1541";
inline constexpr std::int64_t kHalfTrackCount = 9;
inline constexpr std::int64_t kLargestTrackSize = 10;  // 2 bytes, low byte first
inline constexpr std::int64_t kTrackOffsets = 12;
inline constexpr std::int64_t kTrackOffsetSize = 4;

// Full track n is half-track 2 (n - 1): track 18 is entry 34 of the table.
inline constexpr int kDirectoryTrack = 18;
inline constexpr int kDirectoryHalfTrack = 2 * (kDirectoryTrack - 1);
inline constexpr std::int64_t kDirectoryTrackOffset = kTrackOffsets + kDirectoryHalfTrack * kTrackOffsetSize;  // 148
// The least of the header an image must have: the table up to track 18.
inline constexpr std::int64_t kHeaderReadEnd = kDirectoryTrackOffset + kTrackOffsetSize;  // 152
// The whole table of 84 half-tracks (tracks 1 to 42), which a load reads.
inline constexpr int kMostTracks = 42;
inline constexpr std::int64_t kTrackTableEnd = kTrackOffsets + 2 * kMostTracks * kTrackOffsetSize;  // 348

// At a track's offset: a 2-byte length (low byte first), then that many GCR bytes.
inline constexpr std::int64_t kTrackLengthSize = 2;
inline constexpr std::int64_t kLongestTrack = 0xFFFF;

// A sync: at least ten 1-bits in a row.
inline constexpr int kSyncBits = 10;

// Blocks after a sync, as plain bytes once GCR-decoded (4 plain bytes in 5 GCR bytes).
inline constexpr std::uint8_t kHeaderBlockId = 0x08;  // then checksum, sector, track, ID2, ID1
inline constexpr std::size_t kHeaderBlockBytes = 6;   // the part a read checks
inline constexpr std::uint8_t kDataBlockId = 0x07;    // then 256 data bytes and their XOR checksum
inline constexpr std::size_t kDataBlockBytes = 258;

}  // namespace velmarine::disk::g64
