#include "render/terminal_listing.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "render/hello_listing.h"

using namespace velmarine::disk;
using namespace velmarine::render;
using namespace velmarine::text;

namespace velmarine {
namespace {

using test::HelloListing;
using test::Repeat;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

constexpr const char* kNbsp = "\xC2\xA0";  // the shifted blank

TEST(TerminalListingTest, LaysTheListingOutOnThePictureGrid) {
  const std::vector<std::string> lines =
      Lines(TerminalListing(HelloListing(), CharacterSet::UpperCase, TerminalColours::None));
  ASSERT_EQ(lines.size(), 3u);
  // Header: drive number, then the name and ID in reverse video up to the end of the row.
  EXPECT_EQ(lines[0], "0 \033[7m\"TEST" + Repeat(kNbsp, 12) + "\"" + " AB" + kNbsp + "2A\033[27m  \033[0m");
  // Blocks in cells 0-2, the name from cell 5, the type from cell 24; 28 cells in all.
  EXPECT_EQ(lines[1], std::string("12") + kNbsp + "  \"HELLO\"" + Repeat(kNbsp, 11) + " PRG" + kNbsp + "\033[0m");
  EXPECT_EQ(lines[2], std::string("664") + kNbsp + "BLOCKS" + kNbsp + "FREE." + Repeat(" ", 12) + "\033[0m");
}

TEST(TerminalListingTest, LowerCaseSetShowsLowerCaseLettersAndItsOwnGraphics) {
  DirectoryListing listing = HelloListing();
  listing.Entries[0].NameColumn = ListingLine::FromCodeDump("034.008.065.094.122.034");
  const std::vector<std::string> lines =
      Lines(TerminalListing(listing, CharacterSet::LowerCase, TerminalColours::None));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[1].find("\"hA\U0001FB96\u2713\""), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("blocks"), std::string::npos) << lines[2];
  // The same codes in the upper-case set are graphics.
  const std::vector<std::string> upper =
      Lines(TerminalListing(listing, CharacterSet::UpperCase, TerminalColours::None));
  EXPECT_NE(upper[1].find("\"H\u2660\u03C0\U0001FB7F\""), std::string::npos) << upper[1];
}

TEST(TerminalListingTest, TrueColourPaintsEveryRowLightBlueOnBlue) {
  const std::string text = TerminalListing(HelloListing(), CharacterSet::UpperCase, TerminalColours::TrueColour);
  for (const std::string& line : Lines(text)) {
    EXPECT_EQ(line.rfind("\033[38;2;156;156;255m\033[48;2;57;57;222m", 0), 0u) << line;
    EXPECT_EQ(line.substr(line.size() - 4), "\033[0m");
  }
}

TEST(TerminalListingTest, ADiskWithoutEntriesShowsHeaderAndFooter) {
  DirectoryListing listing = HelloListing();
  listing.NoEntryRows = true;
  EXPECT_EQ(Lines(TerminalListing(listing, CharacterSet::UpperCase, TerminalColours::None)).size(), 2u);
}

TEST(TerminalListingTest, TrueColourIsAnnouncedByColorterm) {
  EXPECT_TRUE(AnnouncesTrueColour("truecolor"));
  EXPECT_TRUE(AnnouncesTrueColour("24bit"));
  EXPECT_FALSE(AnnouncesTrueColour(nullptr));
  EXPECT_FALSE(AnnouncesTrueColour(""));
  EXPECT_FALSE(AnnouncesTrueColour("yes"));
}

}  // namespace
}  // namespace velmarine
