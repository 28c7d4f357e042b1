#pragma once

// What every successful parse must satisfy, whatever the input: checked by
// the fuzzers on top of the sanitizers.

#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <string_view>

#include "fuzz_require.h"
#include "pdf/detail/image_parsers.h"

using namespace velmarine::pdf;

namespace velmarine::fuzz {

// Every operator line ends in an operator this converter writes, after
// operands that are plain numbers (or a dash array).
inline void CheckOperatorLines(std::span<const std::uint8_t> stream) {
  static const std::set<std::string_view> kOperators = {"RG", "rg", "w", "J", "j",  "d", "m",  "l", "c",
                                                        "h",  "re", "S", "f", "f*", "B", "B*", "n"};
  const std::string_view text(reinterpret_cast<const char*>(stream.data()), stream.size());
  Require(text.empty() || text.back() == '\n');
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string_view line = text.substr(start, end - start);
    const std::size_t space = line.rfind(' ');
    const std::string_view op = space == std::string_view::npos ? line : line.substr(space + 1);
    Require(kOperators.count(op) == 1);
    for (const char ch : line.substr(0, space == std::string_view::npos ? 0 : space)) {
      Require((ch >= '0' && ch <= '9') || ch == '-' || ch == '.' || ch == ' ' || ch == '[' || ch == ']');
    }
    start = end + 1;
  }
}

inline void CheckResult(int result, const ParsedImage& image, std::span<const std::uint8_t> input) {
  if (result != 0) {
    Require(result > 0 && result <= 18);
    // A failed parse hands nothing on.
    Require(image.StreamData.length() == 0 && image.Palette.length() == 0);
    return;
  }
  Require(!image.Filter.empty());
  if (image.Filter == "WMF") {
    Require(image.Width != 0 && image.Height != 0);
    CheckOperatorLines(image.StreamData.bytes());
    // Output stays proportional to the records present.
    Require(static_cast<std::size_t>(image.StreamData.length()) <= 40 * input.size() + 256);
    return;
  }
  Require(image.Width > 0 && image.Height > 0 && image.BitsPerComponent > 0);
  Require(image.StreamData.length() > 0 && static_cast<std::size_t>(image.StreamData.length()) <= input.size());
  Require(image.Palette.length() % 3 == 0 && image.Palette.length() <= 768);
}

}  // namespace velmarine::fuzz
