#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace velmarine::pdf {

// One of the fourteen standard PDF fonts with its built-in advance widths
// (thousandths of the font size, per byte code).
struct StandardFont {
  std::string_view CompareName;   // upper-cased family + style, e.g. "HELVETICAB"
  std::string_view BaseFontName;  // e.g. "Helvetica-Bold"
  const std::array<std::int16_t, 256>* Widths;
};

// Finds the standard font for an upper-cased family + style ("HELVETICA",
// "TIMESBI", ...), in the fixed order of the table; nullptr for any other name.
const StandardFont* FindStandardFont(std::string_view upperFamilyAndStyle);

}  // namespace velmarine::pdf
