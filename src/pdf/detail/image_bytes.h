/*
 * Reads single bytes and 16- or 32-bit integers in either byte order at an offset, each refusing
 * any read that would pass the end.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace velmarine::pdf {

// Bounds-checked reads of an image file's header fields: nullopt when the
// field does not lie wholly inside the bytes.

inline std::optional<std::uint8_t> ReadByte(std::span<const std::uint8_t> bytes, std::size_t at) {
  if (at >= bytes.size()) return std::nullopt;
  return bytes[at];
}

inline std::optional<std::uint16_t> ReadBigEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
  // Testing at > size first keeps size - at from wrapping around; with 5 bytes and at 4, one byte
  // remains, so nullopt.
  if (at > bytes.size() || bytes.size() - at < 2) return std::nullopt;
  return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

inline std::optional<std::uint32_t> ReadBigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
  if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
  // Each byte is widened to 32 bits before shifting: shifted as an int, a first byte of 0x80 or
  // more would overflow it.
  return (static_cast<std::uint32_t>(bytes[at]) << 24) | (static_cast<std::uint32_t>(bytes[at + 1]) << 16) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 8) | static_cast<std::uint32_t>(bytes[at + 3]);
}

inline std::optional<std::uint16_t> ReadLittleEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
  if (at > bytes.size() || bytes.size() - at < 2) return std::nullopt;
  // The first byte is the low one: bytes 0x34 0x12 read as 0x1234.
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

inline std::optional<std::uint32_t> ReadLittleEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
  if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

}  // namespace velmarine::pdf
