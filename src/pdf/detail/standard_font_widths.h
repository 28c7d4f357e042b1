#pragma once

#include <array>
#include <cstdint>

namespace velmarine::pdf {

// Advance widths of the standard PDF fonts in thousandths of the font size, one
// per byte code. Helvetica and Times are in WinAnsiEncoding order, Symbol and
// ZapfDingbats in their built-in encodings. Generated data, see
// tools/generate_standard_font_widths.py.
extern const std::array<std::int16_t, 256> kHelveticaWidths;
extern const std::array<std::int16_t, 256> kHelveticaBoldWidths;
extern const std::array<std::int16_t, 256> kHelveticaObliqueWidths;
extern const std::array<std::int16_t, 256> kHelveticaBoldObliqueWidths;
extern const std::array<std::int16_t, 256> kTimesRomanWidths;
extern const std::array<std::int16_t, 256> kTimesBoldWidths;
extern const std::array<std::int16_t, 256> kTimesItalicWidths;
extern const std::array<std::int16_t, 256> kTimesBoldItalicWidths;
extern const std::array<std::int16_t, 256> kSymbolWidths;
extern const std::array<std::int16_t, 256> kZapfDingbatsWidths;

}  // namespace velmarine::pdf
