#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmarine::disk::t64 {

// The 64-byte header of a T64 tape image.
inline constexpr std::string_view kSignature = "C64";  // "C64 tape image file", "C64S tape file", ...
inline constexpr std::int64_t kSlotCount = 34;         // 2 bytes, low byte first
inline constexpr std::int64_t kTapeName = 40;          // 24 bytes, padded with blanks
inline constexpr std::size_t kTapeNameLength = 24;
inline constexpr std::int64_t kHeaderSize = 64;

// Then the directory: 32-byte slots.
inline constexpr std::int64_t kSlotSize = 32;
inline constexpr std::size_t kSlotEntryType = 0;     // 0 a free slot
inline constexpr std::size_t kSlotFileType = 1;      // the C64 file type (0x82 PRG), often 0 or 1
inline constexpr std::size_t kSlotStartAddress = 2;  // the load address, low byte first
inline constexpr std::size_t kSlotEndAddress = 4;    // one past the last byte loaded (often wrong)
inline constexpr std::size_t kSlotDataOffset = 8;    // 4 bytes, low byte first
inline constexpr std::size_t kSlotName = 16;         // 16 bytes, padded with blanks (0x20)

// The most slots a load reads: a listing holds 1025 entries.
inline constexpr std::int64_t kMostSlots = 1024;
inline constexpr std::int64_t kDirectoryReadEnd = kHeaderSize + kMostSlots * kSlotSize;

// A file copied to disk takes its 2-byte load address and 254 data bytes a block.
inline constexpr std::int64_t kLoadAddressSize = 2;
inline constexpr std::int64_t kBlockDataSize = 254;

}  // namespace velmarine::disk::t64
