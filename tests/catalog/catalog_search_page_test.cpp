/*
 * Checks the catalogue's query layer against catalogues written directly with CatalogWriter, with
 * no disk files behind them, so every hit's disk reads as gone. SearchFirst is checked for
 * returning a page of hits plus a total that is counted only up to a cap, and for holding the same
 * hits Search finds. VisitSearch is checked on 64 disks for giving hits in path-then-slot order
 * whatever order the disks were written in. It is also checked for stopping when its visitor
 * returns false, and for ending with kSearchCancelled once the query's Cancelled callback says so.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_query.h"
#include "catalog/catalog_writer.h"
#include "support/d64_builder.h"

using namespace velmarine::disk;
using namespace velmarine::io;

namespace velmarine::catalog {
namespace {

// Builds an entry with the name's bytes copied in and the rest of NameBytes padded with 0xA0, the
// byte the tests below cut names at; the name must fit NameBytes.
EntryRecord Record(std::string_view name, std::uint8_t type) {
  EntryRecord record;
  record.TypeByte = type;
  record.NameBytes.fill(0xA0);
  for (std::size_t i = 0; i < name.size(); ++i) record.NameBytes[i] = static_cast<std::uint8_t>(name[i]);
  return record;
}

// Disks written straight into a catalogue (their files are not there):
//   /c/a.d64  SIMS (SEQ), SIMON (PRG)
//   /c/b.d64  SIMON (PRG), SIMBA (PRG)
//   /c/c.d64  SIMON (SEQ), ZORK (PRG)
class PagedCatalogue : public testing::Test {
 protected:
  // Writes all three disks in one writer transaction; a failed ASSERT here ends the test before
  // its body runs against a half-written catalogue.
  void SetUp() override {
    Result<Catalog> opened = Catalog::Open(dir_.File("catalog.sqlite"), Catalog::Access::Update);
    ASSERT_TRUE(opened) << opened.Error;
    catalog_.emplace(std::move(*opened));
    CatalogWriter writer(*catalog_);
    ASSERT_TRUE(writer.Begin());
    const std::vector<std::pair<std::string, std::vector<EntryRecord>>> disks = {
        {"/c/a.d64", {Record("SIMS", 0x81), Record("SIMON", 0x82)}},
        {"/c/b.d64", {Record("SIMON", 0x82), Record("SIMBA", 0x82)}},
        {"/c/c.d64", {Record("SIMON", 0x81), Record("ZORK", 0x82)}}};
    for (const auto& [path, entries] : disks) {
      DiskRecord disk;
      disk.Path = path;
      disk.Format = "d64";
      // Slots are the entries' positions, 0 and 1, which the path:slot strings in the cases name.
      for (std::size_t slot = 0; slot < entries.size(); ++slot)
        disk.Entries.push_back({static_cast<int>(slot), entries[slot]});
      ASSERT_TRUE(writer.Write(disk));
    }
    ASSERT_TRUE(writer.Commit());
  }

  // Renders each hit as path:slot, e.g. "/c/b.d64:1" for SIMBA.
  std::vector<std::string> Shown(const SearchPage& page) {
    std::vector<std::string> shown;
    for (const SearchHit& hit : page.Hits) shown.push_back(hit.Path + ":" + std::to_string(hit.Slot));
    return shown;
  }

  test::TempDir dir_{"catalog-search-page"};
  std::optional<Catalog> catalog_;
};

// limit caps the hits returned and countLimit caps how far Total is counted; lowerBound expects
// TotalIsLowerBound when the matches go past that cap.
struct PageCase {
  const char* name;
  std::string pattern;
  std::optional<FileType> type;
  std::size_t limit;
  std::int64_t countLimit;
  std::vector<std::string> hits;  // by path, then slot, as the search finds them
  std::int64_t total;
  bool lowerBound;
};

class SearchPageTest : public PagedCatalogue, public testing::WithParamInterface<PageCase> {};

TEST_P(SearchPageTest, GivesTheFirstHitsAndCountsTheRest) {
  const PageCase& c = GetParam();
  SearchQuery query;
  query.Text = c.pattern;
  query.Type = c.type;
  // SIM* matches five entries (SIMS, SIMON on every disk, SIMBA); with countLimit 3 counting stops
  // at 3 and Total is only a lower bound, while countLimit 5 reaches them all exactly.
  const Result<SearchPage> page = SearchFirst(*catalog_, query, c.limit, c.countLimit);
  ASSERT_TRUE(page) << page.Error;
  EXPECT_EQ(Shown(*page), c.hits);
  EXPECT_EQ(page->Total, c.total);
  EXPECT_EQ(page->TotalIsLowerBound, c.lowerBound);
  // No disk file exists at these paths, so every hit is marked gone.
  for (const SearchHit& hit : page->Hits) EXPECT_EQ(hit.State, DiskState::Gone);
}

// In TypeCountedPastThePage only SIMS on a.d64 and SIMON on c.d64 are SEQ (0x81), so Total is 2
// though the limit of 1 shows one hit.
INSTANTIATE_TEST_SUITE_P(
    Pages, SearchPageTest,
    testing::Values(PageCase{"AllShown",
                             "SIM*",
                             {},
                             10,
                             100,
                             {"/c/a.d64:0", "/c/a.d64:1", "/c/b.d64:0", "/c/b.d64:1", "/c/c.d64:0"},
                             5,
                             false},
                    PageCase{"FirstTwoOfFive", "SIM*", {}, 2, 100, {"/c/a.d64:0", "/c/a.d64:1"}, 5, false},
                    PageCase{"CountedExactlyToTheLimit", "SIM*", {}, 2, 5, {"/c/a.d64:0", "/c/a.d64:1"}, 5, false},
                    PageCase{"MoreThanCounted", "SIM*", {}, 2, 3, {"/c/a.d64:0", "/c/a.d64:1"}, 3, true},
                    PageCase{"NoneShownAllCounted", "SIMON", {}, 0, 100, {}, 3, false},
                    PageCase{"TypeCountedPastThePage", "SIM*", FileType::Seq, 1, 100, {"/c/a.d64:0"}, 2, false},
                    PageCase{"NoMatch", "SIMONE", {}, 10, 100, {}, 0, false}),
    [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// The page is the start of what Search finds, in its own order.
TEST_F(PagedCatalogue, PageHoldsWhatTheFullSearchFinds) {
  SearchQuery query;
  query.Text = "*";
  const Result<std::vector<SearchHit>> all = Search(*catalog_, query);
  const Result<SearchPage> page = SearchFirst(*catalog_, query, 100, 100);
  ASSERT_TRUE(all && page);
  EXPECT_EQ(page->Total, static_cast<std::int64_t>(all->size()));
  std::vector<std::string> fromSearch;
  for (const SearchHit& hit : *all) fromSearch.push_back(hit.Path + ":" + std::to_string(hit.Slot));
  std::vector<std::string> fromPage = Shown(*page);
  // Sorted before comparing: only the set of hits must match here, not their order.
  std::sort(fromSearch.begin(), fromSearch.end());
  std::sort(fromPage.begin(), fromPage.end());
  EXPECT_EQ(fromPage, fromSearch);
}

// 64 disks written in an order other than their paths' ("/w/d00.d64" to
// "/w/d63.d64"): COMMON (PRG) on each, RARE (PRG) on d05, HALF on the even
// ones (SEQ on every fourth, PRG on the others) and a name of each disk's own
// (U-0 to U-63, USR). A search takes the disks of a name from the name index
// while they are few and walks every disk in path order when they are many;
// either way the hits come by path, then slot.
class SearchOrder : public testing::Test {
 protected:
  static constexpr int kDisks = 64;

  void SetUp() override {
    Result<Catalog> opened = Catalog::Open(dir_.File("catalog.sqlite"), Catalog::Access::Update);
    ASSERT_TRUE(opened) << opened.Error;
    catalog_.emplace(std::move(*opened));
    CatalogWriter writer(*catalog_);
    ASSERT_TRUE(writer.Begin());
    for (int n = 0; n < kDisks; ++n) {
      // 37 and 64 share no factor, so i takes each of 0 to 63 exactly once, out of path order: 0,
      // 37, 10, 47 and so on.
      const int i = (n * 37) % kDisks;
      DiskRecord disk;
      disk.Path = PathOf(i);
      disk.Format = "d64";
      for (const auto& [slot, record] : EntriesOf(i)) disk.Entries.push_back({slot, record});
      ASSERT_TRUE(writer.Write(disk, true));
    }
    ASSERT_TRUE(writer.Commit());
  }

  static std::string PathOf(int i) {
    char path[16];
    // Zero-padded, so the paths sort as the numbers do (d05 before d10), which the expected order
    // relies on.
    std::snprintf(path, sizeof path, "/w/d%02d.d64", i);
    return path;
  }

  // Slots leave gaps: slot 1 exists only on d05 and slot 2 only on even disks, so each disk has
  // two or three entries; d00 has COMMON, HALF (SEQ) and U-0.
  static std::vector<std::pair<int, EntryRecord>> EntriesOf(int i) {
    std::vector<std::pair<int, EntryRecord>> entries = {{0, Record("COMMON", 0x82)}};
    if (i == 5) entries.emplace_back(1, Record("RARE", 0x82));
    if (i % 2 == 0) entries.emplace_back(2, Record("HALF", i % 4 == 0 ? 0x81 : 0x82));
    entries.emplace_back(3, Record("U-" + std::to_string(i), 0x83));
    return entries;
  }

  test::TempDir dir_{"catalog-search-order"};
  std::optional<Catalog> catalog_;
};

struct OrderCase {
  const char* name;
  std::string text;
  bool contains;
  std::optional<FileType> type;
  // Picks the expected entries from EntriesOf, apart from the catalogue, given each entry's
  // trimmed name and type byte.
  std::function<bool(const std::string& name, std::uint8_t type)> wanted;
};

class SearchOrderTest : public SearchOrder, public testing::WithParamInterface<OrderCase> {};

TEST_P(SearchOrderTest, FindsEveryMatchByPathThenSlot) {
  const OrderCase& c = GetParam();
  std::vector<std::string> expected;
  // Walks disks in ascending number, which is path order, and slots ascending, building the order
  // the search must keep.
  for (int i = 0; i < kDisks; ++i)
    for (const auto& [slot, record] : EntriesOf(i)) {
      std::string name(record.NameBytes.begin(), record.NameBytes.end());
      // Names end at the first 0xA0 pad; a name that fills NameBytes has no pad, find gives npos
      // and all its bytes are kept.
      name = name.substr(0, name.find('\xA0'));
      if (c.wanted(name, record.TypeByte)) expected.push_back(PathOf(i) + ":" + std::to_string(slot) + ":" + name);
    }
  SearchQuery query;
  query.Text = c.text;
  query.Contains = c.contains;
  query.Type = c.type;
  std::vector<std::string> found;
  const Status searched = VisitSearch(*catalog_, query, [&](const SearchHit& hit) {
    std::string name(hit.Record.NameBytes.begin(), hit.Record.NameBytes.end());
    found.push_back(hit.Path + ":" + std::to_string(hit.Slot) + ":" + name.substr(0, name.find('\xA0')));
    EXPECT_EQ(hit.State, DiskState::Gone);
    return true;
  });
  ASSERT_TRUE(searched) << searched.Error;
  EXPECT_EQ(found, expected);
  // A visit that stops takes the first hits only.
  std::vector<std::string> first;
  ASSERT_TRUE(VisitSearch(*catalog_, query, [&](const SearchHit& hit) {
    first.push_back(hit.Path + ":" + std::to_string(hit.Slot));
    // Returning false after the second hit stops the visit, so at most two hits arrive, and fewer
    // when the query matches fewer.
    return first.size() < 2;
  }));
  EXPECT_EQ(first.size(), std::min<std::size_t>(2, expected.size()));
}

// Expected counts: COMMON 64, RARE 1, HALF 32, HALF as SEQ 16 (disks divisible by four), U-1* 11
// (U-1 and U-10 to U-19), * 161, AR only in RARE, - in all 64 U- names, ZORK none.
INSTANTIATE_TEST_SUITE_P(
    Queries, SearchOrderTest,
    testing::Values(
        OrderCase{"OnEveryDisk", "COMMON", false, {}, [](const std::string& n, std::uint8_t) { return n == "COMMON"; }},
        OrderCase{"OnOneDisk", "RARE", false, {}, [](const std::string& n, std::uint8_t) { return n == "RARE"; }},
        OrderCase{"OnHalfTheDisks", "HALF", false, {}, [](const std::string& n, std::uint8_t) { return n == "HALF"; }},
        OrderCase{"TypeOnAQuarter", "H*", false, FileType::Seq,
                  [](const std::string& n, std::uint8_t t) { return n == "HALF" && t == 0x81; }},
        OrderCase{"APrefixOnAFew",
                  "U-1*",
                  false,
                  {},
                  [](const std::string& n, std::uint8_t) { return n.starts_with("U-1"); }},
        OrderCase{"Everything", "*", false, {}, [](const std::string&, std::uint8_t) { return true; }},
        OrderCase{"TextAnywhere",
                  "AR",
                  true,
                  {},
                  [](const std::string& n, std::uint8_t) { return n.find("AR") != std::string::npos; }},
        OrderCase{"TextOnMany",
                  "-",
                  true,
                  {},
                  [](const std::string& n, std::uint8_t) { return n.find('-') != std::string::npos; }},
        OrderCase{"Nothing", "ZORK", false, {}, [](const std::string&, std::uint8_t) { return false; }}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// A search that is cancelled (a newer one asked for) stops at its next name
// or disk, whichever way it goes through the catalogue, and says so.
TEST_F(SearchOrder, ACancelledSearchStopsAtItsNextNameOrDisk) {
  for (const char* pattern : {"COMMON", "U-1*", "*"}) {
    SearchQuery query;
    query.Text = pattern;
    int asked = 0;
    bool cancelled = false;
    // Counts each check of Cancelled; it turns true only inside the visitor, so the search has to
    // check it again after its first hit in order to stop.
    query.Cancelled = [&] {
      ++asked;
      return cancelled;
    };
    std::size_t visited = 0;
    const Status searched = VisitSearch(*catalog_, query, [&](const SearchHit&) {
      ++visited;
      cancelled = true;  // a newer search is asked for once the first hit is in
      return true;
    });
    // A cancelled search fails with kSearchCancelled rather than ending as a success with fewer
    // hits.
    EXPECT_FALSE(searched) << pattern;
    EXPECT_EQ(searched.Error, kSearchCancelled) << pattern;
    EXPECT_GT(asked, 0) << pattern;
    // The hits of the first disk at most.
    EXPECT_GE(visited, 1u) << pattern;
    // d00 has three entries, which bound the hits delivered before the search notices the cancel;
    // at least one arrives because the flag stays false until the first hit.
    EXPECT_LE(visited, EntriesOf(0).size()) << pattern;
  }
}

}  // namespace
}  // namespace velmarine::catalog
