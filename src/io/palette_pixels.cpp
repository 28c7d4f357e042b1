#include "io/palette_pixels.h"

#include <array>
#include <cstring>
#include <utility>

namespace velmarine::io {

namespace {

// A small open-addressing map from 24-bit colours to palette indices.
class ColourIndex {
 public:
  // The colour's index, adding it; -1 once a 257th colour turns up.
  int IndexOf(std::uint32_t rgb, std::vector<std::uint8_t>& palette) {
    std::size_t slot = (rgb * 2654435761u) >> (32 - kBits);
    while (keys_[slot] != 0) {
      if (keys_[slot] == rgb + 1) return indices_[slot];
      slot = (slot + 1) & (kSlots - 1);
    }
    const std::size_t count = palette.size() / 3;
    if (count == kMostPaletteColours) return -1;
    keys_[slot] = rgb + 1;
    indices_[slot] = static_cast<std::uint8_t>(count);
    palette.insert(palette.end(), {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                   static_cast<std::uint8_t>(rgb)});
    return indices_[slot];
  }

 private:
  static constexpr int kBits = 10;
  static constexpr std::size_t kSlots = std::size_t{1} << kBits;  // at most a quarter full
  std::array<std::uint32_t, kSlots> keys_{};                      // colour + 1; 0 = free
  std::array<std::uint8_t, kSlots> indices_{};
};

}  // namespace

bool IndexColours(std::span<const std::uint8_t> rgb, std::vector<std::uint8_t>& indices,
                  std::vector<std::uint8_t>& palette) {
  palette.clear();
  indices.resize(rgb.size() / 3);
  ColourIndex index;
  // The last two colours met, with their indices: a listing's glyphs switch
  // between two colours all along a line, and these answer without the map.
  std::uint32_t previous = 0xFFFFFFFF;  // no colour
  std::uint32_t other = 0xFFFFFFFF;
  int previousIndex = 0;
  int otherIndex = 0;
  const std::uint8_t* pixel = rgb.data();
  std::uint8_t* out = indices.data();
  for (std::size_t i = 0; i < indices.size(); ++i, pixel += 3) {
    const std::uint32_t colour = (std::uint32_t{pixel[0]} << 16) | (std::uint32_t{pixel[1]} << 8) | pixel[2];
    if (colour != previous) {
      std::swap(previous, other);
      std::swap(previousIndex, otherIndex);
      if (colour != previous) {
        previousIndex = index.IndexOf(colour, palette);
        if (previousIndex < 0) return false;
        previous = colour;
      }
    }
    out[i] = static_cast<std::uint8_t>(previousIndex);
  }
  return true;
}

std::size_t IndexBits(std::size_t colours) { return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8; }

void PackIndexRow(const std::uint8_t* from, std::size_t width, std::size_t bits, std::uint8_t* to) {
  if (bits == 8) {
    if (to != from) std::memmove(to, from, width);
    return;
  }
  const std::size_t firstShift = 8 - bits;
  std::size_t shift = firstShift;
  std::uint8_t packed = 0;
  for (std::size_t x = 0; x < width; ++x) {
    packed = static_cast<std::uint8_t>(packed | from[x] << shift);
    if (shift == 0) {
      *to++ = packed;
      packed = 0;
      shift = firstShift;
    } else {
      shift -= bits;
    }
  }
  if (shift != firstShift) *to = packed;
}

}  // namespace velmarine::io
