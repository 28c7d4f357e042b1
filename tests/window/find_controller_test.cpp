#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_query.h"
#include "catalog/catalog_update.h"
#include "catalog/catalog_writer.h"
#include "fake_window_view.h"
#include "support/archive_builder.h"
#include "support/d64_builder.h"
#include "window/find_controller.h"
#include "window/find_texts.h"
#include "window/window_controller.h"

using namespace velmarine::disk;
using namespace velmarine::io;
using namespace velmarine::render;
using namespace velmarine::text;
using namespace velmarine::window;

namespace velmarine {
namespace {

namespace fs = std::filesystem;
using Shown = test::FakeWindowView::Shown;
using State = FoundState;

// The dialog without a toolkit: what it was told to show. The search
// thread's results wait in `posted` until the test runs them, as they wait
// for the dialog's event loop; with `hold` set the search thread is held at
// its post (at a known point) until the test lets it go.
struct FakeFindView : FindView {
  bool open = false;
  int opened = 0;
  std::string source;
  std::vector<FindRow> rows;
  std::string status;
  std::vector<WindowMessage> messages;

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::function<void()>> posted;
  bool hold = false;
  int held = 0;

  void OpenFind() override {
    open = true;
    ++opened;
  }
  void CloseFind() override { open = false; }
  void SetFindSource(const std::string& text) override { source = text; }
  void ShowFoundRows(const std::vector<FindRow>& shown) override { rows = shown; }
  void SetFindStatus(const std::string& text) override { status = text; }
  void ShowFindMessage(const WindowMessage& message) override { messages.push_back(message); }
  void Post(std::function<void()> task) override {
    std::unique_lock lock(mutex);
    posted.push_back(std::move(task));
    if (!hold) return;
    ++held;
    changed.notify_all();
    changed.wait_for(lock, std::chrono::seconds(20), [this] { return !hold; });
  }
  bool WaitUntilHeld(int count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), [&] { return held >= count; });
  }
  void Release() {
    const std::lock_guard lock(mutex);
    hold = false;
    changed.notify_all();
  }
  void RunPosted() {
    std::vector<std::function<void()>> tasks;
    {
      const std::lock_guard lock(mutex);
      tasks.swap(posted);
    }
    for (auto& task : tasks) task();
  }
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool SamePicture(const Picture& a, const Picture& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() && !a.Empty() &&
         std::memcmp(a.Data(), b.Data(), a.Stride() * static_cast<std::size_t>(a.Height())) == 0;
}

// A folder of disks and a catalogue of them, made with the catalogue's own
// update; afterwards changed.d64 is rewritten and gone.d64 deleted.
//   alpha.d64    SIMON (PRG), SIMS (SEQ), ELITE (PRG)
//   beta.d64     SIMON (PRG), ZORK (USR)
//   changed.d64  SIMPLE (PRG), rewritten with another entry after cataloguing
//   gone.d64     SIMBA (PRG), deleted after cataloguing
//   games.zip    inner.d64: SIMCITY (PRG)
class CataloguedFolder {
 public:
  CataloguedFolder() {
    test::D64Builder()
        .DiskName("ALPHA")
        .Entry(1, 0, 0x82, "SIMON", 10)
        .Entry(1, 1, 0x81, "SIMS", 2)
        .Entry(1, 2, 0x82, "ELITE", 30)
        .WriteTo(File("alpha.d64"));
    test::D64Builder()
        .DiskName("BETA")
        .Entry(1, 0, 0x82, "SIMON", 11)
        .Entry(1, 1, 0x83, "ZORK", 5)
        .WriteTo(File("beta.d64"));
    test::D64Builder().DiskName("CHANGED").Entry(1, 0, 0x82, "SIMPLE", 4).WriteTo(File("changed.d64"));
    test::D64Builder().DiskName("GONE").Entry(1, 0, 0x82, "SIMBA", 4).WriteTo(File("gone.d64"));
    test::WriteArchive(File("games.zip"), test::ArchiveKind::Zip,
                       {{"inner.d64", test::D64Builder().DiskName("INNER").Entry(1, 0, 0x82, "SIMCITY", 9).Bytes()}});
    const std::vector<std::string> disks = {File("alpha.d64"), File("beta.d64"), File("changed.d64"), File("gone.d64"),
                                            File("games.zip") + "/inner.d64"};
    Result<catalog::Catalog> opened = catalog::Catalog::Open(Catalogue(), catalog::Catalog::Access::Update);
    EXPECT_TRUE(opened) << opened.Error;
    catalog::UpdateObserver quiet;
    const catalog::UpdateReport report = catalog::UpdateCatalog(*opened, {disks, {dir_.path()}, true}, quiet);
    EXPECT_EQ(report.Read, disks.size()) << report.Error;
    test::D64Builder()
        .DiskName("CHANGED")
        .Entry(1, 0, 0x82, "SIMPLER", 4)
        .Size(174848 + 683)
        .WriteTo(File("changed.d64"));
    fs::remove(File("gone.d64"));
  }
  std::string File(std::string_view name) const { return dir_.File(name); }
  std::string Folder() const { return dir_.path() + "/"; }
  std::string Catalogue() const { return dir_.File("catalog.sqlite"); }

 private:
  test::TempDir dir_{"find-controller"};
};

const CataloguedFolder& Collection() {
  static const CataloguedFolder folder;
  return folder;
}

// The main window's controller with a fake window, and the Find dialog's.
struct Windows {
  test::FakeWindowView window;
  WindowController controller{window};
  FakeFindView dialog;
  FindController find{dialog, controller};

  Windows() { controller.Start(); }

  // The searches asked for done and their results shown, as the dialog's
  // event loop shows them.
  void Settle() {
    ASSERT_TRUE(find.WaitForSearches(std::chrono::seconds(20))) << "the search did not end";
    dialog.RunPosted();
  }
  void OpenFind(const std::string& catalogue) {
    find.Open(catalogue);
    Settle();
  }
  void Type(const std::string& pattern) {
    find.PatternChanged(pattern);
    Settle();
  }

  // What the browser does once BrowseTo has listed the folder: it selects
  // the row and reports the change, as a click on the row does.
  void BrowserSelects(const std::string& directory, const std::string& item) {
    window.directory = directory;
    window.selected = item;
    controller.HandleWidgetEvent(WidgetId::FileBrowser, WidgetEventType::Change);
  }
  void BrowserFollowsBrowseTo() { BrowserSelects(window.browsedDirectory, window.browsedItem); }

  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (const FindRow& row : dialog.rows) {
      std::string text = fs::path(row.Path).filename().string();
      if (row.Path.find(".zip/") != std::string::npos) text = "games.zip/" + text;
      text += " " + row.Entry + " " + row.Type;
      if (!row.Mark.empty()) text += " [" + row.Mark + "]";
      rows.push_back(text);
    }
    return rows;
  }
};

struct PatternCase {
  const char* name;
  std::string pattern;
  std::vector<std::string> rows;  // disk, entry, type and mark, in the order shown
  std::string status;
};

class FindPatternTest : public testing::TestWithParam<PatternCase> {};

TEST_P(FindPatternTest, ShowsTheMatchesOfThePatternAsTyped) {
  Windows windows;
  windows.OpenFind(Collection().Catalogue());
  ASSERT_TRUE(windows.find.SearchesCatalogue()) << windows.dialog.source;
  EXPECT_TRUE(windows.dialog.open);
  EXPECT_TRUE(windows.dialog.messages.empty());
  windows.Type(GetParam().pattern);
  EXPECT_EQ(windows.Rows(), GetParam().rows);
  EXPECT_EQ(windows.dialog.status, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, FindPatternTest,
    testing::Values(PatternCase{"Exact", "SIMON", {"alpha.d64 SIMON PRG", "beta.d64 SIMON PRG"}, "2 entries."},
                    PatternCase{
                        "LetterCaseIgnored", "simon", {"alpha.d64 SIMON PRG", "beta.d64 SIMON PRG"}, "2 entries."},
                    PatternCase{"Prefix",
                                "SIM*",
                                {"alpha.d64 SIMON PRG", "alpha.d64 SIMS SEQ", "beta.d64 SIMON PRG",
                                 "changed.d64 SIMPLE PRG [changed]", "games.zip/inner.d64 SIMCITY PRG",
                                 "gone.d64 SIMBA PRG [gone]"},
                                "6 entries (1 on disks changed, 1 on disks gone since they were catalogued)."},
                    PatternCase{"OneCharacter", "S?MS", {"alpha.d64 SIMS SEQ"}, "1 entry."},
                    PatternCase{"WhatFollowsTheStarIsIgnored", "Z*RK", {"beta.d64 ZORK USR"}, "1 entry."},
                    PatternCase{"NoMatch", "SIMONE", {}, "No entry matches SIMONE."},
                    PatternCase{"Empty", "", {}, std::string(find_texts::kEmptyPatternText)}),
    [](const testing::TestParamInfo<PatternCase>& info) { return std::string(info.param.name); });

// Choosing a row shows the disk as a click on it in the browser shows it:
// the browser opens its folder and selects it, and the listing, titles and
// enabled buttons come out as they do for the click.
TEST(FindControllerTest, ChoosingARowShowsTheDiskAsAClickInTheBrowserDoes) {
  Windows clicked;
  clicked.BrowserSelects(Collection().Folder(), "beta.d64");

  Windows found;
  found.OpenFind(Collection().Catalogue());
  found.Type("ZORK");
  ASSERT_EQ(found.Rows(), std::vector<std::string>{"beta.d64 ZORK USR"});
  found.find.Choose(0);
  EXPECT_EQ(found.window.browsedDirectory, Collection().Folder());
  EXPECT_EQ(found.window.browsedItem, "beta.d64");
  found.BrowserFollowsBrowseTo();

  EXPECT_EQ(found.window.shown, Shown::Listing);
  EXPECT_EQ(found.controller.App().CurrentDiskPath, Collection().File("beta.d64"));
  EXPECT_EQ(found.window.text, clicked.window.text);
  EXPECT_EQ(found.window.enabled, clicked.window.enabled);
  EXPECT_TRUE(SamePicture(found.controller.App().ListingBitmap, clicked.controller.App().ListingBitmap));
  EXPECT_TRUE(found.dialog.open);  // the dialog stays for the next choice
  EXPECT_TRUE(found.dialog.messages.empty());
}

// A keystroke does not wait for a search: with the search of SIMON held
// before its results come back, ZORK is typed; SIMON's results, typed over,
// are dropped and ZORK's shown.
TEST(FindControllerTest, TypingGoesOnWhileASearchRunsAndResultsTypedOverAreDropped) {
  Windows windows;
  windows.OpenFind(Collection().Catalogue());
  windows.dialog.hold = true;
  windows.find.PatternChanged("SIMON");
  ASSERT_TRUE(windows.dialog.WaitUntilHeld(1)) << "the search was not held";
  windows.find.PatternChanged("ZOR");
  windows.find.PatternChanged("ZORK");
  EXPECT_TRUE(windows.dialog.rows.empty());
  windows.dialog.Release();
  windows.Settle();
  EXPECT_EQ(windows.Rows(), std::vector<std::string>{"beta.d64 ZORK USR"});
  EXPECT_EQ(windows.dialog.status, "1 entry.");
  windows.find.Choose(0);
  EXPECT_EQ(windows.window.browsedItem, "beta.d64");
}

// The catalogue stops a search the controller calls moot (a newer pattern
// typed): asked as it goes, the search ends at once with the catalogue's
// word for it, a result the controller drops as typed over.
TEST(FindControllerTest, TheCatalogueStopsASearchTypedOver) {
  const OpenedFindSource opened = OpenFindSource(Collection().Catalogue());
  ASSERT_TRUE(opened.Source && opened.Source->IsCatalogue()) << opened.Problem;
  FindRequest request{"SIM*", CharacterSet::UpperCase, 10, 100, nullptr, {}, {}};
  const Result<FoundEntries> all = opened.Source->Find(request);
  ASSERT_TRUE(all) << all.Error;
  EXPECT_EQ(all->Total, 6);
  int asked = 0;
  request.Cancelled = [&] {
    ++asked;
    return true;
  };
  const Result<FoundEntries> stopped = opened.Source->Find(request);
  EXPECT_FALSE(stopped);
  EXPECT_EQ(stopped.Error, catalog::kSearchCancelled);
  EXPECT_GT(asked, 0);
}

TEST(FindControllerTest, EnterWithNoRowSelectedTakesTheFirstRow) {
  Windows windows;
  windows.OpenFind(Collection().Catalogue());
  windows.Type("SIMON");
  windows.find.Choose(-1);
  EXPECT_EQ(windows.window.browsedItem, "alpha.d64");
}

// The browser does not report a row selected already: the disk is shown at once.
TEST(FindControllerTest, ChoosingTheDiskTheBrowserHasSelectedShowsItAgain) {
  Windows windows;
  windows.BrowserSelects(Collection().Folder(), "alpha.d64");
  windows.OpenFind(Collection().Catalogue());
  windows.Type("ZORK");
  windows.find.Choose(0);
  windows.Type("ELITE");
  windows.window.browsedItem.clear();
  windows.find.Choose(0);
  EXPECT_EQ(windows.controller.App().CurrentDiskPath, Collection().File("alpha.d64"));
  EXPECT_EQ(windows.window.shown, Shown::Listing);
}

TEST(FindControllerTest, ADiskInsideAnArchiveIsShownAtOnceOrByItsQueueRow) {
  const std::string inner = Collection().File("games.zip") + "/inner.d64";
  Windows windows;
  windows.OpenFind(Collection().Catalogue());
  windows.Type("SIMCITY");
  windows.find.Choose(0);
  EXPECT_EQ(windows.controller.App().CurrentDiskPath, inner);
  EXPECT_EQ(windows.window.shown, Shown::Listing);
  EXPECT_TRUE(windows.window.browsedItem.empty());

  Windows queued;
  queued.controller.HandleDrop({Collection().File("alpha.d64")});
  queued.controller.App().Queue.Add(inner, "inner.d64");  // as a path list queues it
  ASSERT_EQ(queued.controller.Queue().Count(), 2U);
  queued.OpenFind(Collection().Catalogue());
  queued.Type("SIMCITY");
  queued.find.Choose(0);
  EXPECT_EQ(queued.window.queueRow, 1);
}

// A disk whose name the browser does not list (queued from a path list) cannot
// be selected there: it is shown at once.
TEST(FindControllerTest, ADiskTheBrowserDoesNotListIsShownAtOnce) {
  test::TempDir dir("find-unlisted");
  const std::string disk = test::D64Builder().Entry(1, 0, 0x82, "UNLISTED", 1).WriteTo(dir.File("game.prg"));
  Windows windows;
  windows.controller.App().Queue.Add(disk, disk);
  windows.OpenFind(dir.File("none.sqlite"));
  windows.Type("UNLISTED");
  windows.find.Choose(0);
  EXPECT_TRUE(windows.window.browsedItem.empty());
  EXPECT_EQ(windows.controller.App().CurrentDiskPath, disk);
  EXPECT_EQ(windows.window.shown, Shown::Listing);
}

TEST(FindControllerTest, ChoosingAVanishedDiskSaysSoAndLeavesTheWindowAsItWas) {
  Windows windows;
  windows.OpenFind(Collection().Catalogue());
  windows.Type("SIMBA");
  ASSERT_EQ(windows.Rows(), std::vector<std::string>{"gone.d64 SIMBA PRG [gone]"});
  EXPECT_TRUE(windows.dialog.rows[0].Vanished);
  windows.find.Choose(0);
  ASSERT_EQ(windows.dialog.messages.size(), 1U);
  EXPECT_EQ(windows.dialog.messages[0].Type, WindowMessage::Kind::Warning);
  EXPECT_NE(windows.dialog.messages[0].Text.find(Collection().File("gone.d64") + " is no longer there"),
            std::string::npos)
      << windows.dialog.messages[0].Text;
  EXPECT_TRUE(windows.window.browsedItem.empty());
  EXPECT_EQ(windows.window.shown, Shown::Blank);
  EXPECT_TRUE(windows.window.messages.empty());
}

TEST(FindControllerTest, ADiskGoneSinceTheSearchIsSaidToo) {
  test::TempDir dir("find-gone-since");
  test::D64Builder().Entry(1, 0, 0x82, "LATE", 1).WriteTo(dir.File("late.d64"));
  Windows windows;
  windows.controller.HandleDrop({dir.File("late.d64")});
  windows.OpenFind(dir.File("none.sqlite"));
  windows.Type("LATE");
  ASSERT_EQ(windows.dialog.rows.size(), 1U);
  fs::remove(dir.File("late.d64"));
  windows.find.Choose(0);
  ASSERT_EQ(windows.dialog.messages.size(), 1U);
  EXPECT_NE(windows.dialog.messages[0].Text.find("since it was queued"), std::string::npos);
}

TEST(FindControllerTest, EscapeClosesOnlyTheDialog) {
  Windows windows;
  windows.controller.HandleDrop({Collection().File("alpha.d64")});
  windows.OpenFind(Collection().Catalogue());
  windows.find.Escape();
  EXPECT_FALSE(windows.dialog.open);
  EXPECT_FALSE(windows.window.ended);
  EXPECT_TRUE(windows.window.questions.empty());
  EXPECT_EQ(windows.controller.Queue().Count(), 1U);
  // Opened again, it holds the pattern typed before and searches it again.
  windows.Type("ELITE");
  windows.find.Escape();
  windows.OpenFind(Collection().Catalogue());
  EXPECT_TRUE(windows.dialog.open);
  EXPECT_EQ(windows.Rows(), std::vector<std::string>{"alpha.d64 ELITE PRG"});
}

// Without a catalogue file the disks in the queue are searched, as they are
// when the dialog searches (a queue changed since is read again).
TEST(FindControllerTest, WithoutACatalogueTheQueueIsSearched) {
  Windows windows;
  windows.controller.HandleDrop({Collection().File("beta.d64"), Collection().File("alpha.d64")});
  const std::string missing = Collection().File("no-such-catalogue.sqlite");
  windows.OpenFind(missing);
  EXPECT_FALSE(windows.find.SearchesCatalogue());
  EXPECT_TRUE(windows.dialog.messages.empty());
  EXPECT_NE(windows.dialog.source.find("No catalogue at " + missing), std::string::npos) << windows.dialog.source;
  EXPECT_NE(windows.dialog.source.find("the 2 disks in the queue"), std::string::npos) << windows.dialog.source;
  windows.Type("SIM*");
  EXPECT_EQ(windows.Rows(),
            (std::vector<std::string>{"beta.d64 SIMON PRG", "alpha.d64 SIMON PRG", "alpha.d64 SIMS SEQ"}));
  EXPECT_EQ(windows.dialog.status, "3 entries.");

  windows.controller.HandleDrop({Collection().File("changed.d64")});
  windows.Type("SIMP*");
  EXPECT_EQ(windows.Rows(), std::vector<std::string>{"changed.d64 SIMPLER PRG"});
  windows.find.Choose(0);
  EXPECT_EQ(windows.window.browsedItem, "changed.d64");
  EXPECT_FALSE(fs::exists(missing));
}

TEST(FindControllerTest, ManyMatchesShowTheFirstThousandAndSayHowManyThereAre) {
  test::TempDir dir("find-many");
  std::vector<std::string> disks;
  for (int i = 0; i < 8; ++i) {
    disks.push_back(dir.File("disk" + std::to_string(i) + ".d64"));
    test::D64Builder().Files(144).WriteTo(disks.back());
  }
  Windows windows;
  windows.controller.HandleDrop(disks);
  windows.OpenFind(dir.File("none.sqlite"));
  windows.Type("FILE*");
  EXPECT_EQ(windows.dialog.rows.size(), FindController::kShownRows);
  EXPECT_EQ(windows.dialog.status, "First 1,000 of 1,152 entries.");
  windows.Type("FILE14?");
  EXPECT_EQ(windows.dialog.status, "40 entries.");
}

// A catalogue with more matches than a page: the page is shown while the
// search still counts the rest (held there, at its first result), and the
// count follows.
TEST(FindControllerTest, TheFirstPageOfTheCatalogueIsShownWhileTheRestAreCounted) {
  test::TempDir dir("find-page-first");
  const std::string db = dir.File("catalog.sqlite");
  {
    Result<catalog::Catalog> opened = catalog::Catalog::Open(db, catalog::Catalog::Access::Update);
    ASSERT_TRUE(opened) << opened.Error;
    catalog::CatalogWriter writer(*opened);
    ASSERT_TRUE(writer.Begin());
    for (int i = 0; i < 1500; ++i) {
      catalog::DiskRecord disk;
      disk.Path = "/moved/disk" + std::to_string(10000 + i) + ".d64";
      disk.Format = "d64";
      EntryRecord entry;
      entry.TypeByte = 0x82;
      entry.NameBytes.fill(0xA0);
      const std::string name = "MANY";
      std::copy(name.begin(), name.end(), entry.NameBytes.begin());
      disk.Entries.push_back({0, entry});
      ASSERT_TRUE(writer.Write(disk, true));
    }
    ASSERT_TRUE(writer.Commit());
  }
  Windows windows;
  windows.OpenFind(db);
  windows.dialog.hold = true;
  windows.find.PatternChanged("MANY");
  ASSERT_TRUE(windows.dialog.WaitUntilHeld(1)) << "the search was not held";
  EXPECT_FALSE(windows.find.WaitForSearches(std::chrono::milliseconds(0))) << "the search ended before its page";
  windows.dialog.RunPosted();
  EXPECT_EQ(windows.dialog.rows.size(), FindController::kShownRows);
  EXPECT_EQ(windows.dialog.status,
            "First 1,000 of more than 1,000 entries (1,000 on disks gone since they were catalogued).");
  windows.dialog.Release();
  windows.Settle();
  EXPECT_EQ(windows.dialog.rows.size(), FindController::kShownRows);
  EXPECT_EQ(windows.dialog.status, "First 1,000 of 1,500 entries (1,000 on disks gone since they were catalogued).");
}

// A file at the catalogue's place that is not a catalogue, or a damaged
// one, is said in a message and left byte for byte as it was; the queue is
// searched instead.
struct ForeignFileCase {
  const char* name;
  std::string (*make)(const std::string& path);
  std::string said;  // part of the message
};

std::string NotADatabase(const std::string& path) {
  std::ofstream(path, std::ios::binary) << std::string(4096, 'x');
  return path;
}

std::string OtherDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES('mine');", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return path;
}

std::string DamagedCatalogue(const std::string& path) {
  fs::copy_file(Collection().Catalogue(), path);
  std::string bytes = ReadFile(path);
  for (std::size_t i = 100; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xEE);  // all but the header
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

class ForeignFileTest : public testing::TestWithParam<ForeignFileCase> {};

TEST_P(ForeignFileTest, IsReportedAndNeverWritten) {
  test::TempDir dir("find-foreign");
  const std::string path = GetParam().make(dir.File("catalog.sqlite"));
  const std::string before = ReadFile(path);
  const auto modified = fs::last_write_time(path);
  Windows windows;
  windows.controller.HandleDrop({Collection().File("alpha.d64")});
  windows.OpenFind(path);
  ASSERT_EQ(windows.dialog.messages.size(), 1U);
  EXPECT_NE(windows.dialog.messages[0].Text.find(GetParam().said), std::string::npos)
      << windows.dialog.messages[0].Text;
  EXPECT_NE(windows.dialog.messages[0].Text.find("The 1 disk in the queue is searched instead"), std::string::npos)
      << windows.dialog.messages[0].Text;
  EXPECT_FALSE(windows.find.SearchesCatalogue());
  windows.Type("ELITE");
  EXPECT_EQ(windows.Rows(), std::vector<std::string>{"alpha.d64 ELITE PRG"});
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_EQ(fs::last_write_time(path), modified);
  EXPECT_FALSE(fs::exists(path + "-wal"));
  EXPECT_FALSE(fs::exists(path + "-journal"));
}

INSTANTIATE_TEST_SUITE_P(Files, ForeignFileTest,
                         testing::Values(ForeignFileCase{"NotADatabase", NotADatabase, "not a Velmarine catalogue"},
                                         ForeignFileCase{"OtherDatabase", OtherDatabase, "not a Velmarine catalogue"},
                                         ForeignFileCase{"DamagedCatalogue", DamagedCatalogue, "catalog.sqlite"}),
                         [](const testing::TestParamInfo<ForeignFileCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace velmarine

namespace velmarine {
namespace {

TEST(FindRows, ShowTheBlocksOfEachEntry) {
  Windows windows;
  windows.OpenFind(Collection().Catalogue());
  windows.Type("SIM*");
  std::vector<std::string> blocks;
  for (const FindRow& row : windows.dialog.rows) blocks.push_back(row.Blocks);
  // SIMON 10, SIMS 2 (alpha), SIMON 11 (beta), SIMPLE 4, SIMCITY 9, SIMBA as catalogued.
  ASSERT_EQ(blocks.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(blocks.begin(), blocks.begin() + 5),
            (std::vector<std::string>{"10", "2", "11", "4", "9"}));
}

// "Queue these disks" queues the disks of the rows shown, each once, in the
// rows' order, passing over gone disks and those queued already.
TEST(FindRows, QueueTheseDisksQueuesTheDisksShownOnceEach) {
  Windows windows;
  windows.OpenFind(Collection().Catalogue());
  windows.Type("SIM*");
  windows.find.QueueShown();
  EXPECT_EQ(
      windows.controller.Queue().Paths(),
      (std::vector<std::string>{Collection().File("alpha.d64"), Collection().File("beta.d64"),
                                Collection().File("changed.d64"), Collection().File("games.zip") + "/inner.d64"}));
  EXPECT_EQ(windows.window.text[WidgetId::QueueFrame], "D64 files in process queue (4)");
  EXPECT_TRUE(windows.window.enabled[WidgetId::ExportPdfButton]);
  ASSERT_EQ(windows.dialog.messages.size(), 1u);
  EXPECT_EQ(windows.dialog.messages[0].Text, "4 disks were added to the queue.");

  windows.Type("SIMON");
  windows.find.QueueShown();
  EXPECT_EQ(windows.controller.Queue().Count(), 4u);
  ASSERT_EQ(windows.dialog.messages.size(), 2u);
  EXPECT_EQ(windows.dialog.messages[1].Text, "0 disks were added to the queue; 2 were queued already.");
}

TEST(FindTexts, QueuedFoundGroupsThousands) {
  EXPECT_EQ(find_texts::QueuedFoundText(22400, 1), "22,400 disks were added to the queue; 1 was queued already.");
  EXPECT_EQ(find_texts::QueuedFoundText(1, 0), "1 disk was added to the queue.");
}

}  // namespace
}  // namespace velmarine

namespace velmarine {
namespace {

// The entry chosen is marked in the listing, at the view's scale, until
// another disk shows. ELITE is alpha's third entry (slot 2): listing row 3.
TEST(FindRows, TheEntryChosenIsMarkedInTheListingAtEachScale) {
  Windows windows;
  windows.OpenFind(Collection().Catalogue());
  windows.Type("ELITE");
  ASSERT_EQ(windows.Rows(), std::vector<std::string>{"alpha.d64 ELITE PRG"});
  windows.find.Choose(0);
  EXPECT_EQ(windows.window.markHeight, 0);  // not before the disk shows
  windows.BrowserFollowsBrowseTo();
  EXPECT_EQ(windows.window.markTop, 4 + 3 * 8);
  EXPECT_EQ(windows.window.markHeight, 8);
  windows.controller.HandleWidgetEvent(WidgetId::Scale2xButton);
  EXPECT_EQ(windows.window.markTop, 4 + 3 * 16);
  EXPECT_EQ(windows.window.markHeight, 16);
  // Another disk shows unmarked.
  windows.BrowserSelects(Collection().Folder(), "beta.d64");
  EXPECT_EQ(windows.window.markHeight, 0);
  // A click on the found disk itself shows it unmarked too.
  windows.BrowserSelects(Collection().Folder(), "alpha.d64");
  EXPECT_EQ(windows.window.markHeight, 0);
}

}  // namespace
}  // namespace velmarine
