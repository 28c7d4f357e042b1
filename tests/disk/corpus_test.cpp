#include <gtest/gtest.h>

#include <filesystem>

#include "disk/disk_loader.h"
#include "support/d64_builder.h"

namespace velmarine {
namespace {

// Every real disk of the sample corpus loads, and its listing keeps the
// column sizes every reader relies on.
TEST(Corpus, EveryDiskLoadsWithWellFormedColumns) {
  const auto disks = test::CorpusDisks();
  if (disks.empty()) GTEST_SKIP() << "sample corpus not found at " << VELMARINE_CORPUS_DIR;
  DiskLoader loader;
  for (const std::string& path : disks) {
    SCOPED_TRACE(path);
    DirectoryListing listing;
    ASSERT_EQ(loader.LoadDisk(path, listing), LoadOutcome::Loaded);
    EXPECT_EQ(listing.HeaderLine.size(), 26u);
    EXPECT_GE(listing.FooterLine.size(), 16u);
    EXPECT_LE(listing.FooterLine.size(), 18u);
    EXPECT_GE(listing.LastEntry, -1);
    EXPECT_LT(listing.LastEntry, DirectoryListing::kCapacity);
    for (int k = 0; k <= listing.LastEntry; ++k) {
      const DirectoryEntry& e = listing.Entries[static_cast<std::size_t>(k)];
      EXPECT_EQ(e.BlocksColumn.size(), 3u) << "entry " << k;
      EXPECT_EQ(e.NameColumn.size(), 18u) << "entry " << k;
      EXPECT_EQ(e.TypeColumn.size(), 4u) << "entry " << k;
    }
  }
}

struct CorpusCase {
  const char* file;
  int shownEntries;
  const char* footerStart;  // the free-block digits
};

class CorpusDiskTest : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(CorpusDiskTest, ShowsTheKnownListing) {
  const std::string dir = test::CorpusDir();
  if (dir.empty()) GTEST_SKIP() << "sample corpus not found at " << VELMARINE_CORPUS_DIR;
  DiskLoader loader;
  DirectoryListing listing;
  ASSERT_EQ(loader.LoadDisk(dir + "/d64/" + GetParam().file, listing), LoadOutcome::Loaded);
  EXPECT_EQ(listing.LastEntry + 1, GetParam().shownEntries);
  EXPECT_EQ(listing.FooterLine.Text().substr(0, std::string(GetParam().footerStart).size()),
            GetParam().footerStart);
}

// Free blocks as the provenance notes give them; counts follow the walk: the usual chain shows sectors 1, 4, 7, 10, 13, 16 and 17.
INSTANTIATE_TEST_SUITE_P(
    Disks, CorpusDiskTest,
    ::testing::Values(CorpusCase{"emptydisk.d64", 1, "054.054.052"},
                      CorpusCase{"scan35.d64", 1, "054.054.048.096"},
                      CorpusCase{"c64-cpm.d64", 1, "048.096"},
                      CorpusCase{"simons-basic.d64", 37, "048.096"},
                      CorpusCase{"lorenz-disk1.d64", 56, "055.051.096"}));

}  // namespace
}  // namespace velmarine
