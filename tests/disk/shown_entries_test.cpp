/*
 * Fills a DirectoryListing's slots by hand, sets LastEntry and NoEntryRows, and checks which slots
 * Shown() walks and what LastShownSlot() returns. Shown() yields only slots that were filled and
 * lie at or below LastEntry, clamped to the listing's capacity. It yields nothing when NoEntryRows
 * is set or LastEntry is negative. LastShownSlot() gives the clamp alone, whatever NoEntryRows
 * says or the slots hold.
 */
#include <gtest/gtest.h>

#include <ranges>
#include <string>
#include <vector>

#include "disk/directory_listing.h"

using namespace velmarine::disk;
using namespace velmarine::text;

namespace velmarine {
namespace {

// A listing filled by hand: the given slots hold an entry, LastEntry and
// NoEntryRows as given.
struct ShownCase {
  const char* name;
  std::vector<int> filled;
  int lastEntry;
  bool noEntryRows;
  std::vector<int> shown;  // the slots Shown() walks
  int lastShownSlot;       // the clamp the picture's height counts
};

void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

// Lists 0 to kCapacity - 1, used both to fill every slot and as the expected walk.
std::vector<int> AllSlots() {
  std::vector<int> slots;
  for (int slot = 0; slot < DirectoryListing::kCapacity; ++slot) slots.push_back(slot);
  return slots;
}

// The walk is a range the library's algorithms take.
static_assert(std::ranges::input_range<ShownEntries>);

class ShownEntriesTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownEntriesTest, WalksTheSlotsShownThatHoldAnEntry) {
  const ShownCase& c = GetParam();
  DirectoryListing listing;
  for (const int slot : c.filled) {
    // A filled name column is what these cases count as an entry: in EmptySlotPassedOver slot 1
    // keeps its constructed state and the walk skips it.
    listing.Entries[static_cast<std::size_t>(slot)].NameColumn = ListingLine::FromCodeDump("034.001.034");
    listing.Entries[static_cast<std::size_t>(slot)].Record.Blocks = static_cast<std::uint16_t>(slot);
  }
  listing.LastEntry = c.lastEntry;
  listing.NoEntryRows = c.noEntryRows;
  std::vector<int> walked;
  for (const auto [slot, entry] : listing.Shown()) {
    // The walk hands out references into Entries, not copies, so each address must be that of the
    // slot's own element.
    EXPECT_EQ(&entry, &listing.Entries[static_cast<std::size_t>(slot)]);
    walked.push_back(slot);
  }
  EXPECT_EQ(walked, c.shown);
  // The clamp stands apart from the walk: NoEntryRows still gives 1, and NothingFilled gives 4
  // with nothing walked.
  EXPECT_EQ(listing.LastShownSlot(), c.lastShownSlot);
}

// LastEntry 5000 clamps down to kCapacity - 1, and -7 clamps up to -1, the same as -1 itself.
INSTANTIATE_TEST_SUITE_P(Listings, ShownEntriesTest,
                         ::testing::Values(ShownCase{"UpToLastEntry", {0, 1, 2, 3}, 2, false, {0, 1, 2}, 2},
                                           ShownCase{"EmptySlotPassedOver", {0, 2, 3}, 3, false, {0, 2, 3}, 3},
                                           ShownCase{"LastEntryPastTheSlots", AllSlots(), 5000, false, AllSlots(),
                                                     DirectoryListing::kCapacity - 1},
                                           ShownCase{"NoEntryRows", {0, 1}, 1, true, {}, 1},
                                           ShownCase{"NoSlot", {0}, -1, false, {}, -1},
                                           ShownCase{"LastEntryBelowNone", {0}, -7, false, {}, -1},
                                           ShownCase{"NothingFilled", {}, 4, false, {}, 4}),
                         [](const ::testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmarine
