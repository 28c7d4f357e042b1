#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmarine {

// A TrueType font program found on the system and the metrics a PDF needs.
struct TrueTypeFont {
  std::string faceName;               // the face name the font reports (name table)
  std::string fullName;               // the font's full name (name table), e.g. "DejaVu Sans Bold"
  std::vector<std::uint8_t> program;  // the whole font file
  bool metricsRead = false;           // false when a required table is missing or broken
  std::int32_t glyphCount = 0;
  std::int32_t horizontalMetricCount = 0;
  std::int32_t unitsPerEm = 0;
  std::int32_t bbox[4] = {0, 0, 0, 0};  // xMin, yMin, xMax, yMax in thousandths of the em
  std::int32_t ascent = 0;              // thousandths of the em
  std::int32_t descent = 0;
  std::int32_t capHeight = 0;  // = ascent
  double italicAngle = 0;
  std::int32_t stemV = 70;                   // 120 for bold or black faces
  std::vector<std::uint16_t> glyphAdvances;  // per glyph, thousandths of the em
  bool hasCharacterMap = false;
  std::vector<std::uint16_t> cidToGidMap;  // 65536 entries when hasCharacterMap
};

// Finds the font file of a family (with bold/italic) through fontconfig and reads it whole.
// Returns nothing when no file can be found or read.
std::optional<TrueTypeFont> LoadSystemTrueTypeFont(const std::string& family, bool bold, bool italic);

// Parses cmap, head, hhea, hmtx, maxp, name (required) and post (optional) of a
// font program; bounds-checked, so a broken file gives metricsRead == false.
void ParseTrueTypeTables(TrueTypeFont& font);

// ASCII85 encoding as a PDF stream wants it ("~>" at the end).
std::vector<std::uint8_t> EncodeAscii85(std::span<const std::uint8_t> bytes);

}  // namespace velmarine
