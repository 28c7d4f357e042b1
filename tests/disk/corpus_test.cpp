#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "disk/disk_loader.h"
#include "support/d64_builder.h"
#include "support/shown_names.h"
#include "text/screen_code_text.h"

using namespace velmarine::disk;
using namespace velmarine::text;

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
      EXPECT_GE(e.BlocksColumn.size(), 3u) << "entry " << k;
      EXPECT_LE(e.BlocksColumn.size(), 5u) << "entry " << k;
      EXPECT_EQ(e.NameColumn.size(), 18u) << "entry " << k;
      // "PRG " or "PRG<"; an unclosed file's "*" comes before the letters.
      EXPECT_EQ(e.TypeColumn.size(), 4u + TypeColumnLead(e.TypeColumn)) << "entry " << k;
    }
  }
}

struct CorpusCase {
  const char* file;
  int shownEntries;
  const char* footerStart;  // the free-block digits
  const char* firstName;    // the first and last names shown; nullptr for directory art
  const char* lastName;
};

void PrintTo(const CorpusCase& c, std::ostream* os) { *os << c.file; }

class CorpusDiskTest : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(CorpusDiskTest, ListsTheEntriesOfItsDirectoryChain) {
  const std::string dir = test::CorpusDir();
  if (dir.empty()) GTEST_SKIP() << "sample corpus not found at " << VELMARINE_CORPUS_DIR;
  DiskLoader loader;
  DirectoryListing listing;
  ASSERT_EQ(loader.LoadDisk(dir + "/d64/" + GetParam().file, listing), LoadOutcome::Loaded);
  EXPECT_EQ(listing.LastEntry + 1, GetParam().shownEntries);
  EXPECT_EQ(listing.FooterLine.CodeDump().substr(0, std::string(GetParam().footerStart).size()),
            GetParam().footerStart);
  if (GetParam().firstName != nullptr && listing.LastEntry >= 0) {
    const std::vector<std::string> names = test::ShownNames(listing);
    EXPECT_EQ(names.front(), GetParam().firstName);
    EXPECT_EQ(names.back(), GetParam().lastName);
  }
}

// Free blocks and entries as the provenance notes give them.
INSTANTIATE_TEST_SUITE_P(
    Disks, CorpusDiskTest,
    ::testing::Values(CorpusCase{"emptydisk.d64", 1, "054.054.052", "@@@@@@@@@@@@@@@@", "@@@@@@@@@@@@@@@@"},
                      CorpusCase{"scan35.d64", 1, "054.054.048.096", nullptr, nullptr},
                      CorpusCase{"c64-cpm.d64", 1, "048.096", nullptr, nullptr},
                      CorpusCase{"simons-basic.d64", 37, "048.096", nullptr, nullptr},
                      CorpusCase{"lorenz-disk1.d64", 144, "055.051.096", "START", "BEQR"},
                      CorpusCase{"relfiles.d64", 144, "051.049.052", "RELATIVE 01/01", "AREL 20/01 21/01"},
                      CorpusCase{"thesantas-b.d64", 30, "055.096", nullptr, nullptr},
                      CorpusCase{"mementomori-disk2.d64", 42, "056.055.096", nullptr, nullptr},
                      CorpusCase{"testpatt-splat.d64", 1, "054.054.052", "TEST PATTERN", "TEST PATTERN"},
                      CorpusCase{"bb-rtc.d64", 12, "053.055.048", "BBRTCTOGEOS", "STARTBBRTC.V1.0"},
                      CorpusCase{"pc64_1.d64", 116, "052.053.056", "1541-TESTSUITE", "&74>PC64-LDAZX"},
                      CorpusCase{"simpletest.d64", 76, "052.056.051", "0", "768"},
                      CorpusCase{"simpletest-loop.d64", 76, "052.056.051", "0", "768"},
                      CorpusCase{"bitnax.d64", 12, "051.096", nullptr, nullptr},
                      CorpusCase{"basic50-2.d64", 63, "051.056.096", "LANDER", "LANDER47"},
                      CorpusCase{"gd64v2991e2.d64", 25, "050.052.055", nullptr, nullptr},
                      CorpusCase{"tsbneo-250930.d64", 71, "053.050.052", "TSB", "UNDER THE RE.ART"},
                      CorpusCase{"cbm1520-programs.d64", 34, "054.048.054", "0 COLOURED TEXT", "POKE PEEK 3"},
                      CorpusCase{"mm-directory-art-02.d64", 41, "", nullptr, nullptr}),
    [](const auto& info) {
      std::string name = info.param.file;
      name.resize(name.size() - 4);
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// Names written in ASCII and directory art use PETSCII 0x60-0x7F, which a C64
// prints as the graphics of 0xC0-0xDF; and counts past 255 take both bytes.
TEST(CorpusPetscii, ListsWhatAC64Shows) {
  const std::string dir = test::CorpusDir();
  if (dir.empty()) GTEST_SKIP() << "sample corpus not found at " << VELMARINE_CORPUS_DIR;
  constexpr CharacterSet kLowerCase = CharacterSet::LowerCase;
  DiskLoader loader;
  DirectoryListing listing;
  auto load = [&](const char* file) { return loader.LoadDisk(dir + "/d64/" + file, listing); };

  ASSERT_EQ(load("basic50-2.d64"), LoadOutcome::Loaded);
  EXPECT_EQ(ConvertListingLine(listing.HeaderLine, LineRule::Header, kLowerCase).substr(0, 16), "0    VICE       ");

  ASSERT_EQ(load("bitnax.d64"), LoadOutcome::Loaded);
  EXPECT_EQ(ConvertListingLine(listing.HeaderLine, LineRule::Header, kLowerCase).substr(0, 11), "0    oxyron");
  // The logo's second row: graphics (71, 72, 77 ...) where 0x60-0x7F were read as punctuation.
  EXPECT_EQ(listing.Entries[1].NameColumn.CodeDump(),
            "034.071.032.072.077.047.112.032.112.112.070.085.068.073.112.068.073.034");

  ASSERT_EQ(load("cp-clockf83.d64"), LoadOutcome::Loaded);
  EXPECT_EQ(ConvertListingLine(listing.Entries[1].NameColumn, LineRule::Body, kLowerCase), "cp-cLOCK64 1.3  ");

  ASSERT_EQ(load("mp33r11aes1.d64"), LoadOutcome::Loaded);
  bool found = false;
  for (int k = 0; k <= listing.LastEntry; ++k) {
    const DirectoryEntry& entry = listing.Entries[static_cast<std::size_t>(k)];
    if (entry.Record.Blocks != 344) continue;
    found = true;
    EXPECT_EQ(entry.BlocksColumn.CodeDump(), "051.052.052");
  }
  EXPECT_TRUE(found) << "the 344-block file";
}

}  // namespace
}  // namespace velmarine
