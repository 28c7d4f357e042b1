#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "pdf/detail/truetype_font.h"

namespace velmarine::pdf {

std::vector<std::uint8_t> EncodeAscii85(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> out;
  out.reserve(bytes.size() / 4 * 5 + 7);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t count = bytes.size() - pos < 4 ? bytes.size() - pos : 4;
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      group = group << 8 | (i < count ? bytes[pos + i] : 0);
    }
    pos += count;
    // "z" stands only for a complete group of four zero bytes.
    if (count == 4 && group == 0) {
      out.push_back('z');
      continue;
    }
    std::uint8_t digits[5];
    for (int i = 4; i >= 0; --i) {
      digits[i] = static_cast<std::uint8_t>('!' + group % 85);
      group /= 85;
    }
    // A final group of n bytes is written as its first n + 1 digits.
    out.insert(out.end(), digits, digits + count + 1);
  }
  out.push_back('~');
  out.push_back('>');
  return out;
}

}  // namespace velmarine::pdf
