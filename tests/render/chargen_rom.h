#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/picture.h"

using namespace velmarine::render;

namespace velmarine::test {

// The C64 character ROM of the corpus (4096 bytes: upper-case set at 0,
// lower-case set at 2048), or nothing when the corpus is missing.
inline std::vector<std::uint8_t> ReadChargenRom() {
  std::ifstream in(std::string(VELMARINE_CORPUS_DIR) + "/c64-chargen.bin", std::ios::binary);
  std::vector<std::uint8_t> rom((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return rom.size() == 4096 ? rom : std::vector<std::uint8_t>();
}

// Whether pixel (x, y) of glyph `code` of a set (0 upper, 1 lower) is set in the ROM.
inline bool RomPixel(const std::vector<std::uint8_t>& rom, int set, int code, int x, int y) {
  return (rom[static_cast<std::size_t>(2048 * set + 8 * code + y)] & (0x80 >> x)) != 0;
}

// The colours of each sheet: light pixels of glyphs 0-127, of 128-255, background.
struct SheetColours {
  Rgb LightNormal;
  Rgb LightReverse;
  Rgb Background;
};
inline constexpr SheetColours kUpperC64{{152, 155, 246}, {156, 156, 255}, {57, 57, 222}};
inline constexpr SheetColours kLowerC64{{154, 157, 249}, {155, 155, 248}, {57, 57, 222}};
inline constexpr SheetColours kBlackWhite{{0, 0, 0}, {0, 0, 0}, {255, 255, 255}};

// The expected colour of pixel (x, y) of glyph `code` in the sheet of a set.
inline Rgb ExpectedGlyphPixel(const std::vector<std::uint8_t>& rom, int set, const SheetColours& colours, int code,
                              int x, int y) {
  if (!RomPixel(rom, set, code, x, y)) return colours.Background;
  return code < 128 ? colours.LightNormal : colours.LightReverse;
}

}  // namespace velmarine::test

#define VELMARINE_REQUIRE_ROM(rom) \
  if ((rom).empty()) GTEST_SKIP() << "character ROM not found in " VELMARINE_CORPUS_DIR
