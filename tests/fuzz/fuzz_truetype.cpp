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
  velmarine::pdf::TrueTypeFont font;
  font.Program.assign(data, data + size);
  velmarine::pdf::ParseTrueTypeTables(font);
  // Names end up in PDF names: no control characters.
  Require(!HasControlCharacter(font.FaceName) && !HasControlCharacter(font.FullName));
  if (!font.MetricsRead) {
    Require(font.GlyphCount == 0 && font.GlyphAdvances.empty() && font.CidToGidMap.empty() && !font.HasCharacterMap);
    return 0;
  }
  Require(font.UnitsPerEm >= 16 && font.GlyphCount > 0 && font.HorizontalMetricCount > 0);
  Require(font.GlyphAdvances.size() == static_cast<std::size_t>(font.GlyphCount));
  if (font.HasCharacterMap) {
    Require(font.CidToGidMap.size() == 65536);
    for (const std::uint16_t glyph : font.CidToGidMap) Require(glyph < font.GlyphCount);
  } else {
    Require(font.CidToGidMap.empty());
  }
  Require(font.StemV == 70 || font.StemV == 120);
  return 0;
}
