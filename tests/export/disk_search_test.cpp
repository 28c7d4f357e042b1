#include "reading/disk_search.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "support/archive_builder.h"
#include "support/d64_builder.h"
#include "support/image_builders.h"

using namespace velmarine::disk;
using namespace velmarine::reading;
using namespace velmarine::text;

namespace velmarine {
namespace {

// Disks of every kind a search meets, some twice:
//   plain.d64    SIMON, ELITE, SIMS
//   small.d64    too small to be a disk: declined
//   cut.d64      SIMPLE in 18/1, which leads to 18/4, whose error byte says it did not read
//   games.zip    b.d64 (ZORK, SIMBA) and a.d64 (SIMCITY), named out of the archive's order
//   gone.d64     not there
class SearchedDisks {
 public:
  SearchedDisks() {
    test::WriteSearchedDisks(dir_.path());
    test::WriteArchive(
        File("games.zip"), test::ArchiveKind::Zip,
        {{"a.d64", test::D64Builder().Entry(1, 0, 0x82, "SIMCITY", 9).Bytes()},
         {"b.d64", test::D64Builder().Entry(1, 0, 0x83, "ZORK", 5).Entry(1, 1, 0x82, "SIMBA", 4).Bytes()}});
  }
  std::string File(std::string_view name) const { return dir_.File(name); }
  std::vector<std::string> List() const {
    return {
        File("plain.d64"), File("small.d64"),           File("cut.d64"), File("games.zip") + "/b.d64", File("gone.d64"),
        File("plain.d64"), File("games.zip") + "/a.d64"};
  }

 private:
  test::TempDir dir_{"disk-search"};
};

// What the search handed on for one disk, in a form a test compares.
struct Handed {
  std::string Path;
  std::string Outcome;  // "" loaded in full, "declined", "cut"
  std::vector<int> Found;
  std::string Text;
  bool ListingKept = false;
  friend bool operator==(const Handed&, const Handed&) = default;
};

void PrintTo(const Handed& h, std::ostream* os) {
  *os << h.Path.substr(h.Path.rfind('/') + 1) << " [" << h.Outcome << "] " << ::testing::PrintToString(h.Found) << " \""
      << h.Text << "\"" << (h.ListingKept ? " kept" : "");
}

std::vector<Handed> Search(const std::vector<std::string>& disks, const std::string& pattern, DiskSearchOptions options,
                           std::size_t stopAfter = 0) {
  const NamePattern matcher(pattern);
  options.Write = [](const std::string&, const DirectoryEntry&, int slot, std::string& out) {
    out += std::to_string(slot) + ";";
  };
  std::vector<Handed> handed;
  const bool ended =
      FindInDisks(disks, {matcher, std::nullopt, CharacterSet::UpperCase}, options, [&](const DiskFindings& disk) {
        std::string outcome;
        if (disk.Disk.Declined())
          outcome = "declined";
        else if (!disk.Disk.ReadError().empty())
          outcome = "cut";
        handed.push_back({disk.Path,
                          outcome,
                          {disk.Found.begin(), disk.Found.end()},
                          std::string(disk.Text),
                          disk.Disk.Listing != nullptr});
        return handed.size() != stopAfter;
      });
  EXPECT_EQ(ended, stopAfter == 0 || stopAfter > disks.size());
  return handed;
}

struct ThreadsCase {
  const char* name;
  std::size_t threads;
  std::size_t disksPerRun;
};

class DiskSearchTest : public ::testing::TestWithParam<ThreadsCase> {
 protected:
  static const SearchedDisks& Disks() {
    static const SearchedDisks disks;
    return disks;
  }
  DiskSearchOptions Options() const { return {.Threads = GetParam().threads, .DisksPerRun = GetParam().disksPerRun}; }
};

// Every disk is handed on once, in the list's order, with the slots of the
// entries found, what was made of them and why a disk did not load or list
// in full, however many threads read them in however long runs: a disk
// named twice is found twice, the disks of an archive named out of its order
// alike, and a directory cut short keeps the entries read before the cut.
TEST_P(DiskSearchTest, HandsEachDiskOnInTheListsOrder) {
  const std::vector<std::string> disks = Disks().List();
  const std::vector<Handed> expected = {{disks[0], "", {0, 2}, "0;2;"}, {disks[1], "declined", {}, ""},
                                        {disks[2], "cut", {0}, "0;"},   {disks[3], "", {1}, "1;"},
                                        {disks[4], "declined", {}, ""}, {disks[5], "", {0, 2}, "0;2;"},
                                        {disks[6], "", {0}, "0;"}};
  EXPECT_EQ(Search(disks, "SIM*", Options()), expected);
}

// The disks found in keep their listings while they are wanted, and no
// disk without a find keeps one.
TEST_P(DiskSearchTest, KeepsTheListingsOfDisksFoundInWhileTheyAreWanted) {
  std::atomic<bool> wanted{true};
  DiskSearchOptions options = Options();
  options.KeepListings = &wanted;
  for (const Handed& disk : Search(Disks().List(), "SIM*", options))
    EXPECT_EQ(disk.ListingKept, !disk.Found.empty()) << ::testing::PrintToString(disk);
  wanted = false;
  for (const Handed& disk : Search(Disks().List(), "SIM*", options))
    EXPECT_FALSE(disk.ListingKept) << ::testing::PrintToString(disk);
}

// take ends the search: nothing is handed on after it says so.
TEST_P(DiskSearchTest, EndsWhereTakeSaysSo) {
  const std::vector<Handed> handed = Search(Disks().List(), "*", Options(), 3);
  ASSERT_EQ(handed.size(), 3U);
  EXPECT_EQ(handed[2].Path, Disks().List()[2]);
}

INSTANTIATE_TEST_SUITE_P(Threads, DiskSearchTest,
                         ::testing::Values(ThreadsCase{"OneThreadOneRun", 1, 256},
                                           ThreadsCase{"OneThreadRunsOfTwo", 1, 2},
                                           ThreadsCase{"ThreeThreadsRunsOfOne", 3, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmarine
