#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmarine {

// A font the document uses: a standard font with built-in widths, or a
// system TrueType font whose program is embedded.
struct PdfFont {
  std::int32_t objectNumber = 0;  // set when the font objects are written
  std::int32_t index = 0;         // 1-based; the resource name is "F" + index
  std::int32_t isTrueType = 0;
  std::int32_t unicode = 0;  // TrueType with a character map: a CID font with UTF-16 strings

  // TrueType metrics (thousandths of the em), read from the font's tables.
  std::int32_t glyphCount = 0;
  std::int32_t horizontalMetricCount = 0;
  std::int32_t unitsPerEm = 0;
  std::array<std::int32_t, 4> fontBox{};
  std::int32_t ascent = 0;
  std::int32_t descent = 0;
  std::int32_t capHeight = 0;
  double italicAngle = 0;
  std::int32_t stemWidth = 70;
  std::string fontName;                    // full name from the name table
  std::vector<std::uint16_t> glyphs;       // advance width per glyph
  std::vector<std::uint16_t> cidToGidMap;  // glyph per 16-bit character code, or empty
  std::int32_t fontFile = -1;              // position in the document's fontFiles, -1 without a program

  std::string baseFontName;
  std::string style;                       // "", "B", "I" or "BI"
  std::string key;                         // style right-aligned in three "_", "+", family; upper-cased
  std::array<std::int16_t, 256> widths{};  // per byte code, thousandths of the font size
};

// An embedded TrueType program, shared by the fonts of one face and style.
struct PdfFontFile {
  std::vector<std::uint8_t> program;
  std::int32_t objectNumber = 0;
  std::int32_t styleFlags = 0;  // bold 1, italic 2, underline 4
  std::string faceName;
};

}  // namespace velmarine
