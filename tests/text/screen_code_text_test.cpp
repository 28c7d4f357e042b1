/*
 * Checks ConvertListingLine, which turns a line of screen codes into ISO 8859-1 text under a line
 * rule (Header or Body) and a character set. It also checks TableIndexText, the table behind the
 * conversion. Each case gives its codes as a dot-separated dump read by ListingLine::FromCodeDump.
 * CaseName builds the test name from the rule, the set and the codes, so a failing case is
 * identified by its input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "text/screen_code_text.h"

using namespace velmarine::text;

namespace velmarine {
namespace {

constexpr CharacterSet kUpper = CharacterSet::UpperCase;
constexpr CharacterSet kLower = CharacterSet::LowerCase;

struct ConversionCase {
  const char* line;
  LineRule rule;
  CharacterSet characterSet;
  const char* text;  // ISO 8859-1
};

// "HeaderUpper_048_032", "BodyLower_Empty": the rule, the set and the codes.
std::string CaseName(const ConversionCase& c) {
  // Example: {"048.032", Header, kUpper} becomes "HeaderUpper_048_032". Only LowerCase gives
  // "Lower"; any other set is named "Upper". The dots become underscores, and an empty dump gives
  // the last part "Empty".
  std::string name = c.rule == LineRule::Header ? "Header" : "Body";
  name += c.characterSet == CharacterSet::LowerCase ? "Lower_" : "Upper_";
  std::string codes = c.line;
  std::replace(codes.begin(), codes.end(), '.', '_');
  return name + (codes.empty() ? "Empty" : codes);
}

// Found by gtest through argument lookup when it prints a failing parameter. The message then
// shows the same name as the test instead of raw fields.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << CaseName(c); }

class ConvertListingLineTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConvertListingLineTest, GivesTheText) {
  const ConversionCase& c = GetParam();
  EXPECT_EQ(ConvertListingLine(ListingLine::FromCodeDump(c.line), c.rule, c.characterSet), c.text);
}

INSTANTIATE_TEST_SUITE_P(Lines, ConvertListingLineTest,
                         ::testing::Values(
                             // Header: drive number, quote kept in the upper-case set, dropped in the lower-case set.
                             ConversionCase{"048.032.162.135", LineRule::Header, kUpper, "0   \"G"},
                             ConversionCase{"048.032.162.135", LineRule::Header, kLower, "0    g"},
                             ConversionCase{"048.032.162.193", LineRule::Header, kLower, "0    A"},
                             // 320 (a header byte 0x80): a blank in the upper-case set, nothing in the lower-case set.
                             ConversionCase{"320.129", LineRule::Header, kUpper, " A"},
                             ConversionCase{"320.129", LineRule::Header, kLower, "a"},
                             ConversionCase{"049.050.096", LineRule::Body, kUpper, "12 "},
                             ConversionCase{"049.050.096", LineRule::Body, kLower, "12 "},
                             ConversionCase{"034.008.005.012.012.015.034.096", LineRule::Body, kUpper, "\"HELLO\" "},
                             ConversionCase{"034.008.005.012.012.015.034.096", LineRule::Body, kLower, "hello "},
                             ConversionCase{"016.018.007.060", LineRule::Body, kUpper, "PRG<"},
                             ConversionCase{"045.045.045.096", LineRule::Body, kLower, "--- "},
                             ConversionCase{"028", LineRule::Body, kUpper, "\xA3"},
                             ConversionCase{"028", LineRule::Body, kLower, "\xA3"},
                             ConversionCase{"065.090", LineRule::Body, kLower, "AZ"},
                             ConversionCase{"065.090", LineRule::Body, kUpper, "  "},
                             // Reverse codes in an entry have no text in the lower-case set.
                             ConversionCase{"129.001", LineRule::Body, kLower, "a"},
                             ConversionCase{"", LineRule::Body, kUpper, ""},
                             ConversionCase{"001.002", LineRule::Body, kUpper, "AB"}),
                         [](const auto& info) { return CaseName(info.param); });

// Indices are code + 128 * set: 0-127 for the upper-case set and 128-255 for the lower-case set.
// Only 162 is empty. That index is 128 + 34, the quote in the lower-case set, which the Header
// cases above show being dropped.
TEST(ScreenCodeTextTable, CoversBothSetsAndOnlyIndex162IsEmpty) {
  int empty = 0;
  for (int i = 0; i < 256; ++i) {
    const std::string_view t = TableIndexText(i);
    if (t.empty()) {
      ++empty;
      EXPECT_EQ(i, 162);
    } else {
      EXPECT_EQ(t.size(), 1u) << i;
    }
  }
  EXPECT_EQ(empty, 1);
  // Indices outside 0-255 give empty text rather than failing.
  EXPECT_EQ(TableIndexText(-1), "");
  EXPECT_EQ(TableIndexText(256), "");
  // Spot checks: 163 is 35 + 128, giving # in the lower-case set. 191 and 63 both give ?. 64 and
  // 219 give a blank.
  EXPECT_EQ(TableIndexText(163), "#");
  EXPECT_EQ(TableIndexText(191), "?");
  EXPECT_EQ(TableIndexText(63), "?");
  EXPECT_EQ(TableIndexText(64), " ");
  EXPECT_EQ(TableIndexText(219), " ");
}

}  // namespace
}  // namespace velmarine
