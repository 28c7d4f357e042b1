#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmarine::pdf {

// A font the document uses: a standard font with built-in widths, or a
// system TrueType font whose program is embedded.
struct PdfFont {
  std::int32_t ObjectNumber = 0;  // set when the font objects are written
  std::int32_t Index = 0;         // 1-based; the resource name is "F" + index
  bool IsTrueType = false;
  bool Unicode = false;  // TrueType with a character map: a CID font with UTF-16 strings

  // TrueType metrics (thousandths of the em), read from the font's tables.
  std::int32_t GlyphCount = 0;
  std::int32_t HorizontalMetricCount = 0;
  std::int32_t UnitsPerEm = 0;
  std::array<std::int32_t, 4> FontBox{};
  std::int32_t Ascent = 0;
  std::int32_t Descent = 0;
  std::int32_t CapHeight = 0;
  double ItalicAngle = 0;
  std::int32_t StemWidth = 70;
  std::string FontName;                    // full name from the name table
  std::vector<std::uint16_t> Glyphs;       // advance width per glyph
  std::vector<std::uint16_t> CidToGidMap;  // glyph per 16-bit character code, or empty
  std::int32_t FontFile = -1;              // position in the document's font files, -1 without a program

  std::string BaseFontName;
  std::string Style;                       // "", "B", "I" or "BI"
  std::string Key;                         // style right-aligned in three "_", "+", family; upper-cased
  std::array<std::int16_t, 256> Widths{};  // per byte code, thousandths of the font size
};

// An embedded TrueType program, shared by the fonts of one face and style.
struct PdfFontFile {
  std::vector<std::uint8_t> Program;
  std::int32_t ObjectNumber = 0;
  std::int32_t StyleFlags = 0;  // bold 1, italic 2, underline 4
  std::string FaceName;
};

}  // namespace velmarine::pdf
