#include "text/screen_code_text.h"

#include <array>

namespace velmarine {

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

}  // namespace

std::string_view ScreenCodeText(int index) {
  if (index < 0 || index > 255 || index == 162) return {};
  return {&kTable[static_cast<std::size_t>(index)], 1};
}

std::string ConvertListingLine(const ListingLine& line, LineRule rule, int charsetOffset) {
  std::string text;
  text.reserve(line.size() + 3);
  AppendListingLineText(text, line, rule, charsetOffset);
  return text;
}

void AppendListingLineText(std::string& text, const ListingLine& line, LineRule rule, int charsetOffset) {
  char converted[kMaxListingLineText];
  text.append(converted, WriteListingLineText(converted, line, rule, charsetOffset));
}

std::size_t WriteListingLineText(char* converted, const ListingLine& line, LineRule rule, int charsetOffset) {
  const bool lowerCase = charsetOffset == 256;
  std::size_t n = 0;
  for (const std::uint16_t value : line) {
    int index;
    if (rule == LineRule::Header) {
      if (value == 48) {
        for (const char c : {'0', ' ', ' ', ' '}) converted[n++] = c;
        continue;
      }
      index = lowerCase ? value : value - 128;
    } else {
      index = lowerCase ? value + 128 : value;
    }
    if (index < 0 || index > 255 || index == 162) continue;  // no text
    converted[n++] = kTable[static_cast<std::size_t>(index)];
  }
  return n;
}

}  // namespace velmarine
