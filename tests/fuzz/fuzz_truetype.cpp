// Feeds arbitrary bytes to the TrueType table parser: a font program it reads
// must give metrics that hang together, one it cannot read none at all.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_require.h"
#include "pdf/detail/truetype_font.h"

namespace {

bool HasControlCharacter(const std::string& text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velmarine::fuzz::Require;
  velmarine::TrueTypeFont font;
  font.program.assign(data, data + size);
  velmarine::ParseTrueTypeTables(font);
  // Names end up in PDF names: no control characters.
  Require(!HasControlCharacter(font.faceName) && !HasControlCharacter(font.fullName));
  if (!font.metricsRead) {
    Require(font.glyphCount == 0 && font.glyphAdvances.empty() && font.cidToGidMap.empty() && !font.hasCharacterMap);
    return 0;
  }
  Require(font.unitsPerEm >= 16 && font.glyphCount > 0 && font.horizontalMetricCount > 0);
  Require(font.glyphAdvances.size() == static_cast<std::size_t>(font.glyphCount));
  if (font.hasCharacterMap) {
    Require(font.cidToGidMap.size() == 65536);
    for (const std::uint16_t glyph : font.cidToGidMap) Require(glyph < font.glyphCount);
  } else {
    Require(font.cidToGidMap.empty());
  }
  Require(font.stemV == 70 || font.stemV == 120);
  return 0;
}
