// The PNG export into a folder that already holds the PNGs of an earlier
// export, against the same export into an empty folder. Target:
// ratio_to_empty_folder at most 1.3 (every file is still saved safely).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/application.h"
#include "bench_support.h"
#include "export/png_export.h"

using namespace velmarine::app;
using namespace velmarine::exporting;

namespace {

using namespace velmarine;
using namespace velmarine::bench;

constexpr int kDisks = 2000;
constexpr int kRounds = 3;

double ExportSeconds(Application& app, const CorpusCollection& collection, const std::string& folder) {
  const auto start = std::chrono::steady_clock::now();
  const ExportReport report = ExportPngImages(app.View, collection.Paths(), folder);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return report.Complete() ? seconds : -1;
}

void BM_PngExportOverEarlierFiles(benchmark::State& state) {
  const CorpusCollection collection(kDisks);
  if (collection.Empty()) {
    state.SkipWithError("no sample disks");
    return;
  }
  Application app;
  double emptySeconds = 0;
  double earlierSeconds = 0;
  for (auto _ : state) {
    // Rounds alternate, so both kinds of folder see the same machine.
    for (int round = 0; round < kRounds; ++round) {
      const fs::path folder = collection.Folder() / ("png-" + std::to_string(round));
      fs::remove_all(folder);
      fs::create_directories(folder);
      const double intoEmpty = ExportSeconds(app, collection, folder.string());
      const double overEarlier = ExportSeconds(app, collection, folder.string());
      if (intoEmpty < 0 || overEarlier < 0) {
        state.SkipWithError("the export was not complete");
        return;
      }
      emptySeconds += intoEmpty;
      earlierSeconds += overEarlier;
      fs::remove_all(folder);
    }
  }
  const double exports = static_cast<double>(state.iterations()) * kRounds;
  state.counters["empty_folder_disks_per_s"] = kDisks * exports / emptySeconds;
  state.counters["earlier_files_disks_per_s"] = kDisks * exports / earlierSeconds;
  state.counters["ratio_to_empty_folder"] = earlierSeconds / emptySeconds;
}
BENCHMARK(BM_PngExportOverEarlierFiles)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
