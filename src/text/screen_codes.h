#pragma once

#include <cstdint>

namespace velmarine::text {

// Maps a PETSCII byte to the screen code of the glyph a C64 prints for it. The
// header adds 128 (reverse video), so a header byte 0x80 shows as 320.
// 0x60-0x7F print as the graphics of 0xC0-0xDF (screen codes 64-95) and 0xFF
// as pi (94), as the C64's own PETSCII-to-screen-code conversion has them.
constexpr std::uint16_t ScreenCodeOf(std::uint8_t b) {
  if (b < 0x40) return b;
  if (b < 0x60) return static_cast<std::uint16_t>(b - 64);
  if (b < 0x80) return static_cast<std::uint16_t>(b - 32);
  if (b == 0xFF) return 94;
  if (b == 0x80) return 192;
  if (b < 0xC0) return static_cast<std::uint16_t>(b - 64);
  return static_cast<std::uint16_t>(b - 128);
}

}  // namespace velmarine::text
