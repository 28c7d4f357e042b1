/*
 * Checks CompareNamesAsListed and ListedBefore, the order in which a folder's names are listed.
 * Each pair must compare below zero one way, above zero the other way, and equal to zero against
 * itself, so the comparison is tested in both directions. The sort test runs ListedBefore through
 * std::sort and compares the whole resulting list.
 */
#include "text/name_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace velmarine::text;

namespace velmarine {
namespace {

struct OrderCase {
  const char* name;
  const char* first;
  const char* second;  // listed after first
};

class NameOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(NameOrderTest, ListsTheFirstBeforeTheSecond) {
  const OrderCase& c = GetParam();
  EXPECT_LT(CompareNamesAsListed(c.first, c.second), 0) << c.first << " before " << c.second;
  EXPECT_GT(CompareNamesAsListed(c.second, c.first), 0) << c.second << " after " << c.first;
  EXPECT_EQ(CompareNamesAsListed(c.first, c.first), 0);
}

// Case and leading zeros only break ties. In "CaseOnlyByBytes", 'D' (0x44) is below 'd' (0x64). In
// "LeadingZerosOnlyByBytes", '0' is below '1'. "LongNumbers" uses 20-digit numbers above the
// largest 64-bit unsigned value, so the comparison must not depend on converting digits to an
// integer.
INSTANTIATE_TEST_SUITE_P(Pairs, NameOrderTest,
                         ::testing::Values(OrderCase{"NumbersAsNumbers", "disk2.d64", "disk10.d64"},
                                           OrderCase{"CaseIgnored", "alpha.d64", "Beta.d64"},
                                           OrderCase{"CaseIgnoredTheOtherWay", "Alpha.d64", "beta.d64"},
                                           OrderCase{"HashOrderSorted", "01611", "01742"},
                                           OrderCase{"ValueNotDigits", "1611", "01742"},
                                           OrderCase{"ShorterFirst", "disk", "disk1"},
                                           OrderCase{"DigitsBeforeLetters", "disk1", "diska"},
                                           OrderCase{"CaseOnlyByBytes", "DISK.d64", "disk.d64"},
                                           OrderCase{"LeadingZerosOnlyByBytes", "d01", "d1"},
                                           OrderCase{"LongNumbers", "d99999999999999999998", "d99999999999999999999"},
                                           OrderCase{"NumberInTheMiddle", "side 9 of 2", "side 10 of 1"}),
                         [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// The expected order traced: ALIEN comes before disk by letter, ignoring case. disk1, Disk2,
// disk02b and disk10 follow by numeric value, 1 < 2 = 2 < 10. Disk2 comes before disk02b because,
// after the equal numbers, '.' (0x2E) is below 'b'.
TEST(NameOrder, SortsAFolderAsTheBrowserListsIt) {
  std::vector<std::string> names = {"disk10.d64", "Disk2.d64", "disk1.d64", "zork.d64", "ALIEN.D64", "disk02b.d64"};
  std::sort(names.begin(), names.end(), ListedBefore);
  EXPECT_EQ(names,
            (std::vector<std::string>{"ALIEN.D64", "disk1.d64", "Disk2.d64", "disk02b.d64", "disk10.d64", "zork.d64"}));
}

}  // namespace
}  // namespace velmarine
