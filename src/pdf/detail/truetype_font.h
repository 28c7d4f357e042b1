#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmarine::pdf {

// A TrueType font program found on the system and the metrics a PDF needs.
struct TrueTypeFont {
  std::string FaceName;               // the face name the font reports (name table)
  std::string FullName;               // the font's full name (name table), e.g. "DejaVu Sans Bold"
  std::vector<std::uint8_t> Program;  // the whole font file
  bool MetricsRead = false;           // false when a required table is missing or broken
  std::int32_t GlyphCount = 0;
  std::int32_t HorizontalMetricCount = 0;
  std::int32_t UnitsPerEm = 0;
  std::int32_t Bbox[4] = {0, 0, 0, 0};  // xMin, yMin, xMax, yMax in thousandths of the em
  std::int32_t Ascent = 0;              // thousandths of the em
  std::int32_t Descent = 0;
  std::int32_t CapHeight = 0;  // = ascent
  double ItalicAngle = 0;
  std::int32_t StemV = 70;                   // 120 for bold or black faces
  std::vector<std::uint16_t> GlyphAdvances;  // per glyph, thousandths of the em
  bool HasCharacterMap = false;
  std::vector<std::uint16_t> CidToGidMap;  // 65536 entries when HasCharacterMap
};

// Finds the font file of a family (with bold/italic) through fontconfig and reads it whole.
// Returns nothing when no file can be found or read.
std::optional<TrueTypeFont> LoadSystemTrueTypeFont(const std::string& family, bool bold, bool italic);

// Parses cmap, head, hhea, hmtx, maxp, name (required) and post (optional) of a
// font program; bounds-checked, so a broken file gives metricsRead == false.
void ParseTrueTypeTables(TrueTypeFont& font);

// ASCII85 encoding as a PDF stream wants it ("~>" at the end).
std::vector<std::uint8_t> EncodeAscii85(std::span<const std::uint8_t> bytes);

}  // namespace velmarine::pdf
