#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "disk/entry_search.h"
#include "export/listing_json.h"
#include "export/listing_text.h"
#include "render/terminal_listing.h"
#include "text/name_pattern.h"

using namespace velmarine::disk;
using namespace velmarine::exporting;
using namespace velmarine::render;
using namespace velmarine::text;

namespace velmarine {
namespace {

// Every writer and search of a listing walks the same entries: a listing
// filled by hand with an empty slot between entries, a LastEntry past the
// slots or no entry rows lists in each of them the entries Shown() walks.
struct WalkCase {
  const char* name;
  std::vector<int> filled;  // slot k holds an entry named by the letter k + 1
  int lastEntry;
  bool noEntryRows;
  std::string shown;  // the names every writer lists, in order
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

DirectoryListing Listing(const WalkCase& c) {
  DirectoryListing listing;
  listing.HeaderLine = ListingLine::FromCodeDump("048.032.162.176.162.160.160.160.160.160");
  listing.FooterLine = ListingLine::FromCodeDump("054.054.052.096.002.012.015.003.011.019.096.006.018.005.005.046");
  for (const int slot : c.filled) {
    DirectoryEntry& entry = listing.Entries[static_cast<std::size_t>(slot)];
    entry.BlocksColumn = ListingLine::FromCodeDump("049.096.096");
    entry.NameColumn = ListingLine::FromCodeDump("034");
    entry.NameColumn.push_back(static_cast<std::uint16_t>(1 + slot % 26));
    entry.NameColumn.push_back(34);
    while (entry.NameColumn.size() < 18) entry.NameColumn.push_back(96);
    entry.TypeColumn = ListingLine::FromCodeDump("016.018.007.096");
  }
  listing.LastEntry = c.lastEntry;
  listing.NoEntryRows = c.noEntryRows;
  return listing;
}

// The letters of the quoted one-letter names in text, in order.
std::string NamesIn(const std::string& text) {
  std::string names;
  for (std::size_t at = 0; at + 2 < text.size(); ++at)
    if (text[at] == '"' && text[at + 1] >= 'A' && text[at + 1] <= 'Z' && text[at + 2] == '"') names += text[at + 1];
  return names;
}

class ShownEntriesWritersTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(ShownEntriesWritersTest, EveryWriterListsTheShownEntries) {
  const WalkCase& c = GetParam();
  const DirectoryListing listing = Listing(c);

  std::string shown;
  for (const ShownEntry entry : listing.Shown()) shown += static_cast<char>('A' + entry.Slot % 26);
  EXPECT_EQ(shown, c.shown);

  std::string text;
  AppendRegularTextBlock(text, TextForm::Utf8Lf, "hand.d64", listing, CharacterSet::UpperCase);
  EXPECT_EQ(NamesIn(text), c.shown) << text;

  std::string json;
  AppendListingJsonLine(json, "hand.d64", listing, CharacterSet::UpperCase);
  std::string jsonNames;
  const nlohmann::json parsed = nlohmann::json::parse(json);
  for (const auto& entry : parsed["entries"]) jsonNames += NamesIn(entry["name"]["text"].get<std::string>());
  EXPECT_EQ(jsonNames, c.shown) << json;

  EXPECT_EQ(NamesIn(TerminalListing(listing, CharacterSet::UpperCase, TerminalColours::None)), c.shown);

  std::string found;
  for (const int slot : FindEntries(listing, NamePattern("*"), std::nullopt, CharacterSet::UpperCase))
    found += static_cast<char>('A' + slot % 26);
  EXPECT_EQ(found, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Listings, ShownEntriesWritersTest,
                         ::testing::Values(WalkCase{"EmptySlotBetween", {0, 2, 3}, 3, false, "ACD"},
                                           WalkCase{"LastEntryPastTheSlots", {0, 1, 2}, 5000, false, "ABC"},
                                           WalkCase{"NoEntryRows", {0, 1}, 1, true, ""},
                                           WalkCase{"UpToLastEntry", {0, 1, 2}, 1, false, "AB"}),
                         [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmarine
