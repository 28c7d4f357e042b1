#pragma once

#include <array>
#include <cstdint>

#include "text/character_set.h"

namespace velmarine::text {

// The Unicode character that draws each C64 screen code on a terminal, one
// table per character set, indexed by screen code 0-127 (128-255 are the
// reverse-video forms of the same characters). Letters, digits and signs are
// themselves; the graphics come from Box Drawing, Block Elements, Geometric
// Shapes, Miscellaneous Symbols and Symbols for Legacy Computing. The tables
// are data only (screen_code_unicode.cpp).
extern const std::array<char32_t, 128> kUpperCaseSetCodePoints;  // upper-case/graphics set
extern const std::array<char32_t, 128> kLowerCaseSetCodePoints;  // lower/upper-case set

// The character of a listing code in the set chosen by characterSet. Codes wrap at
// 256, as the header's 320 (a 0x80 byte) shows the glyph of 64.
inline char32_t ScreenCodeCodePoint(std::uint16_t code, CharacterSet characterSet) {
  const auto& table = characterSet == CharacterSet::LowerCase ? kLowerCaseSetCodePoints : kUpperCaseSetCodePoints;
  return table[code & 0x7F];
}

// Whether a listing code shows in reverse video (128-255 after wrapping at 256).
inline bool IsReverseVideoCode(std::uint16_t code) { return (code & 0x80) != 0; }

}  // namespace velmarine::text
