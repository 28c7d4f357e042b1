/*
 * Tests FindEntries against a listing loaded from a D64 built in SetUp, whose eight entries mix
 * types, a scratched entry and a name with a shifted first letter. Find wraps the pattern in a
 * NamePattern and returns the matching slots in ascending order. The tests check matching on the
 * name up to its 0xA0 padding, how the character set shows shifted bytes, how a type narrows the
 * slots, and that NoEntryRows empties the result.
 */
#include "disk/entry_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disk/disk_loader.h"
#include "support/d64_builder.h"

using namespace velmarine::disk;
using namespace velmarine::text;

namespace velmarine {
namespace {

using test::D64Builder;

class EntrySearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    D64Builder image;
    image.Entry(1, 0, 0x82, "ELITE", 150)
        .Entry(1, 1, 0x81, "ELITE DATA", 20)
        .Entry(1, 2, 0xC2,
               "ELITE\xA0"
               ",8,1",
               3)  // locked; text after the padding is outside the quotes
        .Entry(1, 3, 0x80, "----------------", 0)
        .Entry(1, 4, 0x00, "ELITE OLD", 10)  // scratched
        .Entry(1, 5, 0x84, "RELATIVE", 40)
        .Entry(1, 6, 0x83, "GEOS", 1)
        .EntryNameBytes(1, 7,
                        {0xC5, 'L', 'I', 'T', 'E', 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0});
    // Writes byte 2 of the eighth 32-byte entry, at SectorOffset(1) + 224 + 2, so slot 7 carries
    // type 0x82 and counts as a PRG.
    image.At(D64Builder::SectorOffset(1) + 32 * 7 + 2) = 0x82;  // a PRG whose E is shifted
    ASSERT_EQ(loader_.LoadDisk(image.WriteTo(dir_.File("find.d64")), listing_), LoadOutcome::Loaded);
  }

  std::vector<int> Find(const char* pattern, std::optional<FileType> type = std::nullopt,
                        CharacterSet characterSet = CharacterSet::UpperCase) {
    return FindEntries(listing_, NamePattern(pattern), type, characterSet);
  }

  test::TempDir dir_{"entry-search"};
  DiskLoader loader_;
  DirectoryListing listing_;
};

TEST_F(EntrySearchTest, MatchesTheNameBetweenTheQuotes) {
  EXPECT_EQ(Find("ELITE"), (std::vector<int>{0, 2}));
  // The scratched slot 4 matches, but slot 7 does not, because its first byte is 0xC5 rather than
  // an E.
  EXPECT_EQ(Find("ELITE*"), (std::vector<int>{0, 1, 2, 4}));
  EXPECT_EQ(Find("?LITE"), (std::vector<int>{0, 2, 7}));  // the shifted E is a graphic, shown as a blank
  // The separator and the scratched entry count too, giving all eight slots.
  EXPECT_EQ(Find("*"), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(Find("ZAXXON").empty());
}

TEST_F(EntrySearchTest, ShiftedLettersAreCapitalsInTheLowerCaseSet) {
  EXPECT_EQ(Find("elite", std::nullopt, CharacterSet::LowerCase), (std::vector<int>{0, 2, 7}));
  // In the upper-case set the shifted E shows as a blank, so only slot 7 starts with one.
  EXPECT_EQ(Find(" LITE", std::nullopt, CharacterSet::UpperCase), (std::vector<int>{7}));
  EXPECT_EQ(ShownName(listing_.Entries[7], CharacterSet::LowerCase), "Elite");
  EXPECT_EQ(ShownName(listing_.Entries[0], CharacterSet::LowerCase), "elite");
}

TEST_F(EntrySearchTest, TypeNarrowsTheSearch) {
  EXPECT_EQ(Find("*", FileType::Prg), (std::vector<int>{0, 2, 7}));  // a locked PRG is a PRG
  EXPECT_EQ(Find("*", FileType::Seq), (std::vector<int>{1}));
  // 0x80 is DEL, while the scratched 0x00 entry matches no type.
  EXPECT_EQ(Find("*", FileType::Del), (std::vector<int>{3}));  // not the scratched entry
  EXPECT_EQ(Find("*", FileType::Rel), (std::vector<int>{5}));
  EXPECT_EQ(Find("G*", FileType::Usr), (std::vector<int>{6}));
  EXPECT_TRUE(Find("ELITE", FileType::Seq).empty());
}

TEST(EntrySearch, AListingWithoutEntryRowsFindsNothing) {
  DirectoryListing listing;
  listing.Entries[0].NameColumn = ListingLine::FromCodeDump("034.034");
  listing.Entries[0].TypeColumn = ListingLine::FromCodeDump("016.018.007.096");
  listing.LastEntry = 0;
  EXPECT_EQ(FindEntries(listing, NamePattern("*"), std::nullopt, CharacterSet::UpperCase), (std::vector<int>{0}));
  // NoEntryRows overrides the slot that matched just above.
  listing.NoEntryRows = true;
  EXPECT_TRUE(FindEntries(listing, NamePattern("*"), std::nullopt, CharacterSet::UpperCase).empty());
}

}  // namespace
}  // namespace velmarine
