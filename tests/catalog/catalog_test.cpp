// The collection catalogue through velmarine-cli, as a user runs it: update
// scenarios, searches against `find`, duplicates, interrupted updates, and
// files that are no catalogue (or a damaged or newer one) left as they are.

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_query.h"
#include "catalog/packed_entries.h"
#include "support/archive_builder.h"
#include "support/cli_runner.h"
#include "support/d64_builder.h"
#include "support/image_builders.h"

using namespace velmarine::io;

namespace velmarine {
namespace {

namespace fs = std::filesystem;
using test::D64Builder;
using test::RunCli;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::vector<std::uint8_t> GameDisk(const std::string& game, std::uint8_t variant = 0) {
  D64Builder image;
  image.DiskName(game).Entry(1, 0, 0x82, game, 120).Entry(1, 1, 0x81, game + " DATA", 12).Entry(1, 2, 0xC1, "NOTES", 3);
  image.At(1000) = variant;  // outside the directory: another dump of the same disk
  return image.Bytes();
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The counts of the summary line an update writes on stderr.
struct Counts {
  int read = -1, unchanged = -1, removed = -1, skipped = -1;
  bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& c) {
  return out << c.read << " read, " << c.unchanged << " unchanged, " << c.removed << " removed, " << c.skipped
             << " skipped";
}

Counts SummaryOf(const std::string& err) {
  const std::regex line(R"((\d+) read, (\d+) unchanged, (\d+) removed, (\d+) skipped)");
  std::smatch m;
  if (!std::regex_search(err, m, line)) return {};
  return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// SQLite's own verdict on a catalogue file.
std::string IntegrityOf(const std::string& db) {
  sqlite3* handle = nullptr;
  std::string verdict = "cannot open";
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
  }
  sqlite3_close(handle);
  return verdict;
}

std::int64_t CountIn(const std::string& db, const std::string& sql) {
  sqlite3* handle = nullptr;
  std::int64_t n = -1;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      n = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
  }
  sqlite3_close(handle);
  return n;
}

void RunSql(const std::string& path, const std::string& sql) {
  sqlite3* handle = nullptr;
  sqlite3_open(path.c_str(), &handle);
  sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(handle);
}

class CatalogTest : public ::testing::Test {
 protected:
  test::TempDir dir{"catalog"};
  std::string db = dir.File("catalog.sqlite");
  std::string games = dir.File("games");

  void SetUp() override {
    fs::create_directories(games);
    WriteBytes(games + "/elite.d64", GameDisk("ELITE"));
    WriteBytes(games + "/exile.d64", GameDisk("EXILE"));
    WriteBytes(games + "/lander.d64", GameDisk("LANDER"));
  }

  test::CliResult Catalog(const std::string& args) { return RunCli("catalog " + args); }
  test::CliResult Update(const std::string& inputs) {
    return Catalog("update --db " + Quoted(db) + " --archives " + inputs);
  }
  test::CliResult Search(const std::string& args) { return Catalog("search --db " + Quoted(db) + " " + args); }
};

// ---- update scenarios

struct UpdateCase {
  const char* name;
  std::function<void(const std::string& games)> change;  // between the first and the second update
  Counts second;
  std::vector<std::string> catalogued;  // paths below games after the second update
};

void Touch(const std::string& path) {
  const struct timespec times[2] = {{0, UTIME_NOW}, {1000000000, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::vector<test::ArchiveEntry> Members(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& disks) {
  std::vector<test::ArchiveEntry> entries;
  for (const auto& [name, bytes] : disks) entries.push_back({name, bytes});
  return entries;
}

const UpdateCase kUpdateCases[] = {
    {"Unchanged", [](const std::string&) {}, {0, 3, 0, 0}, {"elite.d64", "exile.d64", "lander.d64"}},
    {"New",
     [](const std::string& g) { WriteBytes(g + "/zork.d64", GameDisk("ZORK")); },
     {1, 3, 0, 0},
     {"elite.d64", "exile.d64", "lander.d64", "zork.d64"}},
    {"Touched",
     [](const std::string& g) { Touch(g + "/exile.d64"); },
     {1, 2, 0, 0},
     {"elite.d64", "exile.d64", "lander.d64"}},
    {"Removed", [](const std::string& g) { fs::remove(g + "/lander.d64"); }, {0, 2, 1, 0}, {"elite.d64", "exile.d64"}},
    {"MovedIntoAnArchive",
     [](const std::string& g) {
       test::WriteArchive(g + "/pack.zip", test::ArchiveKind::Zip, Members({{"lander.d64", GameDisk("LANDER")}}));
       fs::remove(g + "/lander.d64");
     },
     {1, 2, 1, 0},
     {"elite.d64", "exile.d64", "pack.zip/lander.d64"}},
};

class UpdateScenario : public CatalogTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateScenario, ReadsOnlyWhatChangedAndRemovesWhatWent) {
  const test::CliResult first = Update(Quoted(games));
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(SummaryOf(first.err), (Counts{3, 0, 0, 0})) << first.err;

  GetParam().change(games);
  const test::CliResult second = Update(Quoted(games));
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(SummaryOf(second.err), GetParam().second) << second.err;

  std::vector<std::string> expected;
  for (const std::string& name : GetParam().catalogued) expected.push_back(games + "/" + name);
  std::vector<std::string> paths;
  for (const std::string& line : Lines(Search("'*'").out)) {
    const std::string path = line.substr(0, line.find(": "));
    if (paths.empty() || paths.back() != path) paths.push_back(path);
  }
  EXPECT_EQ(paths, expected);
  EXPECT_EQ(IntegrityOf(db), "ok");
}

INSTANTIATE_TEST_SUITE_P(Scenarios, UpdateScenario, ::testing::ValuesIn(kUpdateCases),
                         [](const ::testing::TestParamInfo<UpdateCase>& info) { return info.param.name; });

// An archive that changes is read again: a disk changed inside is read, a
// disk taken out of it is removed, and the file beside it is not read again.
TEST_F(CatalogTest, AnArchiveThatChangedIsReadAgain) {
  const std::string zip = games + "/pack.zip";
  test::WriteArchive(zip, test::ArchiveKind::Zip, Members({{"a.d64", GameDisk("ALPHA")}, {"b.d64", GameDisk("BETA")}}));
  ASSERT_EQ(SummaryOf(Update(Quoted(games)).err), (Counts{5, 0, 0, 0}));
  fs::remove(zip);
  test::WriteArchive(zip, test::ArchiveKind::Zip, Members({{"a.d64", GameDisk("GAMMA")}}));
  EXPECT_EQ(SummaryOf(Update(Quoted(games)).err), (Counts{1, 3, 1, 0}));
  EXPECT_EQ(Search("GAMMA").out, zip + "/a.d64: 120 \"GAMMA\"           PRG\n");
  EXPECT_EQ(Search("BETA").status, 1);
}

// Inputs that name a disk more than once: the update takes the disks as the
// scans find them, and a disk met again is passed over as the queue passes
// it over (a path list's lines are taken as they are, so a line repeated is
// read once and found unchanged once).
struct OverlapCase {
  const char* name;
  std::function<std::string(const std::string& games, const std::string& dir)> inputs;
  Counts counts;
  const char* says;  // a line stderr holds, or ""
};

const OverlapCase kOverlapCases[] = {
    {"AFolderTwice",
     [](const std::string& g, const std::string&) { return Quoted(g) + " " + Quoted(g); },
     {3, 0, 0, 0},
     "3 disks queued already, not queued again"},
    {"ADiskOfTheFolderFirst",
     [](const std::string& g, const std::string&) { return Quoted(g + "/exile.d64") + " " + Quoted(g); },
     {3, 0, 0, 0},
     "1 disk queued already, not queued again"},
    {"AListRepeatingALineThenTheFolder",
     [](const std::string& g, const std::string& d) {
       std::ofstream(d + "/list.txt") << g << "/elite.d64\n" << g << "/elite.d64\n";
       return Quoted("@" + d + "/list.txt") + " " + Quoted(g);
     },
     {3, 1, 0, 0},
     "1 disk queued already, not queued again"},
    {"AnArchiveTwice",
     [](const std::string& g, const std::string&) {
       test::WriteArchive(g + "/pack.zip", test::ArchiveKind::Zip,
                          Members({{"a.d64", GameDisk("ALPHA")}, {"b.d64", GameDisk("BETA")}}));
       return Quoted(g + "/pack.zip") + " " + Quoted(g);
     },
     {5, 0, 0, 0},
     ""},
    {"ADiskThatCannotBeReadTwice",
     [](const std::string& g, const std::string&) {
       WriteBytes(g + "/broken.d64", std::vector<std::uint8_t>(100, 0));
       return Quoted(g + "/broken.d64") + " " + Quoted(g);
     },
     {3, 0, 0, 1},
     "1 disk queued already, not queued again"},
};

class OverlappingInputs : public CatalogTest, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(OverlappingInputs, EachDiskIsTakenOnce) {
  const test::CliResult update = Update(GetParam().inputs(games, dir.path()));
  EXPECT_EQ(SummaryOf(update.err), GetParam().counts) << update.err;
  if (*GetParam().says != '\0') {
    EXPECT_NE(update.err.find(GetParam().says), std::string::npos) << update.err;
  }
  std::size_t skippedLines = 0;
  for (const std::string& line : Lines(update.err)) skippedLines += line.starts_with("skipped ") ? 1 : 0;
  EXPECT_EQ(skippedLines, static_cast<std::size_t>(GetParam().counts.skipped)) << update.err;
  EXPECT_EQ(IntegrityOf(db), "ok");
}

INSTANTIATE_TEST_SUITE_P(Inputs, OverlappingInputs, ::testing::ValuesIn(kOverlapCases),
                         [](const ::testing::TestParamInfo<OverlapCase>& info) { return info.param.name; });

// The disks are read ahead of their writing, a few at a time, and written
// in the order taken: a list of many more disks than are read at once, in
// no sorted order, with disks that cannot be read, an archive and a line
// repeated at once among them, gives each disk its id in the list's order,
// says why each was skipped in that order, and reads the repeated disk once.
TEST_F(CatalogTest, WritesTheDisksInTheOrderTaken) {
  std::ofstream list(dir.File("list.txt"));
  std::vector<std::string> written;
  std::vector<std::string> skipped;
  for (int i = 0; i < 90; ++i) {
    const int n = (i * 37) % 90;
    // A tape image without its signature is queued and then declined.
    const std::string path = games + "/d" + std::to_string(n) + (n % 7 == 3 ? ".t64" : ".d64");
    list << path << "\n";
    if (n % 7 == 3) {
      WriteBytes(path, std::vector<std::uint8_t>(1000, 0));
      skipped.push_back("skipped " + path + ": ");
    } else {
      WriteBytes(path, GameDisk("G" + std::to_string(n)));
      written.push_back(path);
    }
    if (i == 30) list << path << "\n";  // again at once, while it may still be read
    if (i == 60) {
      test::WriteArchive(games + "/pack.zip", test::ArchiveKind::Zip,
                         Members({{"b.d64", GameDisk("BETA")}, {"a.d64", GameDisk("ALPHA")}}));
      list << games << "/pack.zip\n";
      written.push_back(games + "/pack.zip/b.d64");
      written.push_back(games + "/pack.zip/a.d64");
    }
  }
  list.close();
  const test::CliResult update = Update(Quoted("@" + dir.File("list.txt")));
  EXPECT_EQ(SummaryOf(update.err), (Counts{static_cast<int>(written.size()), 1, 0, static_cast<int>(skipped.size())}))
      << update.err;

  std::vector<std::string> byId;
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(handle, "SELECT path FROM disks ORDER BY id", -1, &statement, nullptr), SQLITE_OK);
  while (sqlite3_step(statement) == SQLITE_ROW)
    byId.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  sqlite3_finalize(statement);
  sqlite3_close(handle);
  EXPECT_EQ(byId, written);

  std::vector<std::string> said;
  for (const std::string& line : Lines(update.err))
    if (line.starts_with("skipped ")) said.push_back(line.substr(0, line.find(": ") + 2));
  EXPECT_EQ(said, skipped);
  // Every name is found on every disk of it (the name index's rows go in
  // many at a time): each game's two names, and NOTES on every disk.
  EXPECT_EQ(Lines(Search("'G*'").out).size(), 2 * (written.size() - 2));
  EXPECT_EQ(Lines(Search("NOTES").out).size(), written.size());
  EXPECT_EQ(IntegrityOf(db), "ok");
}

// A disk the name index names and the disks' table lost (a damaged page)
// is said to be damage, whichever way the search reads the named disks:
// from the index of exact names and prefixes, or name by name.
TEST_F(CatalogTest, ANamedDiskTheTableLostIsDamage) {
  ASSERT_EQ(Update(Quoted(games)).status, 0);
  RunSql(db, "DELETE FROM disks WHERE path LIKE '%/exile.d64'");
  for (const std::string query : {"EXILE", "'EX*'", "--contains XIL"}) {
    const test::CliResult r = Search(query);
    EXPECT_NE(r.status, 0) << query;
    EXPECT_NE(r.err.find("is damaged (entries of disk "), std::string::npos) << query << ": " << r.err;
  }
  EXPECT_EQ(Search("ELITE").status, 0);
}

// Only the folders scanned lose their vanished disks.
TEST_F(CatalogTest, RemovesOnlyUnderTheFoldersScanned) {
  const std::string other = dir.File("other");
  fs::create_directories(other);
  WriteBytes(other + "/zork.d64", GameDisk("ZORK"));
  ASSERT_EQ(Update(Quoted(games) + " " + Quoted(other)).status, 0);
  fs::remove(games + "/elite.d64");
  EXPECT_EQ(SummaryOf(Update(Quoted(other)).err), (Counts{0, 1, 0, 0}));
  // Not scanned this time: the disk stays, marked gone.
  EXPECT_EQ(Search("ELITE").out, games + "/elite.d64: 120 \"ELITE\"           PRG  [gone]\n");
  EXPECT_EQ(SummaryOf(Update(Quoted(games)).err), (Counts{0, 2, 1, 0}));
  EXPECT_EQ(Search("ELITE").status, 1);
}

// ---- searches

TEST_F(CatalogTest, SearchPrintsWhatFindPrints) {
  for (const std::string& corpusDisk : test::CorpusDisks())
    fs::copy_file(corpusDisk, games + "/" + fs::path(corpusDisk).filename().string());
  ASSERT_EQ(Update(Quoted(games)).status, 0);
  for (const char* args : {"'*'", "'E*'", "'?A*'", "--type prg 'E*'", "--type seq '*'", "--charset lower 'e*'",
                           "--charset lower --type usr '*'", "'ELITE DATA'", "'EL?TE'", "--json 'E*'"}) {
    const test::CliResult found = RunCli(std::string("find ") + args + " " + Quoted(games));
    const test::CliResult searched = Search(args);
    // The catalogue also says whether each disk is as catalogued.
    const std::string shown = std::regex_replace(searched.out, std::regex(R"("state":"current",)"), "");
    EXPECT_EQ(Sorted(Lines(shown)), Sorted(Lines(found.out))) << args;
    EXPECT_EQ(searched.status, found.status) << args << searched.err;
  }
}

struct ContainsCase {
  const char* name;
  const char* args;
  std::vector<std::string> names;  // found, by disk file
  int status;
};

const ContainsCase kContainsCases[] = {
    {"Anywhere", "--contains LIT", {"elite.d64", "elite.d64"}, 0},
    {"EitherCase", "--contains xil", {"exile.d64", "exile.d64"}, 0},
    {"WithType", "--contains DATA --type seq", {"elite.d64", "exile.d64", "lander.d64"}, 0},
    {"TypeExcludes", "--contains NOTES --type prg", {}, 1},
    {"NoMatch", "--contains QUUX", {}, 1},
    {"PatternNoMatch", "'ZORK*'", {}, 1},
};

class ContainsSearch : public CatalogTest, public ::testing::WithParamInterface<ContainsCase> {};

TEST_P(ContainsSearch, FindsTextAnywhereInTheName) {
  ASSERT_EQ(Update(Quoted(games)).status, 0);
  const test::CliResult r = Search(GetParam().args);
  EXPECT_EQ(r.status, GetParam().status) << r.err;
  std::vector<std::string> disks;
  for (const std::string& line : Lines(r.out)) disks.push_back(fs::path(line.substr(0, line.find(':'))).filename());
  EXPECT_EQ(disks, GetParam().names) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, ContainsSearch, ::testing::ValuesIn(kContainsCases),
                         [](const ::testing::TestParamInfo<ContainsCase>& info) { return info.param.name; });

TEST_F(CatalogTest, ChangedDisksAreMarked) {
  ASSERT_EQ(Update(Quoted(games)).status, 0);
  WriteBytes(games + "/elite.d64", GameDisk("ELITE", 7));
  const test::CliResult r = Search("--json 'ELITE'");
  EXPECT_NE(r.out.find(R"("state":"changed")"), std::string::npos) << r.out;
}

// Each disk's mark, for disks of several folders and an archive side by side
// (a folder's files are looked up in the folder, an archive's disks by their
// archive): current, changed and gone disks interleaved in path order.
TEST_F(CatalogTest, EachDiskIsMarkedByItsOwnFile) {
  fs::create_directories(games + "/sub");
  for (const char* name : {"a", "b", "c", "d"}) WriteBytes(games + "/" + name + ".d64", GameDisk("SAME"));
  WriteBytes(games + "/sub/e.d64", GameDisk("SAME"));
  test::WriteArchive(games + "/pack.zip", test::ArchiveKind::Zip,
                     Members({{"f.d64", GameDisk("SAME")}, {"g.d64", GameDisk("SAME")}}));
  ASSERT_EQ(Update(Quoted(games)).status, 0);
  WriteBytes(games + "/b.d64", GameDisk("SAME", 7));
  Touch(games + "/b.d64");
  fs::remove(games + "/c.d64");
  fs::remove_all(games + "/sub");
  const std::vector<std::string> lines = Lines(Search("SAME").out);
  std::vector<std::string> marks;
  for (const std::string& line : lines) {
    const std::size_t mark = line.rfind("  [");
    marks.push_back(mark == std::string::npos ? "current" : line.substr(mark + 3, line.size() - mark - 4));
  }
  EXPECT_EQ(marks, (std::vector<std::string>{"current", "changed", "gone", "current", "current", "current", "gone"}))
      << Search("SAME").out;
}

// The query API the window's Find dialog pages through: a range of the
// hits is the same slice of the whole list, and a visit that stops early
// stops the search there.
TEST_F(CatalogTest, SearchRangesAreSlicesOfTheWholeList) {
  for (const char* name : {"armada", "bolo", "cauldron"}) WriteBytes(games + "/" + name + ".d64", GameDisk("ALPHA"));
  ASSERT_EQ(Update(Quoted(games)).status, 0);
  Result<catalog::Catalog> opened = catalog::Catalog::Open(db, catalog::Catalog::Access::Read);
  ASSERT_TRUE(opened) << opened.Error;
  catalog::SearchQuery query;
  query.Text = "*";
  const Result<std::vector<catalog::SearchHit>> all = catalog::Search(*opened, query);
  ASSERT_TRUE(all) << all.Error;
  ASSERT_EQ(all->size(), 18u);
  const auto key = [](const catalog::SearchHit& hit) { return hit.Path + "#" + std::to_string(hit.Slot); };
  for (const auto& [offset, limit] :
       std::vector<std::pair<std::size_t, std::size_t>>{{0, 0}, {0, 5}, {4, 5}, {16, 5}, {17, 0}, {18, 3}, {40, 1}}) {
    const Result<std::vector<catalog::SearchHit>> part = catalog::Search(*opened, query, {offset, limit});
    ASSERT_TRUE(part) << part.Error;
    std::vector<std::string> expected, got;
    const std::size_t end = limit == 0 ? all->size() : std::min(all->size(), offset + limit);
    for (std::size_t i = offset; i < end; ++i) expected.push_back(key((*all)[i]));
    for (const catalog::SearchHit& hit : *part) got.push_back(key(hit));
    EXPECT_EQ(got, expected) << "offset " << offset << ", limit " << limit;
  }
  std::vector<std::string> visited;
  const Status visit = catalog::VisitSearch(*opened, query, [&](const catalog::SearchHit& hit) {
    visited.push_back(key(hit));
    return visited.size() < 4;
  });
  ASSERT_TRUE(visit) << visit.Error;
  EXPECT_EQ(visited, (std::vector<std::string>{key((*all)[0]), key((*all)[1]), key((*all)[2]), key((*all)[3])}));
}

TEST_F(CatalogTest, SearchNeedsPatternOrContains) {
  ASSERT_EQ(Update(Quoted(games)).status, 0);
  EXPECT_EQ(Search("").status, 2);
  EXPECT_EQ(Search("--contains X 'Y*'").status, 2);
}

// ---- duplicates and stats

TEST_F(CatalogTest, DupesGroupSameBytesAndSameDirectories) {
  WriteBytes(games + "/elite-copy.d64", GameDisk("ELITE"));
  WriteBytes(games + "/elite-2nd-dump.d64", GameDisk("ELITE", 1));
  WriteBytes(games + "/elite-3rd-dump.d64", GameDisk("ELITE", 2));
  ASSERT_EQ(Update(Quoted(games)).status, 0);

  const std::vector<std::string> byContent = Lines(Catalog("dupes --db " + Quoted(db)).out);
  ASSERT_EQ(byContent.size(), 4u);
  EXPECT_TRUE(byContent[0].starts_with("2 disks with the same bytes")) << byContent[0];
  EXPECT_EQ(byContent[1], "  " + games + "/elite-copy.d64");
  EXPECT_EQ(byContent[2], "  " + games + "/elite.d64");

  const std::vector<std::string> byDirectory = Lines(Catalog("dupes --by directory --db " + Quoted(db)).out);
  ASSERT_EQ(byDirectory.size(), 6u);
  EXPECT_TRUE(byDirectory[0].starts_with("4 disks with the same directory")) << byDirectory[0];
  const test::CliResult json = Catalog("dupes --json --by directory --db " + Quoted(db));
  EXPECT_EQ(Lines(json.out).size(), 1u);

  const test::CliResult stats = Catalog("stats --db " + Quoted(db));
  EXPECT_NE(stats.out.find("disks: 6\n"), std::string::npos) << stats.out;
  EXPECT_NE(stats.out.find("entries: 18 "), std::string::npos) << stats.out;
  EXPECT_NE(stats.out.find("formats: d64 6\n"), std::string::npos) << stats.out;
  EXPECT_NE(stats.out.find("duplicate groups: 1 of the same bytes, 1 of the same directory"), std::string::npos);
}

// ---- storage

// A hold point in the update, reached after the first batch is committed and
// one more disk written: the test build of the tool writes "held" to the FIFO
// and waits.
class HeldUpdate {
 public:
  HeldUpdate(const std::string& fifo, const std::vector<std::string>& args, const std::string& errors = "/dev/null")
      : fifo_(fifo) {
    ::mkfifo(fifo.c_str(), 0600);
    child_ = ::fork();
    if (child_ != 0) return;
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    if (errors != "/dev/null") {
      const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(err, STDERR_FILENO);
    }
    ::setenv("VELMARINE_CATALOG_HOLD_FIFO", fifo.c_str(), 1);
    std::vector<std::string> owned = args;
    std::string program = VELMARINE_PROBED_CLI_PATH;
    std::vector<char*> argv{program.data()};
    for (std::string& arg : owned) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }

  // Waits, at most two minutes, for the update to reach the hold point.
  bool WaitUntilHeld() {
    const int fd = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (got.find("held") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[16];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return got.find("held") != std::string::npos;
  }

  // Lets the held update go on (the tool goes on once a writer opens the
  // FIFO and closes it), then waits for it to end (bounded by the tests'
  // timeout) and returns its exit status; false in the status when it never
  // took the word within two minutes.
  int Resume() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int fd = -1;
    while ((fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && std::chrono::steady_clock::now() < deadline)
      ::poll(nullptr, 0, 20);
    if (fd < 0) return -2;
    ::close(fd);
    int raw = 0;
    ::waitpid(child_, &raw, 0);
    child_ = -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  // Waits for an update that is not held to end; its exit status.
  int Wait() {
    int raw = 0;
    ::waitpid(child_, &raw, 0);
    child_ = -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  // Signals the update and returns its exit status (-1 when killed by a signal).
  int Signal(int signalNumber) {
    ::kill(child_, signalNumber);
    int raw = 0;
    ::waitpid(child_, &raw, 0);
    child_ = -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  ~HeldUpdate() {
    if (child_ > 0) Signal(SIGKILL);
  }
  HeldUpdate(const HeldUpdate&) = delete;
  HeldUpdate& operator=(const HeldUpdate&) = delete;

 private:
  std::string fifo_;
  pid_t child_ = -1;
};

constexpr int kBatch = 1000;  // the update's batch, catalog/catalog_update.h

class InterruptedUpdate : public CatalogTest, public ::testing::WithParamInterface<int> {};

// Interrupted after its first batch, the update keeps that batch, says so and
// exits 128 + the signal; a search meanwhile sees the committed disks; the
// next update finishes the work.
TEST_P(InterruptedUpdate, KeepsTheCommittedBatches) {
  const std::string many = dir.File("many");
  fs::create_directories(many);
  const std::string original = many + "/disk.d64";
  WriteBytes(original, GameDisk("ELITE"));
  for (int i = 0; i < kBatch + 200; ++i) fs::create_hard_link(original, many + "/link" + std::to_string(i) + ".d64");

  HeldUpdate update(dir.File("hold"), {"catalog", "update", "--db", db, many});
  ASSERT_TRUE(update.WaitUntilHeld()) << "the update never reached its hold point";
  const test::CliResult during = Search("ELITE");
  EXPECT_EQ(during.status, 0) << during.err;
  EXPECT_EQ(static_cast<int>(Lines(during.out).size()), kBatch);

  EXPECT_EQ(update.Signal(GetParam()), 128 + GetParam());
  EXPECT_EQ(IntegrityOf(db), "ok");
  EXPECT_EQ(CountIn(db, "SELECT count(*) FROM disks"), kBatch);

  const test::CliResult again = Update(Quoted(many));
  EXPECT_EQ(SummaryOf(again.err), (Counts{201, kBatch, 0, 0})) << again.err;
  EXPECT_EQ(CountIn(db, "SELECT count(*) FROM disks"), kBatch + 201);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedUpdate, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGINT ? "Sigint" : "Sigterm");
                         });

// Where the signal comes at the hold point: while the shell still holds the
// word's FIFO open (the tool is between writing "held" and its wait), or
// once it has closed it.
struct HoldSignalCase {
  const char* name;
  const char* takeWord;  // shell words that read "held" from the FIFO in $fifo
};

const HoldSignalCase kHoldSignalCases[] = {
    {"BeforeTheWordIsTaken", "exec 3< \"$fifo\"; read word <&3"},
    {"AfterTheWordIsTaken", "read word < \"$fifo\""},
};

class InterruptedUpdateSaysSo : public CatalogTest, public ::testing::WithParamInterface<HoldSignalCase> {};

// An interrupt at any point of the hold stops the update (the tool never
// waits on for a signal that came before its wait), which says what it kept.
TEST_P(InterruptedUpdateSaysSo, AtTheHoldPoint) {
  const std::string many = dir.File("many");
  fs::create_directories(many);
  WriteBytes(many + "/disk.d64", GameDisk("ELITE"));
  for (int i = 0; i < kBatch + 10; ++i)
    fs::create_hard_link(many + "/disk.d64", many + "/l" + std::to_string(i) + ".d64");
  const std::string err = dir.File("err.txt");
  const std::string fifo = dir.File("hold");
  ::mkfifo(fifo.c_str(), 0600);
  // The shell waits for the tool's word through the FIFO, then interrupts it;
  // timeout passes the interrupt on and bounds a tool that would wait for ever.
  const test::CommandResult r =
      test::RunCommand("fifo=" + Quoted(fifo) + "; VELMARINE_CATALOG_HOLD_FIFO=\"$fifo\" timeout -s KILL 120 " +
                       VELMARINE_PROBED_CLI_PATH + " catalog update --db " + Quoted(db) + " " + Quoted(many) + " 2>" +
                       Quoted(err) + " & " + GetParam().takeWord + "; kill -INT $!; wait $!; echo $?");
  EXPECT_EQ(r.output, "130\n");
  const std::string message = test::ReadFileBytes(err);
  EXPECT_NE(message.find("interrupted: the catalogue keeps the 1000 changes committed before"), std::string::npos)
      << message;
  EXPECT_EQ(IntegrityOf(db), "ok");
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedUpdateSaysSo, ::testing::ValuesIn(kHoldSignalCases),
                         [](const ::testing::TestParamInfo<HoldSignalCase>& info) { return info.param.name; });

// The shipped tool has no test hooks: it holds none of their names and an
// update given all of them (a page cap that would fill the disk at once, a
// hold FIFO nobody reads) runs through as without them.
TEST_F(CatalogTest, TheShippedToolHasNoTestHooks) {
  const std::string tool = test::ReadFileBytes(VELMARINE_CLI_PATH);
  ASSERT_FALSE(tool.empty());
  for (const char* hook : {"VELMARINE_CATALOG_HOLD_FIFO", "VELMARINE_CATALOG_MAX_PAGES", "VELMARINE_CATALOG_WAIT_MS"})
    EXPECT_EQ(tool.find(hook), std::string::npos) << hook;
  EXPECT_NE(test::ReadFileBytes(VELMARINE_PROBED_CLI_PATH).find("VELMARINE_CATALOG_HOLD_FIFO"), std::string::npos);

  const std::string many = dir.File("many");
  fs::create_directories(many);
  WriteBytes(many + "/disk.d64", GameDisk("ELITE"));
  for (int i = 0; i < kBatch + 10; ++i)
    fs::create_hard_link(many + "/disk.d64", many + "/l" + std::to_string(i) + ".d64");
  const std::string fifo = dir.File("hold");
  ::mkfifo(fifo.c_str(), 0600);
  const test::CommandResult r =
      test::RunCommand("VELMARINE_CATALOG_HOLD_FIFO=" + Quoted(fifo) +
                       " VELMARINE_CATALOG_MAX_PAGES=2 VELMARINE_CATALOG_WAIT_MS=0 " + "timeout -s KILL 120 " +
                       VELMARINE_CLI_PATH + " catalog update --db " + Quoted(db) + " " + Quoted(many) + " 2>&1");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(CountIn(db, "SELECT count(*) FROM disks"), kBatch + 11);
}

// Searches while an update is held after its first batch, with one more
// disk written but not committed: each sees exactly the committed disks, as
// they are on disk.
TEST_F(CatalogTest, SearchesDuringAnUpdateSeeTheCommittedBatches) {
  const std::string many = dir.File("many");
  fs::create_directories(many);
  WriteBytes(many + "/disk.d64", GameDisk("ELITE"));
  for (int i = 0; i < kBatch + 50; ++i)
    fs::create_hard_link(many + "/disk.d64", many + "/l" + std::to_string(i) + ".d64");
  HeldUpdate update(dir.File("hold"), {"catalog", "update", "--db", db, many});
  ASSERT_TRUE(update.WaitUntilHeld()) << "the update never reached its hold point";
  // Each disk has ELITE (PRG), ELITE DATA (SEQ) and NOTES (SEQ, locked).
  const std::vector<std::pair<std::string, int>> searches = {{"ELITE", 1},
                                                             {"'EL*'", 2},
                                                             {"'E?ITE'", 1},
                                                             {"--contains lit", 2},
                                                             {"--type seq 'E*'", 1},
                                                             {"--json 'NOTES'", 1},
                                                             {"--charset lower 'elite'", 1}};
  for (const auto& [args, perDisk] : searches) {
    const test::CliResult during = Search(args);
    EXPECT_EQ(during.status, 0) << args << ": " << during.err;
    EXPECT_EQ(static_cast<int>(Lines(during.out).size()), perDisk * kBatch) << args;
    EXPECT_EQ(during.out.find("[gone]"), std::string::npos) << args;
    EXPECT_EQ(during.out.find("[changed]"), std::string::npos) << args;
    EXPECT_EQ(during.out.find(R"("state":"gone")"), std::string::npos) << args;
  }
  const test::CliResult stats = Catalog("stats --db " + Quoted(db));
  EXPECT_NE(stats.out.find("disks: " + std::to_string(kBatch) + "\n"), std::string::npos) << stats.out;
  EXPECT_EQ(update.Signal(SIGTERM), 128 + SIGTERM);
  EXPECT_EQ(IntegrityOf(db), "ok");
}

// A full disk in the middle of an update, made with the test build's page
// limit (VELMARINE_CATALOG_MAX_PAGES): capped a few pages above what its
// first batch takes, the update keeps that batch, says the disk is full and
// how many changes it kept, and ends with status 1; the next update goes on.
TEST_F(CatalogTest, AFullDiskKeepsTheBatchesCommittedBefore) {
  const std::string many = dir.File("many");
  fs::create_directories(many);
  const std::string original = dir.File("disk.d64");
  WriteBytes(original, GameDisk("ELITE"));
  const auto link = [&](int i) {
    char name[16];
    std::snprintf(name, sizeof name, "l%05d.d64", i);
    fs::create_hard_link(original, many + "/" + name);
  };
  // The first batch of every update of the folder is l00000 to l00999.
  for (int i = 0; i < kBatch; ++i) link(i);
  const std::string first = dir.File("first.sqlite");
  ASSERT_EQ(Catalog("update --db " + Quoted(first) + " " + Quoted(many)).status, 0);
  // The first batch alone, as an update writes it.
  const std::int64_t pages = CountIn(first, "PRAGMA page_count");
  ASSERT_GT(pages, 0);
  for (int i = kBatch; i < 3 * kBatch; ++i) link(i);

  const test::CommandResult full =
      test::RunCommand("VELMARINE_CATALOG_MAX_PAGES=" + std::to_string(pages + 4) + " " + VELMARINE_PROBED_CLI_PATH +
                       " catalog update --db " + Quoted(db) + " " + Quoted(many) + " 2>&1");
  EXPECT_EQ(full.status, 1) << full.output;
  EXPECT_NE(full.output.find(": the disk is full"), std::string::npos) << full.output;
  EXPECT_NE(full.output.find("the update stopped: the catalogue keeps the 1000 changes committed before"),
            std::string::npos)
      << full.output;
  EXPECT_EQ(IntegrityOf(db), "ok");
  EXPECT_EQ(CountIn(db, "SELECT count(*) FROM disks"), kBatch);
  EXPECT_EQ(CountIn(db, "SELECT count(*) FROM disks WHERE path > " + Quoted(many + "/l00999.d64")), 0);
  EXPECT_EQ(static_cast<int>(Lines(Search("ELITE").out).size()), kBatch);

  const test::CliResult again = Update(Quoted(many));
  EXPECT_EQ(SummaryOf(again.err), (Counts{2 * kBatch, kBatch, 0, 0})) << again.err;
  EXPECT_EQ(CountIn(db, "SELECT count(*) FROM disks"), 3 * kBatch);
}

// Gives a catalogue of this version back the tables of an earlier one: an
// entries row for each entry, with the name index of that version.
struct OlderSchema {
  const char* name;
  int version;
  const char* nameIndex;
};

const OlderSchema kOlderSchemas[] = {
    {"Version1", 1, "CREATE INDEX entries_by_name ON entries(name_id);"},
    {"Version2", 2, "CREATE INDEX entries_by_name ON entries(name_id, disk_id, slot, type, blocks);"},
};

// Takes the disks' health out of a catalogue: the disks table of the versions before 4.
constexpr const char* kWithoutHealth =
    "DROP INDEX disks_damaged; ALTER TABLE disks DROP COLUMN findings; ALTER TABLE disks DROP COLUMN finding_kinds; ";

void BackToSchema(const std::string& path, const OlderSchema& older) {
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &handle), SQLITE_OK);
  const auto run = [&](const std::string& sql) {
    EXPECT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(handle);
  };
  run("BEGIN; CREATE TABLE entries(disk_id INTEGER NOT NULL, slot INTEGER NOT NULL, name_id INTEGER NOT NULL, "
      "type INTEGER NOT NULL, blocks INTEGER NOT NULL, PRIMARY KEY(disk_id, slot)) WITHOUT ROWID;");
  sqlite3_stmt* disks = nullptr;
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(handle, "SELECT disk_id, packed FROM disk_entries", -1, &disks, nullptr);
  sqlite3_prepare_v2(handle, "INSERT INTO entries VALUES(?1, ?2, ?3, ?4, ?5)", -1, &insert, nullptr);
  while (sqlite3_step(disks) == SQLITE_ROW) {
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(disks, 1));
    const catalog::PackedEntries entries({bytes, static_cast<std::size_t>(sqlite3_column_bytes(disks, 1))});
    for (std::size_t i = 0; i < entries.Count(); ++i) {
      sqlite3_bind_int64(insert, 1, sqlite3_column_int64(disks, 0));
      sqlite3_bind_int(insert, 2, entries[i].Slot);
      sqlite3_bind_int64(insert, 3, entries[i].NameId);
      sqlite3_bind_int(insert, 4, entries[i].Type);
      sqlite3_bind_int(insert, 5, entries[i].Blocks);
      EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
      sqlite3_reset(insert);
    }
  }
  sqlite3_finalize(disks);
  sqlite3_finalize(insert);
  run(std::string(older.nameIndex) + "DROP TABLE disk_entries; DROP TABLE name_disks; " + kWithoutHealth +
      "PRAGMA user_version = " + std::to_string(older.version) + "; COMMIT;");
  sqlite3_close(handle);
}

class OlderCatalogue : public CatalogTest, public ::testing::WithParamInterface<OlderSchema> {};

// A catalogue of an earlier schema is migrated when first opened, by a search
// as by an update, and every search prints the same bytes as before: more
// disks, entries of several types and a name on many disks.
TEST_P(OlderCatalogue, IsMigratedOnFirstOpenAndAnswersAsBefore) {
  for (const char* name : {"armada", "bolo", "zeta"}) WriteBytes(games + "/" + name + ".d64", GameDisk("ELITE", 1));
  ASSERT_EQ(Update(Quoted(games)).status, 0);
  const std::vector<std::string> searches = {"'E*'",           "'*'",        "--contains XIL",       "--contains LIT",
                                             "--type seq '*'", "--json '*'", "--charset lower 'e*'", "'?LITE'"};
  std::vector<std::string> before;
  for (const std::string& args : searches) before.push_back(Search(args).out);
  const std::string statsBefore = Catalog("stats --db " + Quoted(db)).out;
  ASSERT_FALSE(before[1].empty());
  BackToSchema(db, GetParam());
  ASSERT_EQ(CountIn(db, "PRAGMA user_version"), GetParam().version);
  ASSERT_EQ(CountIn(db, "SELECT count(*) FROM entries"), 18);

  for (std::size_t i = 0; i < searches.size(); ++i) {
    const test::CliResult searched = Search(searches[i]);
    EXPECT_EQ(searched.status, 0) << searches[i] << ": " << searched.err;
    EXPECT_EQ(searched.out, before[i]) << searches[i];
  }
  EXPECT_EQ(CountIn(db, "PRAGMA user_version"), catalog::kSchemaVersion);
  EXPECT_EQ(CountIn(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'entries'"), 0);
  EXPECT_EQ(CountIn(db, "SELECT count(*) FROM disk_entries"), 6);
  EXPECT_EQ(CountIn(db, "SELECT count(*) FROM name_disks"), 18);
  EXPECT_EQ(IntegrityOf(db), "ok");
  const auto counts = [](const std::string& stats) {
    const std::size_t begin = stats.find("disks:");
    return stats.substr(begin, stats.find("size:") - begin);
  };
  EXPECT_EQ(counts(Catalog("stats --db " + Quoted(db)).out), counts(statsBefore));
  // Unchanged, but read again once: the older catalogue kept no disk's health.
  EXPECT_EQ(SummaryOf(Update(Quoted(games)).err), (Counts{6, 0, 0, 0}));
  EXPECT_EQ(SummaryOf(Update(Quoted(games)).err), (Counts{0, 6, 0, 0}));
  // A disk with other names now, and one gone: their old names leave the index.
  WriteBytes(games + "/bolo.d64", GameDisk("ZORK"));
  Touch(games + "/bolo.d64");
  fs::remove(games + "/zeta.d64");
  EXPECT_EQ(SummaryOf(Update(Quoted(games)).err), (Counts{1, 4, 1, 0}));
  EXPECT_EQ(CountIn(db, "SELECT count(*) FROM name_disks"), 15);
  EXPECT_EQ(Lines(Search("ELITE").out).size(), 2u);
  EXPECT_EQ(Lines(Search("'ZORK*'").out).size(), 2u);
  EXPECT_EQ(IntegrityOf(db), "ok");
}

INSTANTIATE_TEST_SUITE_P(Schemas, OlderCatalogue, ::testing::ValuesIn(kOlderSchemas),
                         [](const ::testing::TestParamInfo<OlderSchema>& info) { return info.param.name; });

void OverwriteAt(const std::string& path, std::int64_t offset, const std::string& bytes) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(offset);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The empty log and shared-memory file a read-only check leaves beside a
// catalogue it cannot fold a log into.
void ForgetReadersFiles(const std::string& path) {
  std::error_code error;
  if (fs::file_size(path + "-wal", error) == 0) fs::remove(path + "-wal", error);
  fs::remove(path + "-shm", error);
}

// A catalogue as an update leaves it (closed, its log folded in), of four
// disks in a folder beside it; then `damage` is done to it.
void DamageGoodCatalogue(const std::string& path, const std::function<void(const std::string&)>& damage) {
  const std::string games = path + "-games";
  fs::create_directories(games);
  // Two copies of one disk: a duplicate group for dupes to read.
  for (const char* game : {"ELITE", "EXILE", "LANDER"}) WriteBytes(games + "/" + game + ".d64", GameDisk(game));
  WriteBytes(games + "/ELITE-COPY.d64", GameDisk("ELITE"));
  const test::CliResult made = RunCli("catalog update --db " + Quoted(path) + " " + Quoted(games));
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_FALSE(fs::exists(path + "-wal"));
  ASSERT_EQ(IntegrityOf(path), "ok");
  ForgetReadersFiles(path);
  damage(path);
  ForgetReadersFiles(path);
}

// Bit 7 of the header's first byte of user_version (byte 60): the schema
// version turns negative.
void FlipVersionBit(const std::string& path) {
  std::string byte = test::ReadFileBytes(path).substr(60, 1);
  byte[0] = static_cast<char>(byte[0] ^ 0x80);
  OverwriteAt(path, 60, byte);
}

// Garbage over the page of a table or index (the whole of it in a small
// catalogue), past its header.
void DamagePageOf(const std::string& path, const std::string& name) {
  const std::int64_t page = CountIn(path, "SELECT rootpage FROM sqlite_schema WHERE name = '" + name + "'");
  const std::int64_t size = CountIn(path, "PRAGMA page_size");
  ASSERT_GT(page, 1);
  OverwriteAt(path, (page - 1) * size + 8, std::string(static_cast<std::size_t>(size - 8), '\x55'));
  ASSERT_NE(IntegrityOf(path), "ok");
}

// The disks table's page, which every command reads.
void DamageDisksPage(const std::string& path) { DamagePageOf(path, "disks"); }

// A file that is no catalogue, a damaged one or one of a newer Velmarine is
// named and left byte for byte as it was, by every command.
struct ForeignFileCase {
  const char* name;
  std::function<void(const std::string& path)> make;
  const char* message;
};

const ForeignFileCase kForeignFiles[] = {
    {"TextFile", [](const std::string& p) { std::ofstream(p) << std::string(5000, 'x'); }, "not an SQLite database"},
    {"EmptyFile", [](const std::string& p) { std::ofstream(p).flush(); }, "is not a Velmarine catalogue"},
    {"OtherDatabase", [](const std::string& p) { RunSql(p, "CREATE TABLE t(x); INSERT INTO t VALUES(1);"); },
     "is not a Velmarine catalogue"},
    {"NewerCatalogue",
     [](const std::string& p) {
       RunSql(p, "CREATE TABLE disks(x); PRAGMA application_id = 1447841091; PRAGMA user_version = 99;");
     },
     "newer Velmarine (version 99"},
    {"DamagedCatalogue",
     [](const std::string& p) {
       RunSql(p, "CREATE TABLE disks(x); PRAGMA application_id = 1447841091; PRAGMA user_version = 1;");
       // Garbage over the schema on the first page.
       std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
       f.seekp(100);
       f << std::string(3000, '\x55');
     },
     "is damaged"},
    // Catalogues an update made, then damaged as a disk or a hand damages them.
    {"NegativeVersion", [](const std::string& p) { DamageGoodCatalogue(p, FlipVersionBit); },
     "is damaged (its schema version is -"},
    {"VersionZero",
     [](const std::string& p) {
       DamageGoodCatalogue(p, [](const std::string& file) { OverwriteAt(file, 60, std::string(4, '\0')); });
     },
     "is damaged (its schema version is 0, not 1 to"},
    {"EntriesTableDropped",
     [](const std::string& p) {
       DamageGoodCatalogue(p, [](const std::string& file) { RunSql(file, "DROP TABLE disk_entries;"); });
     },
     "is damaged (its tables are not those of a version"},
    {"DisksWithOtherColumns",
     [](const std::string& p) {
       DamageGoodCatalogue(p, [](const std::string& file) { RunSql(file, "ALTER TABLE disks ADD COLUMN note TEXT;"); });
     },
     "is damaged (its tables are not those of a version"},
    {"DamagedPage", [](const std::string& p) { DamageGoodCatalogue(p, DamageDisksPage); }, "is damaged"},
};

class ForeignFile : public CatalogTest, public ::testing::WithParamInterface<ForeignFileCase> {};

TEST_P(ForeignFile, IsReportedAndNeverWritten) {
  GetParam().make(db);
  const std::string before = test::ReadFileBytes(db);
  for (const std::string& command :
       {"update --db " + Quoted(db) + " " + Quoted(games), "search --db " + Quoted(db) + " '*'",
        "dupes --db " + Quoted(db), "stats --db " + Quoted(db)}) {
    const test::CliResult r = Catalog(command);
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << command << ": " << r.err;
    EXPECT_NE(r.err.find(db), std::string::npos) << command << ": " << r.err;
    EXPECT_EQ(r.err.find("not an error"), std::string::npos) << command << ": " << r.err;
  }
  {
    // As the window's Find dialog opens and searches it: a read names the
    // damage it meets (only an update checks every page first).
    Result<catalog::Catalog> opened = catalog::Catalog::Open(db, catalog::Catalog::Access::Read);
    std::string error = opened.Error;
    if (opened) {
      catalog::SearchQuery everything;
      everything.Text = "*";
      error = catalog::Search(*opened, everything).Error;
    }
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    EXPECT_EQ(error.find("not an error"), std::string::npos) << error;
  }
  EXPECT_TRUE(test::ReadFileBytes(db) == before) << "the file was written";
  EXPECT_FALSE(fs::exists(db + "-wal"));
}

INSTANTIATE_TEST_SUITE_P(Files, ForeignFile, ::testing::ValuesIn(kForeignFiles),
                         [](const ::testing::TestParamInfo<ForeignFileCase>& info) { return info.param.name; });

TEST_F(CatalogTest, DefaultCatalogueLivesUnderXdgDataHome) {
  const std::string data = dir.File("data");
  const test::CommandResult r =
      test::RunCommand("XDG_DATA_HOME=" + Quoted(data) + " " + VELMARINE_CLI_PATH + " catalog update " + Quoted(games));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(fs::exists(data + "/velmarine/catalog.sqlite"));
  EXPECT_EQ(IntegrityOf(data + "/velmarine/catalog.sqlite"), "ok");
  const test::CommandResult none = test::RunCommand("XDG_DATA_HOME=" + Quoted(dir.File("none")) + " " +
                                                    VELMARINE_CLI_PATH + " catalog search X 2>&1");
  EXPECT_NE(none.output.find("no catalogue at"), std::string::npos) << none.output;
  EXPECT_FALSE(fs::exists(dir.File("none")));
}

// ---- a catalogue as trustworthy as the database under it

// A damaged page an update of unchanged disks would never read (an index
// of the names) is still found: the update checks every page before it
// writes, and refuses.
TEST_F(CatalogTest, AnUpdateChecksEveryPageFirst) {
  DamageGoodCatalogue(db, [](const std::string& path) { DamagePageOf(path, "names_by_lower"); });
  const std::string before = test::ReadFileBytes(db);
  const test::CliResult r = Catalog("update --db " + Quoted(db) + " " + Quoted(db + "-games"));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find(db + " is damaged ("), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("it is left as it is"), std::string::npos) << r.err;
  EXPECT_TRUE(test::ReadFileBytes(db) == before) << "the file was written";
}

// A statement that cannot be prepared fails each run with SQLite's reason,
// and resetting it is harmless.
TEST(CatalogStatement, ThatCannotBePreparedFailsWithoutHarm) {
  Result<catalog::Connection> db = catalog::Connection::Open(":memory:", catalog::Connection::Mode::Create);
  ASSERT_TRUE(db.Ok()) << db.Error;
  catalog::Statement statement(*db, "SELECT slot FROM entries WHERE disk_id = ?1");
  EXPECT_FALSE(statement.Prepared());
  EXPECT_FALSE(statement.Bind(1, std::int64_t{7}).Run());
  EXPECT_FALSE(statement.Step());
  EXPECT_TRUE(statement.Failed());
  statement.Reset();
  EXPECT_NE(db->LastError().find("no such table: entries"), std::string::npos) << db->LastError();
  EXPECT_FALSE(db->QueryText("SELECT path FROM disks").Ok());
}

// Two updates of overlapping folders: the second waits for the first (held
// after its first batch), says so, and goes on when it ends; every disk of
// both is catalogued.
TEST_F(CatalogTest, OverlappingUpdatesTakeTurns) {
  const std::string many = dir.File("many");
  fs::create_directories(many);
  WriteBytes(many + "/disk.d64", GameDisk("ELITE"));
  for (int i = 0; i < kBatch + 50; ++i)
    fs::create_hard_link(many + "/disk.d64", many + "/l" + std::to_string(i) + ".d64");
  HeldUpdate first(dir.File("hold"), {"catalog", "update", "--db", db, many});
  ASSERT_TRUE(first.WaitUntilHeld()) << "the first update never reached its hold point";

  const std::string secondErrors = dir.File("second.err");
  HeldUpdate second(dir.File("hold2"), {"catalog", "update", "--db", db, many, games}, secondErrors);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (test::ReadFileBytes(secondErrors).find("waiting for another update") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    ::poll(nullptr, 0, 20);
  ASSERT_NE(test::ReadFileBytes(secondErrors).find("waiting for another update of " + db), std::string::npos)
      << test::ReadFileBytes(secondErrors);

  EXPECT_EQ(first.Resume(), 0);
  EXPECT_EQ(second.Wait(), 0) << test::ReadFileBytes(secondErrors);
  EXPECT_EQ(SummaryOf(test::ReadFileBytes(secondErrors)), (Counts{3, kBatch + 51, 0, 0}))
      << test::ReadFileBytes(secondErrors);
  EXPECT_EQ(IntegrityOf(db), "ok");
  EXPECT_EQ(CountIn(db, "SELECT count(*) FROM disks"), kBatch + 51 + 3);
  EXPECT_EQ(CountIn(db, "SELECT count(*) FROM name_disks"), 3 * (kBatch + 51 + 3));
}

// The wait is bounded: an update that waits longer than it may ends with
// status 1, says why, and writes nothing.
TEST_F(CatalogTest, AnUpdateWaitsForAnotherOnlySoLong) {
  const std::string many = dir.File("many");
  fs::create_directories(many);
  WriteBytes(many + "/disk.d64", GameDisk("ELITE"));
  for (int i = 0; i < kBatch + 10; ++i)
    fs::create_hard_link(many + "/disk.d64", many + "/l" + std::to_string(i) + ".d64");
  HeldUpdate first(dir.File("hold"), {"catalog", "update", "--db", db, many});
  ASSERT_TRUE(first.WaitUntilHeld()) << "the first update never reached its hold point";
  const test::CommandResult second =
      test::RunCommand("VELMARINE_CATALOG_WAIT_MS=300 " + std::string(VELMARINE_PROBED_CLI_PATH) +
                       " catalog update --db " + Quoted(db) + " " + Quoted(games) + " 2>&1");
  EXPECT_EQ(second.status, 1) << second.output;
  EXPECT_NE(second.output.find("waiting for another update"), std::string::npos) << second.output;
  EXPECT_NE(second.output.find("another update of " + db + " still runs"), std::string::npos) << second.output;
  EXPECT_EQ(first.Resume(), 0);
  EXPECT_EQ(CountIn(db, "SELECT count(*) FROM disks"), kBatch + 11);
}

// Where the catalogue lives, by the XDG rules.
struct HomeCase {
  const char* name;
  const char* xdg;
  const char* home;
  const char* passwd;
  const char* expected;  // nullptr: refused
};

const HomeCase kHomeCases[] = {
    {"XdgDataHome", "/data", "/home/u", "/home/p", "/data/velmarine/catalog.sqlite"},
    {"RelativeXdgDataHome", "data", "/home/u", "/home/p", "/home/u/.local/share/velmarine/catalog.sqlite"},
    {"Home", nullptr, "/home/u/", "/home/p", "/home/u/.local/share/velmarine/catalog.sqlite"},
    {"EmptyHome", "", "", "/home/p", "/home/p/.local/share/velmarine/catalog.sqlite"},
    {"NoHome", nullptr, nullptr, "/home/p", "/home/p/.local/share/velmarine/catalog.sqlite"},
    {"RelativeHome", nullptr, "games", "/home/p", "/home/p/.local/share/velmarine/catalog.sqlite"},
    {"NoHomeAnywhere", nullptr, "", nullptr, nullptr},
    {"RootHomeInPasswd", nullptr, nullptr, "/", "/.local/share/velmarine/catalog.sqlite"},
};

class CatalogueHome : public ::testing::TestWithParam<HomeCase> {};

TEST_P(CatalogueHome, FollowsTheXdgRules) {
  const HomeCase& c = GetParam();
  const Result<std::string> path = catalog::CatalogPathFrom(c.xdg, c.home, c.passwd);
  if (c.expected == nullptr) {
    ASSERT_FALSE(path.Ok());
    EXPECT_NE(path.Error.find("--db"), std::string::npos) << path.Error;
  } else {
    ASSERT_TRUE(path.Ok()) << path.Error;
    EXPECT_EQ(*path, c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CatalogueHome, ::testing::ValuesIn(kHomeCases),
                         [](const ::testing::TestParamInfo<HomeCase>& info) { return info.param.name; });

// Without HOME, or with a relative one, the tool looks where the passwd
// entry's home says, never in / or under the current folder.
TEST_F(CatalogTest, WithoutAHomeTheCatalogueIsThePasswdHomes) {
  const struct passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  const std::string expected = std::string(user->pw_dir) + "/.local/share/velmarine/catalog.sqlite";
  for (const std::string home :
       {"env -u HOME -u XDG_DATA_HOME", "env HOME= XDG_DATA_HOME=", "env HOME=relative XDG_DATA_HOME=relative"}) {
    const test::CommandResult r = test::RunCommand("cd " + Quoted(dir.path()) + " && " + home + " " +
                                                   VELMARINE_CLI_PATH + " catalog search NO-SUCH-NAME 2>&1");
    EXPECT_EQ(r.status, 1) << home;
    EXPECT_NE(r.output.find(expected), std::string::npos) << home << ": " << r.output;
    EXPECT_FALSE(fs::exists(dir.File("relative"))) << home;
  }
}

// A catalogue the reader cannot write is searched all the same, and nothing
// is made beside it: in a folder made immutable (as on read-only media; the
// attribute holds root back too), and as another user than its owner.
class ImmutableFolder {
 public:
  explicit ImmutableFolder(std::string folder) : folder_(std::move(folder)) {
    held_ = test::RunCommand("chattr +i " + Quoted(folder_) + " 2>&1").status == 0;
  }
  ~ImmutableFolder() {
    if (held_) (void)test::RunCommand("chattr -i " + Quoted(folder_));
  }
  ImmutableFolder(const ImmutableFolder&) = delete;
  ImmutableFolder& operator=(const ImmutableFolder&) = delete;
  bool Held() const { return held_; }

 private:
  std::string folder_;
  bool held_ = false;
};

TEST_F(CatalogTest, AReadOnlyCatalogueIsSearched) {
  const std::string shelf = dir.File("shelf");
  fs::create_directories(shelf);
  const std::string kept = shelf + "/catalog.sqlite";
  ASSERT_EQ(Catalog("update --db " + Quoted(kept) + " " + Quoted(games)).status, 0);
  const std::string expected = Catalog("search --db " + Quoted(kept) + " 'E*'").out;
  ASSERT_FALSE(expected.empty());
  const std::string before = test::ReadFileBytes(kept);

  // Another user's catalogue, in a folder only its owner writes.
  fs::permissions(shelf, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
  fs::permissions(kept,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  test::CliRun asOther;
  asOther.Args = {"catalog", "search", "--db", kept, "E*"};
  asOther.AsUnprivilegedUser = true;
  const test::CliResult other = RunCli(asOther);
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_EQ(other.out, expected);

  ImmutableFolder media(shelf);
  if (!media.Held()) GTEST_SKIP() << "chattr +i is not allowed here";
  for (const std::string& command :
       {"search --db " + Quoted(kept) + " 'E*'", "dupes --db " + Quoted(kept), "stats --db " + Quoted(kept)}) {
    const test::CliResult r = Catalog(command);
    EXPECT_EQ(r.status, 0) << command << ": " << r.err;
  }
  EXPECT_EQ(Catalog("search --db " + Quoted(kept) + " 'E*'").out, expected);
  const Result<catalog::Catalog> opened = catalog::Catalog::Open(kept, catalog::Catalog::Access::Read);
  ASSERT_TRUE(opened.Ok()) << opened.Error;
  EXPECT_TRUE(opened->ReadOnly());
  const test::CliResult update = Catalog("update --db " + Quoted(kept) + " " + Quoted(games));
  EXPECT_EQ(update.status, 1);
  EXPECT_NE(update.err.find(kept), std::string::npos) << update.err;
  EXPECT_TRUE(test::ReadFileBytes(kept) == before) << "the file was written";
  EXPECT_FALSE(fs::exists(kept + "-shm"));
  EXPECT_FALSE(fs::exists(kept + "-wal"));
}

// A catalogued file that is no disk any more (cut short, a folder, a pipe)
// is removed by the next update, which says so; the others stay.
struct NoLongerADiskCase {
  const char* name;
  std::function<void(const std::string& path)> change;
  const char* reason;  // nullptr: not skipped, only removed
};

const NoLongerADiskCase kNoLongerDisks[] = {
    {"CutShort", [](const std::string& p) { fs::resize_file(p, 50000); }, "smaller than 100000 bytes"},
    // A folder given as an input is scanned: the disk is gone from it.
    {"NowAFolder",
     [](const std::string& p) {
       fs::remove(p);
       fs::create_directories(p);
     },
     nullptr},
    {"NowAPipe",
     [](const std::string& p) {
       fs::remove(p);
       ::mkfifo(p.c_str(), 0600);
     },
     "not a regular file"},
};

class NoLongerADisk : public CatalogTest, public ::testing::WithParamInterface<NoLongerADiskCase> {};

TEST_P(NoLongerADisk, IsRemovedFromTheCatalogue) {
  const std::string lander = games + "/lander.d64";
  const std::string inputs = Quoted(games) + " " + Quoted(lander);
  ASSERT_EQ(Update(inputs).status, 0);
  GetParam().change(lander);
  const test::CliResult r = Update(inputs);
  if (GetParam().reason != nullptr) {
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("skipped " + lander + ": " + GetParam().reason + "; removed from the catalogue"),
              std::string::npos)
        << r.err;
  } else {
    EXPECT_EQ(r.status, 0) << r.err;
  }
  const Counts counts = SummaryOf(r.err);
  EXPECT_EQ(counts.removed, 1) << r.err;
  EXPECT_EQ(counts.unchanged, 2) << r.err;
  EXPECT_EQ(Search("LANDER").status, 1);
  EXPECT_EQ(Search("'*'").out.find("[changed]"), std::string::npos);
  EXPECT_EQ(CountIn(db, "SELECT count(*) FROM disks"), 2);
  // And the next update has nothing more to remove.
  EXPECT_EQ(SummaryOf(Update(inputs).err).removed, 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, NoLongerADisk, ::testing::ValuesIn(kNoLongerDisks),
                         [](const ::testing::TestParamInfo<NoLongerADiskCase>& info) { return info.param.name; });

// An update gives the loader's reason for an input that is no disk, as
// `list` gives it.
TEST_F(CatalogTest, AnUpdateSaysWhyAsListDoes) {
  const std::string fifo = dir.File("pipe.d64");
  ::mkfifo(fifo.c_str(), 0600);
  const std::string small = dir.File("small.d64");
  WriteBytes(small, std::vector<std::uint8_t>(1000));
  for (const std::string& path :
       {fifo, std::string("/dev/null"), std::string("/dev/zero"), small, dir.File("missing.d64")}) {
    const test::CliResult listed = RunCli("list " + Quoted(path));
    const std::size_t at = listed.err.find(path + ": ");
    ASSERT_NE(at, std::string::npos) << listed.err;
    const std::string reason =
        listed.err.substr(at + path.size() + 2, listed.err.find('\n', at) - at - path.size() - 2);
    const test::CliResult updated = Catalog("update --db " + Quoted(db) + " " + Quoted(path));
    EXPECT_EQ(updated.status, 1) << path;
    EXPECT_NE(updated.err.find("skipped " + path + ": " + reason + "\n"), std::string::npos)
        << path << ": list says " << reason << "; update says " << updated.err;
  }
}

// A file far longer than any image of its format (sparse here) is read as
// far as its format goes, as `list` reads it, and not hashed: its content
// is unknown.
TEST_F(CatalogTest, AHugeFileIsNotHashedWhole) {
  const std::string huge = dir.File("huge.d64");
  WriteBytes(huge, GameDisk("HUGE"));
  fs::resize_file(huge, std::uintmax_t{64} * 1024 * 1024);
  const test::CliResult r = Catalog("update --db " + Quoted(db) + " " + Quoted(huge));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Search("HUGE").out, RunCli("find HUGE " + Quoted(huge)).out);
  EXPECT_EQ(CountIn(db, "SELECT count(*) FROM disks WHERE content_hash IS NULL AND size = 67108864"), 1);
}

// dupes --json writes paths as every JSON output does: DEL and C1 controls
// escaped, the exact bytes of a path that is not UTF-8 in pathBytes.
TEST_F(CatalogTest, DupesJsonEscapesPaths) {
  const std::string odd = games + "/odd\x7F\xC2\x85name.d64";
  const std::string raw = games + "/raw\xFF.d64";
  WriteBytes(odd, GameDisk("ELITE"));
  WriteBytes(raw, GameDisk("ELITE"));
  ASSERT_EQ(Update(Quoted(games)).status, 0);
  const test::CliResult r = Catalog("dupes --json --db " + Quoted(db));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find('\x7F'), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\xC2\x85"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("odd\\u007f\\u0085name.d64"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"pathBytes\":"), std::string::npos) << r.out;
  const nlohmann::json group = nlohmann::json::parse(r.out);
  EXPECT_EQ(group["disks"].size(), 3u);
}

// Every disk is read as `list` reads it, whatever its name: the catalogue
// keeps the format list shows and finds the entries find finds.
struct FormatCase {
  const char* name;
  const char* file;
  const char* format;
  std::function<std::vector<std::uint8_t>()> bytes;
};

std::vector<std::uint8_t> ChainedD64(const std::string& name) {
  D64Builder image;
  image.DiskName("FORMATS").Entry(1, 0, 0x82, name, 7);
  return image.Bytes();
}

const FormatCase kFormats[] = {
    {"D64Named", "game.d64", "d64", [] { return ChainedD64("GAME"); }},
    {"D64Unnamed", "game", "d64", [] { return ChainedD64("GAME"); }},
    {"D71Named", "game.d71", "d71",
     [] {
       test::D71Builder image;
       image.Side1().DiskName("FORMATS").Entry(1, 0, 0x82, "GAME", 7);
       return image.Bytes();
     }},
    {"D71Unnamed", "game", "d71",
     [] {
       test::D71Builder image;
       image.Side1().DiskName("FORMATS").Entry(1, 0, 0x82, "GAME", 7);
       return image.Bytes();
     }},
    {"D81Named", "game.d81", "d81", [] { return test::D81Builder().Entry(3, 0, 0x82, "GAME", 7).Bytes(); }},
    {"D81Unnamed", "game", "d81", [] { return test::D81Builder().Entry(3, 0, 0x82, "GAME", 7).Bytes(); }},
    {"G64Named", "game.g64", "g64", [] { return test::G64Builder::FromD64(ChainedD64("GAME")).Bytes(); }},
    {"G64Unnamed", "game", "g64", [] { return test::G64Builder::FromD64(ChainedD64("GAME")).Bytes(); }},
    {"T64Named", "game.t64", "t64", [] { return test::T64Builder().File("GAME", 500).Bytes(); }},
    {"T64Unnamed", "game", "t64", [] { return test::T64Builder().File("GAME", 500).Bytes(); }},
};

class ListAndCatalogue : public CatalogTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ListAndCatalogue, AgreeOnTheFormat) {
  const std::string disk = dir.File(GetParam().file);
  WriteBytes(disk, GetParam().bytes());
  const test::CliResult listed = RunCli("list --json " + Quoted(disk));
  ASSERT_EQ(listed.status, 0) << listed.err;
  const test::CliResult updated = Catalog("update --db " + Quoted(db) + " " + Quoted(disk));
  ASSERT_EQ(updated.status, 0) << updated.err;
  EXPECT_NE(Catalog("stats --db " + Quoted(db)).out.find(std::string("formats: ") + GetParam().format + " 1\n"),
            std::string::npos);
  const test::CliResult found = RunCli("find 'GAME*' " + Quoted(disk));
  ASSERT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(Search("'GAME*'").out, found.out);
}

INSTANTIATE_TEST_SUITE_P(Formats, ListAndCatalogue, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

// ---- health

// Where a block of a 35-track D64 lies in the image.
std::size_t BlockAt(int track, int sector) {
  std::size_t offset = 0;
  for (int t = 1; t < track; ++t) offset += t <= 17 ? 21 : t <= 24 ? 19 : t <= 30 ? 18 : 17;
  return (offset + static_cast<std::size_t>(sector)) * 256;
}

// A disk the drive's VALIDATE finds clean: NAME (PRG, 17/0 then 17/1) and
// "NAME DATA" (SEQ, 19/0), the BAM marking exactly the directory's and the
// files' blocks used; `damage` then does its harm.
std::vector<std::uint8_t> HealthDisk(const std::string& name,
                                     const std::function<void(std::vector<std::uint8_t>&)>& damage = {}) {
  D64Builder image;
  image.DiskName(name).Entry(1, 0, 0x82, name, 2).Entry(1, 1, 0x81, name + " DATA", 1);
  const std::size_t second = D64Builder::SectorOffset(1) + 32;
  image.At(second + 3) = 19;
  image.At(second + 4) = 0;
  image.At(BlockAt(17, 0)) = 17;
  image.At(BlockAt(17, 0) + 1) = 1;
  image.At(BlockAt(17, 1) + 1) = 0xFF;
  image.At(BlockAt(19, 0) + 1) = 0x10;
  const std::vector<std::pair<int, int>> used = {{18, 0}, {18, 1}, {17, 0}, {17, 1}, {19, 0}};
  for (int track = 1; track <= 35; ++track) {
    const int sectors = track <= 17 ? 21 : track <= 24 ? 19 : track <= 30 ? 18 : 17;
    std::uint32_t bits = 0;
    int free = 0;
    for (int sector = 0; sector < sectors; ++sector) {
      if (std::find(used.begin(), used.end(), std::pair{track, sector}) != used.end()) continue;
      bits |= 1u << sector;
      ++free;
    }
    const std::size_t bam = D64Builder::SectorOffset(0) + 4 * static_cast<std::size_t>(track);
    image.At(bam) = static_cast<std::uint8_t>(free);
    for (int i = 0; i < 3; ++i) image.At(bam + 1 + static_cast<std::size_t>(i)) = (bits >> (8 * i)) & 0xFF;
  }
  std::vector<std::uint8_t> bytes = image.Bytes();
  if (damage) damage(bytes);
  return bytes;
}

// The disks of a collection with something wrong with some: a chain that
// leads off the disk, two files sharing a block, a clean disk, and a disk
// with a broken chain inside a zip (read as the archive streams it).
struct HealthCollection {
  std::string clean, broken, shared, zipped;
};

HealthCollection WriteHealthCollection(const std::string& games) {
  HealthCollection c{games + "/clean.d64", games + "/broken.d64", games + "/shared.d64", games + "/pack.zip/inner.d64"};
  // The first block links off the disk; the block it linked to is free again.
  const auto offTheDisk = [](std::vector<std::uint8_t>& bytes) {
    bytes[BlockAt(17, 0)] = 40;
    const std::size_t bam17 = D64Builder::SectorOffset(0) + 4 * 17;
    bytes[bam17] += 1;
    bytes[bam17 + 1] |= 2;
  };
  WriteBytes(c.clean, HealthDisk("CLEAN"));
  WriteBytes(c.broken, HealthDisk("BROKEN", offTheDisk));
  WriteBytes(c.shared, HealthDisk("SHARED", [](std::vector<std::uint8_t>& bytes) {
               // The SEQ file starts on the PRG file's last block; its own block is free again.
               const std::size_t second = D64Builder::SectorOffset(1) + 32;
               bytes[second + 3] = 17;
               bytes[second + 4] = 1;
               const std::size_t bam19 = D64Builder::SectorOffset(0) + 4 * 19;
               bytes[bam19] += 1;
               bytes[bam19 + 1] |= 1;
             }));
  test::WriteArchive(games + "/pack.zip", test::ArchiveKind::Zip,
                     Members({{"inner.d64", HealthDisk("INNER", offTheDisk)}}));
  return c;
}

// What `check --json` finds on a disk: how many findings, and their kinds in
// the order the catalogue names them (sorted by the kind's value).
std::pair<std::size_t, std::vector<std::string>> CheckedHealth(const std::string& disk) {
  const test::CliResult checked = RunCli({.Args = {"check", "--json", disk}});
  static const std::vector<std::string> kOrder = {"file-block-free", "allocated-to-nothing", "shared-block",
                                                  "broken-chain",    "looping-chain",        "block-count",
                                                  "read-error",      "unclosed-file",        "free-count"};
  std::vector<std::string> kinds;
  std::size_t findings = 0;
  for (const std::string& line : Lines(checked.out)) {
    ++findings;
    kinds.push_back(nlohmann::json::parse(line)["finding"]);
  }
  std::vector<std::string> ordered;
  for (const std::string& kind : kOrder)
    if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) ordered.push_back(kind);
  return {findings, ordered};
}

class CatalogHealth : public CatalogTest {
 protected:
  void SetUp() override {
    fs::create_directories(games);
    disks = WriteHealthCollection(games);
  }
  HealthCollection disks;
};

// The update records each disk's health as check finds it: stats counts the
// damaged disks by kind, and --damaged lists exactly their entries, alone or
// with the other filters, in both ways a search runs (a name's disks taken
// from the name index, and every disk walked for '*').
TEST_F(CatalogHealth, StatsCountAndSearchListTheDamagedDisks) {
  ASSERT_EQ(CheckedHealth(disks.clean).first, 0u) << RunCli("check " + Quoted(disks.clean)).out;
  ASSERT_EQ(CheckedHealth(disks.broken).second, std::vector<std::string>{"broken-chain"});
  ASSERT_EQ(CheckedHealth(disks.shared).second, std::vector<std::string>{"shared-block"});
  const test::CliResult updated = Update(Quoted(games));
  ASSERT_EQ(updated.status, 0) << updated.err;

  const test::CliResult stats = Catalog("stats --db " + Quoted(db));
  EXPECT_NE(stats.out.find("\nhealth: 3 damaged (1 shared-block, 2 broken-chain), 1 clean\n"), std::string::npos)
      << stats.out;

  const std::vector<std::string> damaged = {disks.broken, disks.zipped, disks.shared};
  struct Filter {
    std::string args;
    std::vector<std::string> disks;  // whose lines --damaged keeps, in path order
  };
  const std::vector<Filter> filters = {{"'*'", damaged},
                                       {"--type seq '*'", damaged},
                                       {"'BROKEN'", {disks.broken}},
                                       {"'CLEAN*'", {}},
                                       {"--contains DATA", damaged},
                                       {"--charset lower 'shared*'", {disks.shared}},
                                       {"'?NNER*'", {disks.zipped}}};
  for (const Filter& filter : filters) {
    const test::CliResult all = Search(filter.args);
    std::string expected;
    for (const std::string& line : Lines(all.out))
      if (std::any_of(filter.disks.begin(), filter.disks.end(),
                      [&](const std::string& disk) { return line.starts_with(disk + ": "); }))
        expected += line + "\n";
    const test::CliResult only = Search("--damaged " + filter.args);
    EXPECT_EQ(only.out, expected) << filter.args;
    EXPECT_EQ(only.status, expected.empty() ? 1 : 0) << filter.args << ": " << only.err;
  }

  // In JSON each line carries its disk's health as check finds it.
  const test::CliResult json = Search("--json --damaged '*'");
  std::vector<std::string> paths;
  for (const std::string& line : Lines(json.out)) {
    const nlohmann::json hit = nlohmann::json::parse(line);
    paths.push_back(hit["path"]);
    const auto [findings, kinds] = CheckedHealth(hit["path"]);
    EXPECT_EQ(hit["health"], "damaged") << line;
    EXPECT_EQ(hit["findings"], findings) << line;
    EXPECT_EQ(hit["findingKinds"], kinds) << line;
  }
  EXPECT_EQ(paths, (std::vector<std::string>{disks.broken, disks.broken, disks.zipped, disks.zipped, disks.shared,
                                             disks.shared}));
  // A search without --damaged prints what it printed before the catalogue kept any health.
  EXPECT_EQ(Search("--json '*'").out.find("\"health\":"), std::string::npos);
}

// dupes --json gives each disk's health beside its content.
TEST_F(CatalogHealth, DupesJsonDescribesEachDisksHealth) {
  fs::copy_file(disks.shared, games + "/shared-copy.d64");
  fs::copy_file(disks.clean, games + "/clean-copy.d64");
  ASSERT_EQ(Update(Quoted(games)).status, 0);
  const test::CliResult dupes = Catalog("dupes --json --db " + Quoted(db));
  ASSERT_EQ(dupes.status, 0) << dupes.err;
  std::map<std::string, std::string> health;
  for (const std::string& line : Lines(dupes.out)) {
    const nlohmann::json group = nlohmann::json::parse(line);
    for (const nlohmann::json& disk : group["disks"]) {
      health[fs::path(disk["path"].get<std::string>()).filename()] = disk["health"];
      const auto [findings, kinds] = CheckedHealth(disk["path"]);
      EXPECT_EQ(disk["findings"], findings) << line;
      EXPECT_EQ(disk["findingKinds"], kinds) << line;
    }
  }
  EXPECT_EQ(health, (std::map<std::string, std::string>{{"clean-copy.d64", "clean"},
                                                        {"clean.d64", "clean"},
                                                        {"shared-copy.d64", "damaged"},
                                                        {"shared.d64", "damaged"}}));
}

// A catalogue of the schema before each disk's health was kept is brought
// up to this one's when first opened (by a search, which prints the same
// bytes as before); its disks' health is not known until the next update
// reads them again, unchanged or not, in files and in archives alike.
TEST_F(CatalogHealth, AnOlderCatalogueLearnsItsDisksHealthAtTheNextUpdate) {
  ASSERT_EQ(Update(Quoted(games)).status, 0);
  const std::vector<std::string> searches = {"'*'", "--json '*'", "--contains DATA", "'BROKEN'", "--type seq 'S*'"};
  std::vector<std::string> before;
  for (const std::string& args : searches) before.push_back(Search(args).out);
  const std::string damagedBefore = Search("--damaged '*'").out;
  const std::string statsBefore = Catalog("stats --db " + Quoted(db)).out;
  ASSERT_FALSE(damagedBefore.empty());

  RunSql(db, std::string("BEGIN; ") + kWithoutHealth + "PRAGMA user_version = 3; COMMIT;");
  ASSERT_EQ(CountIn(db, "PRAGMA user_version"), 3);
  ASSERT_EQ(CountIn(db, "SELECT count(*) FROM pragma_table_info('disks') WHERE name LIKE 'finding%'"), 0);
  ASSERT_EQ(IntegrityOf(db), "ok");

  for (std::size_t i = 0; i < searches.size(); ++i) {
    const test::CliResult searched = Search(searches[i]);
    EXPECT_EQ(searched.status, 0) << searches[i] << ": " << searched.err;
    EXPECT_EQ(searched.out, before[i]) << searches[i];
  }
  EXPECT_EQ(CountIn(db, "PRAGMA user_version"), catalog::kSchemaVersion);
  EXPECT_EQ(CountIn(db, "SELECT count(*) FROM disks WHERE findings IS NULL AND finding_kinds IS NULL"), 4);
  EXPECT_EQ(IntegrityOf(db), "ok");
  EXPECT_NE(Catalog("stats --db " + Quoted(db))
                .out.find("\nhealth: 0 damaged, 0 clean, 4 not known until an update "
                          "reads them again\n"),
            std::string::npos);
  const test::CliResult unknown = Search("--damaged '*'");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.out, "");

  const test::CliResult again = Update(Quoted(games));
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(SummaryOf(again.err), (Counts{4, 0, 0, 0})) << again.err;
  EXPECT_NE(again.err.find("of the disks read, 4 were unchanged but catalogued by an older Velmarine"),
            std::string::npos)
      << again.err;
  // The same figures (the file's size aside).
  const auto figures = [](const std::string& stats) { return std::regex_replace(stats, std::regex("size: .*\n"), ""); };
  EXPECT_EQ(figures(Catalog("stats --db " + Quoted(db)).out), figures(statsBefore));
  EXPECT_EQ(Search("--damaged '*'").out, damagedBefore);
  for (std::size_t i = 0; i < searches.size(); ++i) EXPECT_EQ(Search(searches[i]).out, before[i]) << searches[i];
  const test::CliResult third = Update(Quoted(games));
  EXPECT_EQ(SummaryOf(third.err), (Counts{0, 4, 0, 0})) << third.err;
  EXPECT_EQ(third.err.find("older Velmarine"), std::string::npos) << third.err;
  EXPECT_EQ(IntegrityOf(db), "ok");
}

}  // namespace
}  // namespace velmarine
