#include <gtest/gtest.h>

#include "text/latin1_text.h"
#include "text/text_encoding.h"

using namespace velmarine::text;

namespace velmarine {
namespace {

using namespace text_encoding;

TEST(TextEncoding, Windows1252RoundTripsEveryByte) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = Windows1252ToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  // The five undefined bytes come back as '?', every other byte as itself.
  const std::string back = Utf8ToWindows1252(utf8);
  ASSERT_EQ(back.size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const auto b = static_cast<unsigned char>(all[i]);
    const bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    EXPECT_EQ(back[i], undefined ? '?' : all[i]) << "byte " << int(b);
  }
  EXPECT_EQ(Windows1252ToUtf8("\x80\xA3\xFC"), "\xE2\x82\xAC\xC2\xA3\xC3\xBC");
}

TEST(TextEncoding, RecognisesWellFormedUtf8) {
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("plain"));
  EXPECT_TRUE(IsValidUtf8("m\xC3\xBC"
                          "de \xEF\xBF\xBD \xF0\x9F\x98\x80"));  // U+FFFD itself is fine
  EXPECT_FALSE(IsValidUtf8("m\xFC"
                           "de"));            // a Windows-1252 byte
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));      // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // a surrogate
  EXPECT_FALSE(IsValidUtf8("\xE2\x82"));      // cut short
  EXPECT_EQ(Utf8ToWindows1252("\xE2\x82\xAC \xE4\xB8\xAD \xFF"), "\x80 ? ?");
}

// A search typed in UTF-8 meets the catalogue's Latin-1 names: what Latin-1
// holds keeps its byte, the rest becomes SUB and matches no name's character.
TEST(Latin1Text, Utf8ToLatin1KeepsLatin1AndMarksTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"ELITE", "ELITE"},
      {"caf\xC3\xA9", "caf\xE9"},    // é
      {"\xC3\xBF!", "\xFF!"},        // ÿ, the last Latin-1 character
      {"\xE2\x82\xAC 5", "\x1A 5"},  // €: not in Latin-1
      {"\xF0\x9F\x98\x80", "\x1A"},  // an emoji, four bytes
      {"", ""},
  };
  for (const auto& [utf8, latin1] : cases) EXPECT_EQ(Utf8ToLatin1(utf8), latin1) << utf8;
  for (int byte = 0; byte < 0x100; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(Utf8ToLatin1(Latin1ToUtf8(one)), one) << byte;
  }
}

}  // namespace
}  // namespace velmarine
