// The window: start to first paint, a click on a 144-file disk to its listing
// on screen (1X and 2X), and the resident memory of the idle window.
// Targets on the development machine: <= 0.5 s, <= 30 ms, <= 100 MB.
//
// Runs on the display it is given; without one, on Qt's offscreen platform.
// The start is measured on a fresh process of this program, which links what
// velmarine links and starts the window the way velmarine does.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/d64_builder.h"
#include "ui/file_browser.h"
#include "ui/main_window.h"

using namespace velmarine::ui;

extern char** environ;

namespace {

namespace fs = std::filesystem;
using velmarine::ui::MainWindow;

constexpr const char* kFirstPaintChild = "--child-first-paint";
constexpr const char* kIdleMemoryChild = "--child-idle-memory";

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// The child: starts the window as velmarine does and reports on fd (a byte at
// the first paint) or on stdout (resident kilobytes after a second of idling).
int RunChild(const char* mode, int fd, int argc, char** argv) {
  QApplication app(argc, argv);
  MainWindow window;
  PaintCounter painted(&window);
  window.show();
  if (std::strcmp(mode, kFirstPaintChild) == 0) {
    while (painted.paints == 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const char done = 1;
    if (::write(fd, &done, 1) != 1) return 1;
    return 0;
  }
  QElapsedTimer idle;
  idle.start();
  while (idle.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  std::printf("%ld\n", ResidentKilobytes());
  return 0;
}

std::string SelfPath() { return fs::read_symlink("/proc/self/exe").string(); }

// Starts a child of this program; returns its pid. The child's stdout goes to outFd.
pid_t Spawn(const char* mode, int reportFd, int outFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  const std::string self = SelfPath();
  const std::string fd = std::to_string(reportFd);
  char* args[] = {const_cast<char*>(self.c_str()), const_cast<char*>(mode), const_cast<char*>(fd.c_str()), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, self.c_str(), &actions, nullptr, args, environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void BM_StartToFirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    int report[2];
    if (::pipe(report) != 0) state.SkipWithError("no pipe");
    const auto begin = std::chrono::steady_clock::now();
    const pid_t child = Spawn(kFirstPaintChild, report[1], -1);
    ::close(report[1]);
    char byte = 0;
    const bool painted = ::read(report[0], &byte, 1) == 1;
    const auto end = std::chrono::steady_clock::now();
    ::close(report[0]);
    int status = 0;
    if (child > 0) ::waitpid(child, &status, 0);
    if (!painted) {
      state.SkipWithError("the window did not paint");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
  }
}
BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_IdleResidentMemory(benchmark::State& state) {
  long kilobytes = -1;
  for (auto _ : state) {
    int out[2];
    if (::pipe(out) != 0) state.SkipWithError("no pipe");
    const pid_t child = Spawn(kIdleMemoryChild, -1, out[1]);
    ::close(out[1]);
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (child > 0) ::waitpid(child, &status, 0);
    kilobytes = std::atol(text.c_str());
  }
  state.counters["resident_MB"] = static_cast<double>(kilobytes) / 1024.0;
}
BENCHMARK(BM_IdleResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// A click on a row of the browser (alternating between two 144-file disks) to
// the listing painted in the view.
void BM_SelectDiskToListingShown(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("velmarine-window-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const QString names[] = {"first.d64", "second.d64"};
  for (const QString& name : names) {
    velmarine::test::D64Builder().DiskName("FULL DIRECTORY").Files(144).WriteTo((folder / name.toStdString()).string());
  }

  MainWindow window;
  window.show();
  velmarine::ui::FileBrowser* browser = window.Browser();
  window.Controller().OpenPath(folder.string());
  QElapsedTimer wait;
  wait.start();
  while ((!browser->RowNamed(names[0]).isValid() || !browser->RowNamed(names[1]).isValid()) && wait.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  if (state.range(0) == 2) window.Controller().HandleWidgetEvent(velmarine::window::WidgetId::Scale2xButton);
  PaintCounter painted(window.Widget(velmarine::window::WidgetId::ViewImage));

  int next = 0;
  for (auto _ : state) {
    const int before = painted.paints;
    browser->selectionModel()->setCurrentIndex(browser->RowNamed(names[next]),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    while (painted.paints == before) QCoreApplication::processEvents();
    next = 1 - next;
  }
  state.counters["listing_height"] = window.Widget(velmarine::window::WidgetId::ViewImage)->height();
  fs::remove_all(folder);
}
BENCHMARK(BM_SelectDiskToListingShown)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  if (argc >= 3 && (std::strcmp(argv[1], kFirstPaintChild) == 0 || std::strcmp(argv[1], kIdleMemoryChild) == 0)) {
    int childArgc = 1;
    return RunChild(argv[1], std::atoi(argv[2]), childArgc, argv);
  }
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
