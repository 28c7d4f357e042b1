// The process queue and the exports in the window:
// - a folder tree of 10,000 disks (hard links to the sample disks) added with
//   "Add Selected Dir to Queue"; target <= 1 s;
// - a queue of 1,000,000 paths shown and scrolled from top to bottom, in a
//   fresh process; target: peak resident memory <= 300 MB;
// - the TXT export of the 10,000 disks from the window and from velmarine-cli
//   in the same run; target: the window <= 1.5 x the tool.
//
// Runs on the display it is given; without one, on Qt's offscreen platform.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/d64_builder.h"
#include "ui/file_browser.h"
#include "ui/main_window.h"

using namespace velmarine::ui;
using namespace velmarine::window;

extern char** environ;

namespace {

namespace fs = std::filesystem;
using velmarine::ui::MainWindow;
using velmarine::window::WidgetId;

constexpr const char* kMillionChild = "--child-million";
constexpr int kTreeDisks = 10000;

// The window with its requesters and message boxes answered at once.
class AnsweringWindow : public MainWindow {
 public:
  std::string saveAnswer;
  velmarine::window::WindowMessage lastMessage;
  std::string AskSaveFile(const velmarine::window::FileRequest&) override { return saveAnswer; }
  void ShowMessage(const velmarine::window::WindowMessage& message) override { lastMessage = message; }
};

long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return -1;
}

void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// 100 folders of 100 disks, each a hard link to a sample disk (or to a built one without the samples).
class DiskTree {
 public:
  DiskTree() : root_(fs::temp_directory_path() / ("velmarine-queue-bench-" + std::to_string(::getpid()))) {
    std::vector<std::string> sources = velmarine::test::CorpusDisks();
    if (sources.empty()) {
      fs::create_directories(root_);
      sources.push_back(velmarine::test::D64Builder().Files(40).WriteTo((root_ / "built.d64").string()));
    }
    for (int i = 0; i < kTreeDisks; ++i) {
      const fs::path folder = root_ / "tree" / ("folder" + std::to_string(i / 100));
      if (i % 100 == 0) fs::create_directories(folder);
      fs::create_hard_link(sources[static_cast<std::size_t>(i) % sources.size()],
                           folder / ("disk" + std::to_string(i) + ".d64"));
    }
  }
  ~DiskTree() { fs::remove_all(root_); }
  fs::path Parent() const { return root_; }
  fs::path Tree() const { return root_ / "tree"; }

 private:
  fs::path root_;
};

const DiskTree& Tree() {
  static const DiskTree tree;
  return tree;
}

// Opens the browser at the tree's parent with the tree's row selected, as a click does.
bool SelectTreeRow(MainWindow& window) {
  window.BrowseTo(Tree().Parent().string() + "/", "tree");
  QElapsedTimer wait;
  wait.start();
  while (window.Browser()->SelectedText() != std::optional<std::string>("tree") && wait.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return window.Browser()->SelectedText() == std::optional<std::string>("tree");
}

// Processor seconds used so far by this process (who = RUSAGE_SELF) or its ended children.
double ProcessorSeconds(int who) {
  rusage usage{};
  ::getrusage(who, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void Click(MainWindow& window, WidgetId id) { static_cast<QPushButton*>(window.Widget(id))->click(); }

void BM_AddFolderTreeOf10000Disks(benchmark::State& state) {
  MainWindow window;
  window.show();
  Settle();
  if (!SelectTreeRow(window)) {
    state.SkipWithError("the browser did not list the tree");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    Click(window, WidgetId::RemoveAllButton);
    // A click on the selected folder row enables "Add Selected Dir to Queue" again.
    window.Controller().HandleWidgetEvent(WidgetId::FileBrowser, velmarine::window::WidgetEventType::Change);
    Settle();
    state.ResumeTiming();
    Click(window, WidgetId::AddDirButton);
    Settle();  // the list and the first disk painted
  }
  state.counters["queued"] = static_cast<double>(window.Controller().Queue().Count());
}
BENCHMARK(BM_AddFolderTreeOf10000Disks)->Unit(benchmark::kMillisecond)->Iterations(3);

// The child: a million queued paths shown, then scrolled to the end a page at
// a time; prints the seconds taken and the peak resident kilobytes.
int RunMillionChild(int argc, char** argv) {
  QApplication app(argc, argv);
  MainWindow window;
  window.show();
  Settle();
  const long before = StatusKilobytes("VmRSS:");
  QElapsedTimer timer;
  timer.start();
  velmarine::queue::ProcessQueue& queue = window.Controller().App().Queue;
  for (int i = 0; i < 1000000; ++i) {
    std::string name = "disk-" + std::to_string(i) + ".d64";
    queue.Add("/home/collector/c64/collection/folder" + std::to_string(i / 1000) + "/" + name, name);
  }
  const qint64 filled = timer.elapsed();
  window.QueueChanged();
  Settle();
  const qint64 shown = timer.elapsed();
  auto* list = static_cast<QListView*>(window.Widget(WidgetId::QueueList));
  QScrollBar* bar = list->verticalScrollBar();
  int pages = 0;
  // Page by page through the first and the last ten thousand rows, and one jump across.
  for (int step = 0; step < 1000 && bar->value() < bar->maximum(); ++step, ++pages) {
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    Settle();
  }
  bar->setValue(bar->maximum() - 10000);
  for (; bar->value() < bar->maximum(); ++pages) {
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    Settle();
  }
  const qint64 scrolled = timer.elapsed();
  const QModelIndex last = list->model()->index(999999, 0);
  const bool lastShown = list->viewport()->rect().contains(list->visualRect(last));
  std::printf("%lld %lld %lld %d %ld %ld %d\n", static_cast<long long>(filled), static_cast<long long>(shown),
              static_cast<long long>(scrolled), pages, before, StatusKilobytes("VmHWM:"), lastShown ? 1 : 0);
  return 0;
}

void BM_ShowAndScrollAMillionPaths(benchmark::State& state) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  long long filled = 0, shown = 0, scrolled = 0;
  int pages = 0, lastShown = 0;
  long before = 0, peak = 0;
  for (auto _ : state) {
    int out[2];
    if (::pipe(out) != 0) state.SkipWithError("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    char* args[] = {const_cast<char*>(self.c_str()), const_cast<char*>(kMillionChild), nullptr};
    pid_t child = -1;
    if (posix_spawn(&child, self.c_str(), &actions, nullptr, args, environ) != 0) child = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (child > 0) ::waitpid(child, &status, 0);
    if (std::sscanf(text.c_str(), "%lld %lld %lld %d %ld %ld %d", &filled, &shown, &scrolled, &pages, &before, &peak,
                    &lastShown) != 7) {
      state.SkipWithError("the child did not report");
      return;
    }
    state.SetIterationTime(static_cast<double>(shown - filled) /
                           1000.0);  // from the filled queue to its rows on screen
  }
  state.counters["fill_s"] = static_cast<double>(filled) / 1000.0;
  state.counters["show_s"] = static_cast<double>(shown - filled) / 1000.0;
  state.counters["scroll_pages"] = pages;
  state.counters["scroll_ms_per_page"] = pages > 0 ? static_cast<double>(scrolled - shown) / pages : 0;
  state.counters["idle_MB"] = static_cast<double>(before) / 1024.0;
  state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
  state.counters["last_row_shown"] = lastShown;
}
BENCHMARK(BM_ShowAndScrollAMillionPaths)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The TXT export of the tree from the window (its button, the requester
// answered) and from velmarine-cli, one after the other in each iteration.
// Both as time passed and as processor time, which a loaded machine disturbs less.
void BM_TxtExportOf10000DisksWindowAndTool(benchmark::State& state) {
  AnsweringWindow window;
  window.show();
  Settle();
  window.Controller().HandleDrop({Tree().Tree().string()});
  if (window.Controller().Queue().Count() != static_cast<std::size_t>(kTreeDisks)) {
    state.SkipWithError("the tree was not queued");
    return;
  }
  const fs::path out = Tree().Parent() / "out";
  fs::create_directories(out);
  window.saveAnswer = (out / "window.txt").string();
  double windowSeconds = 0;
  double toolSeconds = 0;
  double windowProcessor = 0;
  double toolProcessor = 0;
  for (auto _ : state) {
    auto begin = std::chrono::steady_clock::now();
    double processor = ProcessorSeconds(RUSAGE_SELF);
    Click(window, WidgetId::ExportTxtButton);
    const double inWindow = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    windowProcessor += ProcessorSeconds(RUSAGE_SELF) - processor;
    begin = std::chrono::steady_clock::now();
    processor = ProcessorSeconds(RUSAGE_CHILDREN);
    const velmarine::test::CliResult tool =
        velmarine::test::RunCli("export --txt '" + (out / "tool.txt").string() + "' '" + Tree().Tree().string() + "'");
    const double inTool = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    toolProcessor += ProcessorSeconds(RUSAGE_CHILDREN) - processor;
    if (tool.status != 0 || window.lastMessage.Title != "Info") {
      state.SkipWithError("an export failed");
      return;
    }
    windowSeconds += inWindow;
    toolSeconds += inTool;
    state.SetIterationTime(inWindow);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["window_s"] = windowSeconds / runs;
  state.counters["tool_s"] = toolSeconds / runs;
  state.counters["window_to_tool"] = windowSeconds / toolSeconds;
  state.counters["window_cpu_s"] = windowProcessor / runs;
  state.counters["tool_cpu_s"] = toolProcessor / runs;
  state.counters["window_to_tool_cpu"] = windowProcessor / toolProcessor;
  state.counters["same_bytes"] = velmarine::test::ReadFileBytes((out / "window.txt").string()) ==
                                 velmarine::test::ReadFileBytes((out / "tool.txt").string());
}
BENCHMARK(BM_TxtExportOf10000DisksWindowAndTool)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  if (argc >= 2 && std::strcmp(argv[1], kMillionChild) == 0) {
    int childArgc = 1;
    return RunMillionChild(childArgc, argv);
  }
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
