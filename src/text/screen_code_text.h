#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/character_set.h"
#include "text/latin1_text.h"
#include "text/listing_line.h"

namespace velmarine::text {

// How a listing line turns into text: the header keeps the drive number apart
// and its reverse-video codes read as plain characters.
enum class LineRule { Header, Body };

// The text of a table index 0-255: a screen code 0-127 of the upper-case/
// graphics set, or 128 + a code of the lower/upper-case set; in ISO 8859-1,
// empty outside the table and at 162.
std::string_view TableIndexText(int tableIndex);

// Converts a listing line to readable text for the character set chosen by
// characterSet. The result is ISO 8859-1, one
// byte per character: the only character beyond ASCII is the pound sign 0xA3.
std::string ConvertListingLine(const ListingLine& line, LineRule rule, CharacterSet characterSet);
// The same, appended to text.
void AppendListingLineText(std::string& text, const ListingLine& line, LineRule rule, CharacterSet characterSet);

// The most characters a listing line's text has (a header's drive code gives four).
inline constexpr std::size_t kMaxListingLineText = ListingLine::kCapacity * 4;
// The same, written to chars (room for kMaxListingLineText); returns the count.
std::size_t WriteListingLineText(char* chars, const ListingLine& line, LineRule rule, CharacterSet characterSet);

// The text of each code of a body line in the set chosen by characterSet:
// kBodyTextTableSize characters, '\0' where a code has no text. A code at or
// past the table's end has none either.
inline constexpr std::uint16_t kBodyTextTableSize = 512;
const char* BodyTextTable(CharacterSet characterSet);

// WriteListingLineText for a body line, with its set's BodyTextTable; inline,
// as the text outputs write three columns of every entry so.
inline std::size_t WriteBodyLineText(char* chars, const ListingLine& line, const char* table) {
  // Most lines have text for every code: write them all with no cell waiting
  // on the one before, and squeeze out the codes without text only when
  // there are any.
  const std::uint16_t* codes = line.begin();
  const std::size_t size = line.size();
  bool gaps = false;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = codes[i] < kBodyTextTableSize ? table[codes[i]] : '\0';
    chars[i] = c;
    gaps |= c == '\0';
  }
  if (!gaps) return size;
  std::size_t n = 0;
  for (std::size_t i = 0; i < size; ++i) {
    chars[n] = chars[i];
    n += chars[i] != '\0';
  }
  return n;
}

}  // namespace velmarine::text
