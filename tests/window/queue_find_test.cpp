// The Find dialog over the queue and the tool's find are one search through
// disks: the same disks give the dialog's rows as find's lines, in find's
// order, whatever the disks are.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "queue/process_queue.h"
#include "queue/queue_inputs.h"
#include "support/archive_builder.h"
#include "support/cli_runner.h"
#include "support/d64_builder.h"
#include "support/image_builders.h"
#include "window/find_source.h"

using namespace velmarine::io;
using namespace velmarine::queue;
using namespace velmarine::text;
using namespace velmarine::window;

namespace velmarine {
namespace {

// One found entry, as find prints it and as the dialog shows it.
struct Found {
  std::string Path;
  int Slot = 0;
  std::string Name;
  std::string Type;
  std::string Blocks;
  friend bool operator==(const Found&, const Found&) = default;
};

void PrintTo(const Found& f, std::ostream* os) {
  *os << f.Path << " #" << f.Slot << " " << f.Blocks << " \"" << f.Name << "\" " << f.Type;
}

// Disks of each kind a search meets:
//   plain.d64   SIMON, ELITE, SIMS
//   small.d64   too small to be a disk: passed over by the dialog, named by find
//   cut.d64     SIMPLE in 18/1, which leads to 18/4, a sector that did not read
//   games.zip   b.d64 (ZORK, SIMBA), a.d64 (SIMCITY) and b.d64 again (SIMLA), queued whole:
//               the second b.d64 is queued again, and read as the first, as its name asks
//   lower.d64   a name in shifted letters, found as the lower-case set reads it
//   more.zip    x.d64 (SIMX) and y.d64 (SIMY), named y first, out of the archive's order
class SearchedDisks {
 public:
  SearchedDisks() {
    test::WriteSearchedDisks(dir_.path());
    test::WriteArchive(
        File("games.zip"), test::ArchiveKind::Zip,
        {{"b.d64", test::D64Builder().Entry(1, 0, 0x83, "ZORK", 5).Entry(1, 1, 0x82, "SIMBA", 4).Bytes()},
         {"a.d64", test::D64Builder().Entry(1, 0, 0x82, "SIMCITY", 9).Bytes()},
         {"b.d64", test::D64Builder().Entry(1, 0, 0x82, "SIMLA", 1).Bytes()}});
    test::D64Builder().Entry(1, 0, 0x82, "S\xC9M\xD0LE", 7).WriteTo(File("lower.d64"));
    test::WriteArchive(File("more.zip"), test::ArchiveKind::Zip,
                       {{"x.d64", test::D64Builder().Entry(1, 0, 0x82, "SIMX", 1).Bytes()},
                        {"y.d64", test::D64Builder().Entry(1, 0, 0x82, "SIMY", 2).Bytes()}});
  }
  std::string File(std::string_view name) const { return dir_.File(name); }
  // In the order both are given them.
  std::vector<std::string> Inputs() const {
    return {File("plain.d64"),          File("small.d64"), File("cut.d64"),
            File("games.zip"),          File("lower.d64"), File("more.zip") + "/y.d64",
            File("more.zip") + "/x.d64"};
  }

 private:
  test::TempDir dir_{"queue-find"};
};

const SearchedDisks& Disks() {
  static const SearchedDisks disks;
  return disks;
}

struct SearchCase {
  const char* name;
  std::string pattern;
  CharacterSet charset;
  std::size_t least;  // entries found, at least
};

class OneSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(OneSearchTest, TheDialogsRowsOverTheQueueAreFindsLines) {
  const SearchCase& c = GetParam();
  const bool lower = c.charset == CharacterSet::LowerCase;
  std::vector<std::string> args = {"find", "--json", "--charset", lower ? "lower" : "upper", c.pattern};
  for (const std::string& input : Disks().Inputs()) args.push_back(input);
  const test::CliResult tool = test::RunCli(test::CliRun{args});
  EXPECT_EQ(tool.status, 1) << "the small disk and the cut one make the run incomplete\n" << tool.err;
  EXPECT_NE(tool.err.find("small.d64: smaller than 100000 bytes"), std::string::npos) << tool.err;
  EXPECT_NE(tool.err.find("cut.d64: read error at 18/4"), std::string::npos) << tool.err;
  std::vector<Found> printed;
  std::istringstream lines(tool.out);
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json entry = nlohmann::json::parse(line);
    printed.push_back({entry["path"].get<std::string>(), entry["slot"].get<int>(), entry["name"].get<std::string>(),
                       entry["type"].get<std::string>(), std::to_string(entry["blocks"].get<int>())});
  }

  // The queue as the window fills it from the same inputs.
  ProcessQueue queue;
  for (const std::string& input : Disks().Inputs()) (void)QueueInput(queue, input, KindOfInput(input));
  const OpenedFindSource opened = OpenFindSource(Disks().File("no-catalogue.sqlite"));
  ASSERT_FALSE(opened.Source->IsCatalogue());
  const Result<FoundEntries> shown =
      opened.Source->Find({c.pattern, c.charset, 1000, 10000, queue.Snapshot(), [] { return false; }, {}});
  ASSERT_TRUE(shown) << shown.Error;
  std::vector<Found> rows;
  for (const FoundEntry& entry : shown->Shown)
    rows.push_back({entry.Path, entry.Slot, entry.Name, entry.Type, entry.Blocks});

  EXPECT_EQ(rows, printed);
  EXPECT_EQ(shown->Total, static_cast<std::int64_t>(printed.size()));
  EXPECT_GE(printed.size(), c.least);
}

INSTANTIATE_TEST_SUITE_P(Patterns, OneSearchTest,
                         ::testing::Values(SearchCase{"SomeNames", "SIM*", CharacterSet::UpperCase, 8},
                                           SearchCase{"EveryName", "*", CharacterSet::UpperCase, 11},
                                           SearchCase{"LowerCaseSet", "sim*", CharacterSet::LowerCase, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

// A search typed over stops where it is: cancelled, it ends with the
// catalogue's word for it, and the controller drops it.
TEST(QueueFindSourceTest, StopsASearchTypedOver) {
  ProcessQueue queue;
  for (const std::string& input : Disks().Inputs()) (void)QueueInput(queue, input, KindOfInput(input));
  const OpenedFindSource opened = OpenFindSource(Disks().File("no-catalogue.sqlite"));
  int asked = 0;
  const Result<FoundEntries> stopped = opened.Source->Find({"*",
                                                            CharacterSet::UpperCase,
                                                            1000,
                                                            10000,
                                                            queue.Snapshot(),
                                                            [&] {
                                                              ++asked;
                                                              return true;
                                                            },
                                                            {}});
  EXPECT_FALSE(stopped);
  EXPECT_EQ(stopped.Error, "the search was cancelled");
  EXPECT_EQ(asked, 1) << "asked once, at the first disk";
}

// Past the count limit the search stops, and says the total is at least that.
TEST(QueueFindSourceTest, CountsUpToTheLimitAndShowsTheFirstRows) {
  ProcessQueue queue;
  for (const std::string& input : Disks().Inputs()) (void)QueueInput(queue, input, KindOfInput(input));
  const OpenedFindSource opened = OpenFindSource(Disks().File("no-catalogue.sqlite"));
  const Result<FoundEntries> all =
      opened.Source->Find({"*", CharacterSet::UpperCase, 1000, 10000, queue.Snapshot(), [] { return false; }, {}});
  ASSERT_TRUE(all) << all.Error;
  const Result<FoundEntries> some =
      opened.Source->Find({"*", CharacterSet::UpperCase, 2, 5, queue.Snapshot(), [] { return false; }, {}});
  ASSERT_TRUE(some) << some.Error;
  EXPECT_EQ(some->Total, 5);
  EXPECT_TRUE(some->TotalIsLowerBound);
  ASSERT_EQ(some->Shown.size(), 2U);
  EXPECT_EQ(some->Shown[0].Path, all->Shown[0].Path);
  EXPECT_EQ(some->Shown[1].Slot, all->Shown[1].Slot);
}

}  // namespace
}  // namespace velmarine
