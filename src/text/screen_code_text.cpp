#include "text/screen_code_text.h"

#include <array>
#include <cstdint>

namespace velmarine::text {

namespace {

// Each entry is one ISO 8859-1 character, or empty (index 162, the lower-case
// set's reverse quote, is dropped so that names lose their quotes).
constexpr std::array<char, 256> BuildTable() {
  std::array<char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = ' ';
  t[0] = '@';
  for (int i = 1; i <= 26; ++i) t[i] = static_cast<char>('A' + i - 1);
  t[27] = '[';
  t[28] = static_cast<char>(0xA3);  // pound sign
  t[29] = ']';
  for (int i = 33; i <= 63; ++i) t[i] = static_cast<char>(i);
  t[128] = '@';
  for (int i = 129; i <= 154; ++i) t[i] = static_cast<char>('a' + i - 129);
  t[155] = '[';
  t[156] = static_cast<char>(0xA3);
  t[157] = ']';
  t[161] = '!';
  t[162] = '\0';  // marks the empty entry
  for (int i = 163; i <= 191; ++i) t[i] = static_cast<char>(i - 128);
  for (int i = 193; i <= 218; ++i) t[i] = static_cast<char>('A' + i - 193);
  return t;
}

constexpr std::array<char, 256> kTable = BuildTable();

// The text of each code a listing line holds, for the four ways of reading it
// (header or body, upper- or lower-case set); '\0' where a code has no text.
// Codes at or past the table's end have none either.
constexpr std::uint16_t kLineTableSize = kBodyTextTableSize;
using LineTable = std::array<char, kLineTableSize>;

constexpr LineTable BuildLineTable(LineRule rule, bool lowerCase) {
  LineTable t{};
  for (int value = 0; value < kLineTableSize; ++value) {
    const int index = rule == LineRule::Header ? (lowerCase ? value : value - 128) : (lowerCase ? value + 128 : value);
    t[static_cast<std::size_t>(value)] = index < 0 || index > 255 ? '\0' : kTable[static_cast<std::size_t>(index)];
  }
  return t;
}

constexpr std::array<LineTable, 4> kLineTables = {
    BuildLineTable(LineRule::Header, false), BuildLineTable(LineRule::Header, true),
    BuildLineTable(LineRule::Body, false), BuildLineTable(LineRule::Body, true)};

}  // namespace

std::string_view TableIndexText(int tableIndex) {
  if (tableIndex < 0 || tableIndex > 255 || tableIndex == 162) return {};
  return {&kTable[static_cast<std::size_t>(tableIndex)], 1};
}

const char* BodyTextTable(CharacterSet characterSet) {
  return kLineTables[characterSet == CharacterSet::LowerCase ? 3 : 2].data();
}

std::string ConvertListingLine(const ListingLine& line, LineRule rule, CharacterSet characterSet) {
  std::string text;
  text.reserve(line.size() + 3);
  AppendListingLineText(text, line, rule, characterSet);
  return text;
}

void AppendListingLineText(std::string& text, const ListingLine& line, LineRule rule, CharacterSet characterSet) {
  char converted[kMaxListingLineText];
  text.append(converted, WriteListingLineText(converted, line, rule, characterSet));
}

std::size_t WriteListingLineText(char* converted, const ListingLine& line, LineRule rule, CharacterSet characterSet) {
  const bool lowerCase = characterSet == CharacterSet::LowerCase;
  const char* text = kLineTables[rule == LineRule::Header ? (lowerCase ? 1 : 0) : (lowerCase ? 3 : 2)].data();
  std::size_t n = 0;
  if (rule == LineRule::Header) {
    for (const std::uint16_t value : line) {
      if (value == 48) {
        for (const char c : {'0', ' ', ' ', ' '}) converted[n++] = c;
        continue;
      }
      if (value >= kLineTableSize) continue;
      converted[n] = text[value];
      n += text[value] != '\0';
    }
    return n;
  }
  return WriteBodyLineText(converted, line, text);
}

}  // namespace velmarine::text
