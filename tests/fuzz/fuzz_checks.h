#pragma once

// What every successful parse must satisfy, whatever the input: checked by
// the fuzzers on top of the sanitizers.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "pdf/image_parsers.h"

namespace velmarine::fuzz {

inline void Require(bool condition) {
  if (!condition) std::abort();
}

inline void CheckResult(int result, const ParsedImage& image, std::span<const std::uint8_t> input) {
  if (result != 0) {
    Require(result > 0 && result <= 18);
    // A failed parse hands nothing on.
    Require(image.streamData.length() == 0 && image.palette.length() == 0);
    return;
  }
  Require(!image.filter.empty());
  if (image.filter == "WMF") {
    Require(image.width != 0 && image.height != 0);
    // Operators are plain text lines.
    for (const std::uint8_t b : image.streamData.bytes()) Require(b == '\n' || (b >= 0x20 && b < 0x7F));
    // Output stays proportional to the records present.
    Require(static_cast<std::size_t>(image.streamData.length()) <= 40 * input.size() + 256);
    return;
  }
  Require(image.width > 0 && image.height > 0 && image.bitsPerComponent > 0);
  Require(image.streamData.length() > 0 && static_cast<std::size_t>(image.streamData.length()) <= input.size());
  Require(image.palette.length() % 3 == 0 && image.palette.length() <= 768);
}

}  // namespace velmarine::fuzz
