/*
 * Maps an upper-cased family-and-style key to one of the fourteen standard PDF fonts, giving its
 * PostScript name and its width table. The lookup is a linear scan of a fixed table. The four
 * Courier entries all point to one table generated at compile time.
 */
#include "pdf/detail/standard_fonts.h"

#include "pdf/detail/standard_font_widths.h"

namespace velmarine::pdf {

namespace {

// Courier is monospaced: every code is 600 wide in all four faces.
constexpr std::array<std::int16_t, 256> MakeCourierWidths() {
  std::array<std::int16_t, 256> widths{};
  widths.fill(600);
  return widths;
}

// A namespace-scope constant, so the pointers stored in kStandardFonts stay valid for the whole
// program.
constexpr std::array<std::int16_t, 256> kCourierWidths = MakeCourierWidths();

// Searched front to back; the first equal name wins.
const std::array<StandardFont, 14> kStandardFonts = {{
    {"COURIER", "Courier", &kCourierWidths},
    {"COURIERB", "Courier-Bold", &kCourierWidths},
    {"COURIERI", "Courier-Oblique", &kCourierWidths},
    {"COURIERBI", "Courier-BoldOblique", &kCourierWidths},
    {"HELVETICA", "Helvetica", &kHelveticaWidths},
    {"HELVETICAB", "Helvetica-Bold", &kHelveticaBoldWidths},
    {"HELVETICAI", "Helvetica-Oblique", &kHelveticaObliqueWidths},
    {"HELVETICABI", "Helvetica-BoldOblique", &kHelveticaBoldObliqueWidths},
    {"ZAPFDINGBATS", "ZapfDingbats", &kZapfDingbatsWidths},
    {"TIMES", "Times-Roman", &kTimesRomanWidths},
    {"TIMESI", "Times-Italic", &kTimesItalicWidths},
    {"TIMESBI", "Times-BoldItalic", &kTimesBoldItalicWidths},
    {"TIMESB", "Times-Bold", &kTimesBoldWidths},
    {"SYMBOL", "Symbol", &kSymbolWidths},
}};

}  // namespace

// The comparison is exact and case-sensitive, so the caller must upper-case the key first. A key
// such as "TIMESB" matches only its own entry, not "TIMESBI". An unknown key returns null.
const StandardFont* FindStandardFont(std::string_view upperFamilyAndStyle) {
  for (const StandardFont& font : kStandardFonts) {
    if (font.CompareName == upperFamilyAndStyle) {
      return &font;
    }
  }
  return nullptr;
}

}  // namespace velmarine::pdf
