// The collection catalogue through velmarine-cli, as a user runs it: update
// scenarios, searches against `find`, duplicates, interrupted updates, and
// files that are no catalogue (or a damaged or newer one) left as they are.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_query.h"
#include "support/archive_builder.h"
#include "support/cli_runner.h"
#include "support/d64_builder.h"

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
  std::size_t total = 0;
  std::vector<std::string> visited;
  const Status visit = catalog::VisitSearch(
      *opened, query,
      [&](const catalog::SearchHit& hit) {
        visited.push_back(key(hit));
        return visited.size() < 4;
      },
      &total);
  ASSERT_TRUE(visit) << visit.Error;
  EXPECT_EQ(total, 18u);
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
// one more disk written: the tool writes "held" to the FIFO and waits.
class HeldUpdate {
 public:
  HeldUpdate(const std::string& fifo, const std::vector<std::string>& args) : fifo_(fifo) {
    ::mkfifo(fifo.c_str(), 0600);
    child_ = ::fork();
    if (child_ != 0) return;
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::setenv("VELMARINE_CATALOG_HOLD_FIFO", fifo.c_str(), 1);
    std::vector<std::string> owned = args;
    std::string program = VELMARINE_CLI_PATH;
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

TEST_F(CatalogTest, InterruptedUpdateSaysSo) {
  const std::string many = dir.File("many");
  fs::create_directories(many);
  WriteBytes(many + "/disk.d64", GameDisk("ELITE"));
  for (int i = 0; i < kBatch + 10; ++i)
    fs::create_hard_link(many + "/disk.d64", many + "/l" + std::to_string(i) + ".d64");
  const std::string err = dir.File("err.txt");
  const std::string fifo = dir.File("hold");
  ::mkfifo(fifo.c_str(), 0600);
  // The shell waits for the tool's word through the FIFO, then interrupts it.
  const test::CommandResult r = test::RunCommand(
      "VELMARINE_CATALOG_HOLD_FIFO=" + Quoted(fifo) + " " + VELMARINE_CLI_PATH + " catalog update --db " + Quoted(db) +
      " " + Quoted(many) + " 2>" + Quoted(err) + " & read word < " + Quoted(fifo) + "; kill -INT $!; wait $!; echo $?");
  EXPECT_EQ(r.output, "130\n");
  const std::string message = test::ReadFileBytes(err);
  EXPECT_NE(message.find("interrupted: the catalogue keeps the 1000 changes committed before"), std::string::npos)
      << message;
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

// A full disk in the middle of an update, made with the tool's test-only
// page limit (VELMARINE_CATALOG_MAX_PAGES): capped a few pages above what its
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
      test::RunCommand("VELMARINE_CATALOG_MAX_PAGES=" + std::to_string(pages + 4) + " " + VELMARINE_CLI_PATH +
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

// A catalogue of the previous schema (made by this update, then given back
// the earlier name index and version) is migrated when first opened, by a
// search as by an update, and answers as before.
TEST_F(CatalogTest, AnOlderCatalogueIsMigratedOnFirstOpen) {
  ASSERT_EQ(Update(Quoted(games)).status, 0);
  const std::string expected = Search("'E*'").out;
  ASSERT_FALSE(expected.empty());
  RunSql(db, "DROP INDEX entries_by_name; CREATE INDEX entries_by_name ON entries(name_id); PRAGMA user_version = 1;");
  ASSERT_EQ(CountIn(db, "PRAGMA user_version"), 1);

  const test::CliResult searched = Search("'E*'");
  EXPECT_EQ(searched.status, 0) << searched.err;
  EXPECT_EQ(searched.out, expected);
  EXPECT_EQ(CountIn(db, "PRAGMA user_version"), catalog::kSchemaVersion);
  EXPECT_EQ(CountIn(db, "SELECT count(*) FROM pragma_index_xinfo('entries_by_name') WHERE name IN ('type', 'blocks')"),
            2);
  EXPECT_EQ(IntegrityOf(db), "ok");
  EXPECT_EQ(SummaryOf(Update(Quoted(games)).err), (Counts{0, 3, 0, 0}));
  EXPECT_EQ(Search("--contains XIL").status, 0);
}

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
  }
  EXPECT_EQ(test::ReadFileBytes(db), before);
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

}  // namespace
}  // namespace velmarine
