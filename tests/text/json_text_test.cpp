/*
 * Checks AppendJsonString against a reference JSON string built with nlohmann::json, over named
 * texts at the edges of UTF-8 decoding and over random texts. Every text goes through Written,
 * which starts the output with one byte and strips it again, so a writer that replaced the string
 * instead of appending would mismatch. The named cases are parameters whose name field becomes the
 * test name. The random test uses a fixed seed, so a failing text comes back on every run.
 */
#include "text/json_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <string_view>

#include "support/json_reference.h"

using namespace velmarine::text;

namespace velmarine {
namespace {

// The reference: nlohmann's serialisation of the text (invalid UTF-8
// replaced), with DEL and U+0080 to U+009F then written as \u escapes.
std::string ReferenceJson(const std::string& text) { return test::ReferenceJson(nlohmann::json(text)); }

// Returns only the bytes AppendJsonString added. If the call replaced out instead of appending,
// substr(1) would cut the opening quote of the JSON string and the comparison would fail.
std::string Written(std::string_view text) {
  std::string out = "x";  // appended to, not replaced
  AppendJsonString(out, text);
  return out.substr(1);
}

struct JsonCase {
  const char* name;
  std::string text;
};

class JsonStringTest : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonStringTest, WritesTheReferenceBytes) {
  const std::string& text = GetParam().text;
  EXPECT_EQ(Written(text), ReferenceJson(text));
}

// Every byte value from 0 up to but not including end, in order. AllBelow(128) gives all ASCII
// bytes, including the controls, the quote and the backslash.
std::string AllBelow(unsigned end) {
  std::string text;
  for (unsigned c = 0; c < end; ++c) text += static_cast<char>(c);
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonStringTest,
    ::testing::Values(JsonCase{"Empty", ""}, JsonCase{"Plain", "HELLO WORLD 1541"},
                      JsonCase{"QuoteAndBackslash", R"(say "hi" \ there\)"}, JsonCase{"EveryAsciiByte", AllBelow(128)},
                      JsonCase{"C1ControlsAndLatin1", "\xC2\x80\xC2\x85\xC2\x9F\xC2\xA0\xC3\xBF"},
                      JsonCase{"ThreeAndFourByteCharacters", "\xE2\x82\xAC \xEF\xBF\xBD \xF0\x9F\x98\x80"},
                      JsonCase{"LoneContinuationAndLeads", "a\x80 b\xC0\xC1 c\xF5\xFF d"},
                      JsonCase{"SequenceCutByAscii", "\xE2\x82x \xF0\x9F\x98y \xC3z"},
                      JsonCase{"SequenceCutAtTheEnd", "abc\xF0\x9F\x98"}, JsonCase{"LeadAtTheEnd", "abc\xE2"},
                      JsonCase{"OverlongsAndSurrogates", "\xE0\x80\xAF \xED\xA0\x80 \xF0\x8F\xBF\xBF \xF4\x90\x80\x80"},
                      JsonCase{"LowestAndHighestOfEachLength",
                               "\xE0\xA0\x80\xED\x9F\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
                      JsonCase{"PathOfAnotherEncoding", "/disks/spi\xE9l \x85\x7F.d64"}),
    [](const ::testing::TestParamInfo<JsonCase>& info) { return std::string(info.param.name); });

// Random texts of the bytes where the rules change, against the reference.
TEST(JsonString, RandomBytesMatchTheReference) {
  // Bytes chosen at the boundaries of the escaping and UTF-8 rules: controls, quote, backslash,
  // DEL, the edges of the continuation range, the invalid leads C0, C1, F5 and FF, and the leads
  // E0, ED, F0 and F4.
  constexpr unsigned char kBytes[] = {0x00, 0x09, 0x1F, '"',  '\\', 'A',  0x7F, 0x80, 0x85, 0x8F, 0x90, 0x9F, 0xA0,
                                      0xBF, 0xC0, 0xC2, 0xC3, 0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  // The fixed seed makes the 20000 texts the same on every run.
  std::mt19937 random(1541);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kBytes - 1);
  // Lengths from 0 to 12 bytes. That is enough for several sequences cut at any point, and length
  // 0 checks the empty text again.
  std::uniform_int_distribution<int> length(0, 12);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += static_cast<char>(kBytes[pick(random)]);
    // ASSERT stops the loop at the first mismatch and prints that text, so one fault does not
    // report thousands of failures.
    ASSERT_EQ(Written(text), ReferenceJson(text)) << ::testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace velmarine
