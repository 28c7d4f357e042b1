/*
 * Checks TerminalSafe, which writes each byte that is a control, or that is not part of valid
 * UTF-8, as a four-character \xNN escape. It also checks Base64 against RFC 4648 vectors. The
 * named cases cover C0 controls, C1 controls as raw bytes and in UTF-8, overlong forms, surrogates
 * and cut sequences. Each case must also come back unchanged from a second pass, because the
 * escapes are plain printable ASCII. The exhaustive test runs every two-byte input and checks that
 * the output is valid UTF-8 with no control byte left.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "text/base64.h"
#include "text/terminal_text.h"
#include "text/text_encoding.h"

using namespace velmarine::text;

namespace velmarine {
namespace {

struct ShownCase {
  const char* name;
  std::string bytes;
  std::string shown;
};

// Prints only the case name, so a failure message shows the name and not the case's raw control
// bytes.
void PrintTo(const ShownCase& c, std::ostream* out) { *out << c.name; }

class TerminalSafeTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(TerminalSafeTest, ShowsEachControlByteAsAnEscape) {
  EXPECT_EQ(TerminalSafe(GetParam().bytes), GetParam().shown);
  // Shown text shows as itself: showing twice changes nothing.
  EXPECT_EQ(TerminalSafe(GetParam().shown), GetParam().shown);
}

// Escapes use lower-case hex, two digits per byte. When a sequence is broken, each of its bytes is
// escaped. "CutShortBeforeAControl" escapes the lead E6 and the continuation 97 as well as ESC. A
// literal backslash is not doubled, so "BackslashStays" passes through as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalSafeTest,
    ::testing::Values(ShownCase{"Plain", "games/elite.d64", "games/elite.d64"}, ShownCase{"Empty", "", ""},
                      ShownCase{"Osc52", "a\x1b]52;c;QQ==\x07", "a\\x1b]52;c;QQ==\\x07"},
                      ShownCase{"CrLfTabBsDel", "\r\n\t\b\x7f", "\\x0d\\x0a\\x09\\x08\\x7f"},
                      ShownCase{"NulAndUnitSeparator", std::string("\0\x1f", 2), "\\x00\\x1f"},
                      ShownCase{"C1AsRawBytes", "\x80\x9b\x9f", "\\x80\\x9b\\x9f"},
                      ShownCase{"C1InUtf8", "\xc2\x80\xc2\x9b\xc2\x9f", "\\xc2\\x80\\xc2\\x9b\\xc2\\x9f"},
                      ShownCase{"NoBreakSpaceAndLatin1Stay", "\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9"},
                      ShownCase{"WideCharactersStay", "\xe6\x97\xa5\xf0\x9f\x98\x80", "\xe6\x97\xa5\xf0\x9f\x98\x80"},
                      ShownCase{"ContinuationBytesOfC1RangeInsideCharactersStay", "\xe2\x80\x9c", "\xe2\x80\x9c"},
                      ShownCase{"InvalidBytesAreEscaped", "bad\xff\xfe\xa0\xc3", "bad\\xff\\xfe\\xa0\\xc3"},
                      ShownCase{"Latin1Name", "f\xfcr", "f\\xfcr"},
                      ShownCase{"ARealReplacementCharacterStays", "\xef\xbf\xbd", "\xef\xbf\xbd"},
                      // An overlong form of ESC or CSI: its last byte would be C1 on its own.
                      ShownCase{"OverlongForms", "\xc0\x9b\xe0\x82\x9b", "\\xc0\\x9b\\xe0\\x82\\x9b"},
                      ShownCase{"CutShortBeforeAControl", "\xe6\x97\x1b", "\\xe6\\x97\\x1b"},
                      ShownCase{"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
                      ShownCase{"BackslashStays", "a\\x1b\\", "a\\x1b\\"}),
    [](const ::testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

// Every byte on its own and after each lead byte: nothing a terminal acts on is
// left, and what is left is valid UTF-8.
TEST(TerminalSafe, LeavesNoControlForAnyByte) {
  // 65536 inputs: each lead byte followed by each possible second byte, so every lead meets every
  // possible continuation or cut.
  for (int lead = 0; lead < 256; ++lead) {
    for (int byte = 0; byte < 256; ++byte) {
      const std::string bytes = {static_cast<char>(lead), static_cast<char>(byte)};
      const std::string shown = TerminalSafe(bytes);
      // The validity check comes first, so the checks below can treat any 0x80-0x9F byte as a
      // continuation byte.
      ASSERT_TRUE(text_encoding::IsValidUtf8(shown)) << lead << " " << byte;
      for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto b = static_cast<unsigned char>(shown[i]);
        // C0 controls and DEL are single-byte characters in UTF-8, so any such byte left in the
        // output would reach the terminal as a control.
        ASSERT_FALSE(b < 0x20 || b == 0x7F) << lead << " " << byte;
        const auto previous = i > 0 ? static_cast<unsigned char>(shown[i - 1]) : 0U;
        // A byte 0x80-0x9F stays only as the second byte of a valid character of U+00A0 on.
        if (b >= 0x80 && b <= 0x9F) {
          // With two input bytes, any character kept whole is two bytes long, so the previous byte
          // is its lead. After C2, a continuation from 0x80 to 0x9F would encode U+0080-U+009F,
          // the C1 controls, so only leads from C3 up are accepted. At i == 0, previous is 0 and
          // fails the check.
          ASSERT_TRUE(previous >= 0xC3 && previous <= 0xF4) << lead << " " << byte;
        }
      }
    }
  }
}

// Besides the empty string and the "foo" prefixes, the last two cases use bytes with the high bit
// set. FB FF BF splits into the 6-bit groups 62, 63, 62, 63, checking that + and / are the two
// symbols after the letters and digits.
TEST(Base64, EncodesAsRfc4648) {
  const std::pair<std::string, std::string> cases[] = {{"", ""},
                                                       {"f", "Zg=="},
                                                       {"fo", "Zm8="},
                                                       {"foo", "Zm9v"},
                                                       {"foob", "Zm9vYg=="},
                                                       {"fooba", "Zm9vYmE="},
                                                       {"foobar", "Zm9vYmFy"},
                                                       {"bad\xff.d64", "YmFk/y5kNjQ="},
                                                       {"\xfb\xff\xbf", "+/+/"}};
  for (const auto& [bytes, encoded] : cases) EXPECT_EQ(Base64(bytes), encoded) << bytes;
}

}  // namespace
}  // namespace velmarine
