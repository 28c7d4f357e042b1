#include "text/name_pattern.h"

#include <gtest/gtest.h>

#include <string>

using namespace velmarine::text;

namespace velmarine {
namespace {

struct PatternCase {
  const char* pattern;  // UTF-8
  const char* name;     // ISO 8859-1, as the text listing shows it
  bool matches;
};

class NamePatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(NamePatternTest, MatchesAsThe1541Does) {
  const PatternCase& c = GetParam();
  EXPECT_EQ(NamePattern(c.pattern).Matches(c.name), c.matches) << '"' << c.pattern << "\" against \"" << c.name << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, NamePatternTest,
    ::testing::Values(PatternCase{"ELITE", "ELITE", true},    // exact
                      PatternCase{"ELITE", "ELITE2", false},  // a longer name is another name
                      PatternCase{"ELITE2", "ELITE", false},  // so is a shorter one
                      PatternCase{"elite", "ELITE", true},    // letters in either case
                      PatternCase{"ELITE", "elite", true}, PatternCase{"EL*", "ELITE", true},  // * matches the rest
                      PatternCase{"EL*", "EL", true},                                          // ... even nothing
                      PatternCase{"EL*X", "ELITE", true},  // what follows * is ignored, as on the drive
                      PatternCase{"*", "", true}, PatternCase{"E*", "", false},
                      PatternCase{"E?ITE", "ELITE", true},  // ? is any one character
                      PatternCase{"E?ITE", "EITE", false},
                      PatternCase{"?", " ", true},  // a graphic shows as a blank, which ? matches
                      PatternCase{"\xC2\xA3"
                                  "1",
                                  "\xA3"
                                  "1",
                                  true},                        // the pound sign, given as UTF-8
                      PatternCase{"\xE2\x82\xAC", "?", false},  // beyond ISO 8859-1: matches nothing
                      PatternCase{"GAME", "GOLD", false},       // no match
                      PatternCase{"", "", true}, PatternCase{"", "A", false}),
    [](const ::testing::TestParamInfo<PatternCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace velmarine
