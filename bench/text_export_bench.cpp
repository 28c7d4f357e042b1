// Collection exports of 10,000 disks (hard links to the sample disks) and a
// directory scan of 10,000 disk files. Targets: TXT and CSV at least 50,000
// disks a second; the scan under a second; `velmarine-cli export --txt` and
// `--csv` at most 1.2 x the time of `velmarine-cli list` over the same disks,
// taken in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/application.h"
#include "bench_support.h"
#include "export/text_export.h"
#include "queue/directory_scan.h"
#include "queue/process_queue.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDisks = 10000;

// A folder of 10,000 small but valid disk images (sparse files: only track 18 is written).
const std::vector<std::string>& BenchQueue() {
  static const std::vector<std::string> paths = [] {
    const fs::path dir = fs::temp_directory_path() / "velmarine-bench-disks";
    fs::create_directories(dir);
    std::vector<char> track18(4866, 0);
    track18[0] = 18;
    track18[1] = 1;
    for (int i = 0; i < 35; ++i) track18[4 + 4 * static_cast<std::size_t>(i)] = 17;
    for (int k = 0; k < 8; ++k) {
      const std::size_t e = 256 + 32 * static_cast<std::size_t>(k);
      track18[e + 2] = static_cast<char>(0x82);
      for (int c = 0; c < 16; ++c)
        track18[e + 5 + static_cast<std::size_t>(c)] = static_cast<char>(c < 8 ? 'A' + k : 0xA0);
      track18[e + 30] = static_cast<char>(10 + k);
    }
    track18[256] = 0;
    track18[257] = static_cast<char>(255);
    std::vector<std::string> out;
    for (int i = 0; i < kDisks; ++i) {
      const fs::path p = dir / ("disk" + std::to_string(i) + ".d64");
      if (!fs::exists(p) || fs::file_size(p) != 174848) {
        std::ofstream f(p, std::ios::binary);
        f.seekp(91392);
        f.write(track18.data(), static_cast<std::streamsize>(track18.size()));
        f.seekp(174847);
        f.put('\0');
      }
      out.push_back(p.string());
    }
    return out;
  }();
  return paths;
}

// The collection the exports work on: 10,000 hard links to the sample disks.
const velmarine::bench::CorpusCollection& Collection() {
  static const velmarine::bench::CorpusCollection collection(kDisks);
  return collection;
}

// The reference in the same run: loading each disk of the collection, which
// every export does, and nothing else.
void BM_LoadCollection(benchmark::State& state) {
  const auto& collection = Collection();
  if (collection.Empty()) {
    state.SkipWithError("no sample disks");
    return;
  }
  velmarine::app::Application app;
  for (auto _ : state)
    for (const std::string& path : collection.Paths()) benchmark::DoNotOptimize(app.LoadDiskAt(path));
  state.counters["disks_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kDisks, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadCollection)->Unit(benchmark::kMillisecond)->UseRealTime();

// TXT and CSV: disks a second, and the time against loading the disks alone.
void ExportText(benchmark::State& state, bool csv) {
  const auto& collection = Collection();
  if (collection.Empty()) {
    state.SkipWithError("no sample disks");
    return;
  }
  velmarine::app::Application app;
  const std::string out = (collection.Folder() / (csv ? "out.csv" : "out.txt")).string();
  // Loading alone, timed beside the export so both see the same machine.
  double loadSeconds = 0;
  double exportSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto loadStart = std::chrono::steady_clock::now();
    for (const std::string& path : collection.Paths()) benchmark::DoNotOptimize(app.LoadDiskAt(path));
    loadSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count();
    state.ResumeTiming();
    const auto exportStart = std::chrono::steady_clock::now();
    const velmarine::exporting::ExportReport report =
        csv ? velmarine::exporting::ExportCsv(collection.Paths(), out, ';')
            : velmarine::exporting::ExportTxt(collection.Paths(), out);
    exportSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - exportStart).count();
    if (!report.Complete()) state.SkipWithError("the export was not complete");
  }
  state.counters["disks_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kDisks, benchmark::Counter::kIsRate);
  state.counters["time_vs_loading"] = exportSeconds / loadSeconds;
}
void BM_ExportTxt(benchmark::State& state) { ExportText(state, false); }
void BM_ExportCsv(benchmark::State& state) { ExportText(state, true); }
BENCHMARK(BM_ExportTxt)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

// The command-line tool: `export --txt FILE` and `export --csv FILE` against
// `list` of the same disks. The three run in turn several times and the
// fastest run of each counts, so a spell of a busy host slows all alike; the
// processor time (the whole process, every thread) is given too.
void BM_TextExportsAgainstList(benchmark::State& state) {
  const auto& collection = Collection();
  if (collection.Empty()) {
    state.SkipWithError("no sample disks");
    return;
  }
  constexpr int kRuns = 7;
  const auto command = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), VELMARINE_CLI_PATH);
    arguments.insert(arguments.end(), collection.Paths().begin(), collection.Paths().end());
    return arguments;
  };
  const std::vector<std::string> list = command({"list"});
  const std::vector<std::string> txt = command({"export", "--txt", (collection.Folder() / "cli.txt").string()});
  const std::vector<std::string> csv = command({"export", "--csv", (collection.Folder() / "cli.csv").string()});
  using velmarine::bench::Faster;
  using velmarine::bench::RunCommand;
  using velmarine::bench::Timing;
  Timing listTime;
  Timing txtTime;
  Timing csvTime;
  for (auto _ : state) {
    RunCommand(list);  // warms the page cache
    listTime = txtTime = csvTime = {1e30, 1e30};
    for (int i = 0; i < kRuns && listTime.Wall >= 0 && txtTime.Wall >= 0 && csvTime.Wall >= 0; ++i) {
      listTime = Faster(listTime, RunCommand(list));
      txtTime = Faster(txtTime, RunCommand(txt));
      csvTime = Faster(csvTime, RunCommand(csv));
    }
  }
  if (listTime.Wall < 0 || txtTime.Wall < 0 || csvTime.Wall < 0) {
    state.SkipWithError("a command failed");
    return;
  }
  state.counters["list_ms"] = listTime.Wall * 1e3;
  state.counters["txt_ms"] = txtTime.Wall * 1e3;
  state.counters["csv_ms"] = csvTime.Wall * 1e3;
  state.counters["txt_vs_list"] = txtTime.Wall / listTime.Wall;
  state.counters["csv_vs_list"] = csvTime.Wall / listTime.Wall;
  state.counters["txt_vs_list_cpu"] = txtTime.Cpu / listTime.Cpu;
  state.counters["csv_vs_list_cpu"] = csvTime.Cpu / listTime.Cpu;
}
BENCHMARK(BM_TextExportsAgainstList)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanDirectory(benchmark::State& state) {
  const auto& paths = BenchQueue();
  const std::string dir = fs::path(paths.front()).parent_path().string();
  for (auto _ : state) {
    velmarine::queue::ProcessQueue queue;
    benchmark::DoNotOptimize(velmarine::queue::AddDirectory(queue, dir));
  }
  state.SetItemsProcessed(state.iterations() * kDisks);
}
BENCHMARK(BM_ScanDirectory)->Unit(benchmark::kMillisecond);

}  // namespace
