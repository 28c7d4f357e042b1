#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmarine::io {

// A picture of few colours as the PNG and PDF writers both store it: its
// 24-bit pixels as indexes into a palette of its own colours, packed at the
// fewest bits a pixel that hold them.

inline constexpr std::size_t kMostPaletteColours = 256;

// Fills indices with one palette index a pixel of rgb (R, G, B a pixel) and
// palette with the colours (R, G, B each) in the order they first appear;
// false when there are more than 256.
bool IndexColours(std::span<const std::uint8_t> rgb, std::vector<std::uint8_t>& indices,
                  std::vector<std::uint8_t>& palette);

// The fewest bits a pixel (1, 2, 4 or 8) that hold the indexes of `colours` colours.
std::size_t IndexBits(std::size_t colours);

// Packs a row of `width` indexes, one a byte, at `bits` bits a pixel (1, 2,
// 4 or 8), each byte filled from its high bits down. `to` may be `from` or
// lie before it: each byte is written after the pixels it takes were read.
void PackIndexRow(const std::uint8_t* from, std::size_t width, std::size_t bits, std::uint8_t* to);

}  // namespace velmarine::io
