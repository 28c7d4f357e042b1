// The Find dialog's keystroke: the controller searching a catalogue of
// 1,000,000 synthetic disks (written with the catalogue's own writer) for the
// pattern typed so far. Target: the first page of rows 100 ms or less after
// the last key (last_key_to_first_page_ms; the count of the matches beyond
// the page follows it, last_key_to_rows_ms), for any pattern (a search typed over is cancelled). The reference in
// the same run is the catalogue's full search of the same pattern (what
// `velmarine-cli catalog search` runs), which fetches, checks and sorts every
// match. The catalogue is kept in the temporary folder for later runs
// (about 640 MB).
//
// Each disk has eight entries: seven names from a vocabulary of 64 words with
// a number (64,000 names, shared across the collection as a collection
// repeats its games) and one name of its own, so the catalogue holds about
// 1,064,000 names. The disks' files are not there: each shown disk's state
// is checked with a stat that finds nothing, as for a collection moved away.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_query.h"
#include "catalog/catalog_writer.h"
#include "window/find_controller.h"
#include "window/window_controller.h"
#include "window/window_view.h"

using namespace velmarine::disk;
using namespace velmarine::io;
using namespace velmarine::render;
using namespace velmarine::window;

namespace {

namespace fs = std::filesystem;
using namespace velmarine;

constexpr std::int64_t kDisks = 1000000;
constexpr int kEntriesPerDisk = 8;

constexpr const char* kWords[] = {
    "SIMON",    "ELITE",     "ZAXXON",   "GIANA",    "BOULDER",  "PARADROID", "URIDIUM",  "IK+",
    "TURRICAN", "KATAKIS",   "SANXION",  "DELTA",    "ARMALYTE", "COMMANDO",  "GHOSTS",   "BUBBLE",
    "RAMBO",    "PITSTOP",   "SUMMER",   "WINTER",   "WIZBALL",  "THRUST",    "NEBULUS",  "SPY HUNT",
    "SABRE",    "LORDS",     "ELVIRA",   "MANIAC",   "ZAK",      "LOOM",      "PIRATES",  "GUNSHIP",
    "SILENT",   "TETRIS",    "ARKANOID", "BOMBJACK", "FLIMBO",   "CREATURES", "MAYHEM",   "LASTNINJA",
    "EXILE",    "MERCENARY", "ROBIN",    "DRUID",    "GAUNTLET", "BARBARIAN", "HAWKEYE",  "CYBERNOID",
    "EXOLON",   "STORMLORD", "DEFENDER", "STARGATE", "QUEDEX",   "SPINDIZZY", "HERO",     "RIVER",
    "MONTY",    "JETSET",    "MANIC",    "BLUE MAX", "AZTEC",    "BEACH",     "CAULDRON", "DEMO"};
constexpr int kWordCount = sizeof(kWords) / sizeof(kWords[0]);

std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  return x;
}

EntryRecord Named(const std::string& name, std::uint8_t type, std::uint16_t blocks) {
  EntryRecord record;
  record.TypeByte = type;
  record.Blocks = blocks;
  record.NameBytes.fill(0xA0);
  for (std::size_t i = 0; i < name.size() && i < record.NameBytes.size(); ++i)
    record.NameBytes[i] = static_cast<std::uint8_t>(name[i]);
  return record;
}

std::string DatabasePath() { return (fs::temp_directory_path() / "velmarine-find-bench-1m.sqlite").string(); }

// Made once and kept in the temporary folder for later runs.
const std::string& Catalogue() {
  static const std::string path = [] {
    const std::string db = DatabasePath();
    if (fs::exists(db)) {
      Result<catalog::Catalog> opened = catalog::Catalog::Open(db, catalog::Catalog::Access::Read);
      if (opened) {
        const Result<std::int64_t> disks = opened->Db().QueryInteger("SELECT count(*) FROM disks");
        if (disks && *disks == kDisks) return db;
      }
    }
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db + suffix);
    const auto start = std::chrono::steady_clock::now();
    Result<catalog::Catalog> opened = catalog::Catalog::Open(db, catalog::Catalog::Access::Update);
    if (!opened) return std::string();
    catalog::CatalogWriter writer(*opened);
    catalog::DiskRecord disk;
    disk.Format = "d64";
    disk.Size = 174848;
    for (std::int64_t id = 0; id < kDisks; ++id) {
      if (id % 1000 == 0 && !writer.Begin()) return std::string();
      const std::uint64_t h = Mix(static_cast<std::uint64_t>(id) + 1);
      char folder[32];
      std::snprintf(folder, sizeof folder, "/collection/%02d/%03d/", static_cast<int>(id % 97),
                    static_cast<int>((id / 97) % 1000));
      disk.Path = folder + std::string("disk") + std::to_string(id) + ".d64";
      disk.Directory[0] = static_cast<std::uint8_t>(h);
      disk.Entries.clear();
      for (int slot = 0; slot < kEntriesPerDisk - 1; ++slot) {
        const std::uint64_t pick = Mix(h + static_cast<std::uint64_t>(slot));
        const std::string name = std::string(kWords[pick % kWordCount]) + " " + std::to_string((pick >> 16) % 1000);
        disk.Entries.push_back({slot, Named(name, 0x82, static_cast<std::uint16_t>(pick % 200))});
      }
      char own[17];
      std::snprintf(own, sizeof own, "%.9s-%06lld", kWords[h % kWordCount], static_cast<long long>(id));
      disk.Entries.push_back({kEntriesPerDisk - 1, Named(own, 0x81, 1)});
      if (!writer.Write(disk)) return std::string();
      if (id % 1000 == 999 && !writer.Commit()) return std::string();
    }
    (void)opened->Db().Execute("PRAGMA wal_checkpoint(TRUNCATE)");
    std::fprintf(stderr, "catalogue of %lld disks made in %.0f s\n", static_cast<long long>(kDisks),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return db;
  }();
  return path;
}

// A window and a dialog that draw nothing.
struct QuietWindow : WindowView {
  void SetEnabled(WidgetId, bool) override {}
  void SetPressed(WidgetId, bool) override {}
  void SetText(WidgetId, const std::string&) override {}
  std::string BrowserDirectory() override { return {}; }
  std::optional<std::string> BrowserSelectedText() override { return std::nullopt; }
  void BrowseTo(const std::string&, const std::string&) override {}
  void QueueChanged() override {}
  int SelectedQueueRow() override { return -1; }
  void SelectQueueRow(int) override {}
  int SelectedSeparator() override { return 0; }
  void ShowBlankPicture() override {}
  void DropListing(int, int) override {}
  void ShowListing(const Picture&) override {}
  void ScrollListingToTop() override {}
  void MarkListingRow(int, int) override {}
  void SetListingRowHeight(int) override {}
  void OpenViewer(const EntryFile&, const ViewSettings&) override {}
  void ViewerLookChanged(const ViewSettings&) override {}
  void CloseViewer() override {}
  void ShowMessage(const WindowMessage&) override {}
  bool Ask(const WindowQuestion&) override { return false; }
  std::string AskOpenFile(const FileRequest&) override { return {}; }
  std::string AskSaveFile(const FileRequest&) override { return {}; }
  std::size_t Choose(const WindowChoice&) override { return 0; }
  std::string AskDirectory(const std::string&, const std::string&) override { return {}; }
  bool OpenLink(const std::string&) override { return false; }
  void PumpEvents() override {}
  void BeginProgress(const std::string&, std::size_t) override {}
  void SetProgress(std::size_t, const std::string&) override {}
  bool CancelRequested() override { return false; }
  void ShowProgressDialog() override {}
  void EndProgress() override {}
  void EndProgram() override {}
};

struct QuietDialog : FindView {
  std::size_t rows = 0;
  std::string status;
  std::mutex mutex;
  std::vector<std::function<void()>> posted;
  void Post(std::function<void()> task) override {
    const std::lock_guard lock(mutex);
    posted.push_back(std::move(task));
  }
  void RunPosted() {
    std::vector<std::function<void()>> tasks;
    {
      const std::lock_guard lock(mutex);
      tasks.swap(posted);
    }
    for (auto& task : tasks) task();
  }
  void OpenFind() override {}
  void CloseFind() override {}
  void SetFindSource(const std::string&) override {}
  void ShowFoundRows(const std::vector<FindRow>& shown) override { rows = shown.size(); }
  void SetFindStatus(const std::string& text) override { status = text; }
  void ShowFindMessage(const WindowMessage&) override {}
};

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs what the searches post, as the dialog's event loop does, until rows
// are shown or no search is left (a pattern without matches), at most two
// minutes; the seconds from start until then.
double SecondsToFirstRows(FindController& find, QuietDialog& dialog,
                          const std::chrono::steady_clock::time_point& start) {
  const auto end = start + std::chrono::minutes(2);
  for (;;) {
    const bool idle = find.WaitForSearches(std::chrono::milliseconds(0));
    dialog.RunPosted();
    if (dialog.rows > 0 || idle || std::chrono::steady_clock::now() > end) return Seconds(start);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// Types the pattern one character at a time, as fast as keys can be pressed
// (no pause between them). Measured: how long each keystroke holds the
// window (the controller's PatternChanged: it asks for a search and returns),
// the search of each prefix on its own (the time its rows take to come after
// a keystroke), and the time from the last keystroke to the last pattern's
// rows. The full search of the whole pattern, in the same run, is the
// reference.
void BM_Keystroke(benchmark::State& state, const std::string& pattern, bool withReference) {
  const std::string& db = Catalogue();
  if (db.empty()) {
    state.SkipWithError("the catalogue could not be made");
    return;
  }
  QuietWindow window;
  WindowController controller(window);
  QuietDialog dialog;
  FindController find(dialog, controller);
  find.Open(db);
  if (!find.SearchesCatalogue()) {
    state.SkipWithError("the catalogue did not open");
    return;
  }
  double slowestHold = 0;
  double slowestSearch = 0;
  double searches = 0;
  int keystrokes = 0;
  double slowestLast = 0;
  double slowestFirstRows = 0;
  double slowestLastToFirstRows = 0;
  for (auto _ : state) {
    // Each prefix's search alone: its rows after a keystroke typed slowly.
    for (std::size_t typed = 1; typed <= pattern.size(); ++typed) {
      find.PatternChanged("");
      const auto start = std::chrono::steady_clock::now();
      find.PatternChanged(pattern.substr(0, typed));
      slowestFirstRows = std::max(slowestFirstRows, SecondsToFirstRows(find, dialog, start));
      if (!find.WaitForSearches(std::chrono::minutes(2))) state.SkipWithError("a search did not end");
      dialog.RunPosted();
      const double seconds = Seconds(start);
      slowestSearch = std::max(slowestSearch, seconds);
      searches += seconds;
      ++keystrokes;
    }
    // Typed fast: what the window waits for at each key, and the last rows.
    find.PatternChanged("");
    auto last = std::chrono::steady_clock::now();
    for (std::size_t typed = 1; typed <= pattern.size(); ++typed) {
      last = std::chrono::steady_clock::now();
      find.PatternChanged(pattern.substr(0, typed));
      slowestHold = std::max(slowestHold, Seconds(last));
    }
    slowestLastToFirstRows = std::max(slowestLastToFirstRows, SecondsToFirstRows(find, dialog, last));
    if (!find.WaitForSearches(std::chrono::minutes(2))) state.SkipWithError("a search did not end");
    dialog.RunPosted();
    const double toLastRows = Seconds(last);
    slowestLast = std::max(slowestLast, toLastRows);
    state.SetIterationTime(toLastRows);
  }
  state.counters["keystroke_holds_window_ms"] = slowestHold * 1000;
  state.counters["slowest_prefix_search_ms"] = slowestSearch * 1000;
  state.counters["mean_prefix_search_ms"] = searches / keystrokes * 1000;
  state.counters["last_key_to_rows_ms"] = slowestLast * 1000;
  state.counters["slowest_prefix_first_page_ms"] = slowestFirstRows * 1000;
  state.counters["last_key_to_first_page_ms"] = slowestLastToFirstRows * 1000;
  state.counters["rows_shown"] = static_cast<double>(dialog.rows);
  state.SetLabel(dialog.status);
  if (!withReference) return;
  Result<catalog::Catalog> opened = catalog::Catalog::Open(db, catalog::Catalog::Access::Read);
  catalog::SearchQuery query;
  query.Text = pattern;
  const auto start = std::chrono::steady_clock::now();
  const Result<std::vector<catalog::SearchHit>> all = catalog::Search(*opened, query);
  const double full = Seconds(start);
  state.counters["full_search_ms"] = full * 1000;
  state.counters["slowest_prefix_search_vs_full_search"] = slowestSearch / full;
  state.counters["matches"] = all ? static_cast<double>(all->size()) : -1;
}
BENCHMARK_CAPTURE(BM_Keystroke, SIMON_prefix, std::string("SIMON*"), true)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, exact_name, std::string("ELITE 42"), true)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, one_letter_prefix, std::string("T*"), true)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, two_letter_prefix, std::string("SI*"), true)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, no_match, std::string("QQQ*"), true)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
// A pattern that begins with a wildcard looks at every name the catalogue
// holds (no reference: the full search would fetch all 8,000,000 entries).
BENCHMARK_CAPTURE(BM_Keystroke, leading_wildcard, std::string("?IMON*"), false)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
