#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_query.h"
#include "catalog/catalog_writer.h"
#include "support/d64_builder.h"

namespace velmarine::catalog {
namespace {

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
      for (std::size_t slot = 0; slot < entries.size(); ++slot)
        disk.Entries.push_back({static_cast<int>(slot), entries[slot]});
      ASSERT_TRUE(writer.Write(disk));
    }
    ASSERT_TRUE(writer.Commit());
  }

  std::vector<std::string> Shown(const SearchPage& page) {
    std::vector<std::string> shown;
    for (const SearchHit& hit : page.Hits) shown.push_back(hit.Path + ":" + std::to_string(hit.Slot));
    return shown;
  }

  test::TempDir dir_{"catalog-search-page"};
  std::optional<Catalog> catalog_;
};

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
  const Result<SearchPage> page = SearchFirst(*catalog_, query, c.limit, c.countLimit);
  ASSERT_TRUE(page) << page.Error;
  EXPECT_EQ(Shown(*page), c.hits);
  EXPECT_EQ(page->Total, c.total);
  EXPECT_EQ(page->TotalIsLowerBound, c.lowerBound);
  for (const SearchHit& hit : page->Hits) EXPECT_EQ(hit.State, DiskState::Gone);
}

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
  std::sort(fromSearch.begin(), fromSearch.end());
  std::sort(fromPage.begin(), fromPage.end());
  EXPECT_EQ(fromPage, fromSearch);
}

}  // namespace
}  // namespace velmarine::catalog
