#pragma once

#include <cstdint>

namespace velmarine {

// Maps a PETSCII byte to the screen code of its normal glyph. The header adds
// 128 (reverse video), so a header byte 0x80 shows as 320.
constexpr std::uint16_t ScreenCodeOf(std::uint8_t b) {
  if (b < 0x40) return b;
  if (b < 0x80) return static_cast<std::uint16_t>(b - 64);
  if (b == 0x80) return 192;
  if (b < 0xC0) return static_cast<std::uint16_t>(b - 64);
  return static_cast<std::uint16_t>(b - 128);
}

}  // namespace velmarine
