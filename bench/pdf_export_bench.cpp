// The A4 PDF export of large collections (hard links to the sample disks).
// Targets: peak resident memory under 150 MB whatever the queue's length, at
// 1,500 disks a second or more.
//
// Counters: disks_per_s (wall clock) and disks_per_cpu_s (processor time, less
// disturbed by other work on the machine); rss_before_MB and peak_rss_MB (the
// process's resident size before the export and its peak during it);
// peak_growth_MB = peak - before; pages and pdf_MB of the file.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "pdf_export_setup.h"

using namespace velmarine::exporting;

namespace {

using namespace velmarine;
using namespace velmarine::bench;

void BM_ExportPdf(benchmark::State& state) {
  const auto disks = static_cast<std::size_t>(state.range(0));
  PdfExportSetup setup(disks);
  if (!setup.Ready(state)) return;
  const std::string output = setup.Output();

  // The list of disks exists before the export, as the queue's does in the
  // window and the command-line tool, which hand the export a snapshot of it.
  const ExportDisks queued(setup.Collection.Paths());
  const double before = ResidentMegabytes();
  ResetPeakResident();
  const double cpuStart = ProcessCpuSeconds();
  ExportReport report;
  for (auto _ : state) {
    report = ExportPdf(setup.App.View, setup.Pdf, *setup.Font, queued, output);
    if (!report.Error.empty()) state.SkipWithError(report.Error.c_str());
  }
  const double cpuSeconds = ProcessCpuSeconds() - cpuStart;
  const double peak = PeakResidentMegabytes();

  const auto exported = static_cast<double>(disks) * static_cast<double>(state.iterations());
  state.counters["disks_per_s"] = benchmark::Counter(exported, benchmark::Counter::kIsRate);
  state.counters["disks_per_cpu_s"] = exported / cpuSeconds;
  state.counters["rss_before_MB"] = before;
  state.counters["peak_rss_MB"] = peak;
  state.counters["peak_growth_MB"] = peak - before;
  state.counters["pages"] = report.Pages;
  state.counters["pdf_MB"] = static_cast<double>(fs::file_size(output)) / 1e6;
  state.counters["skipped"] = static_cast<double>(report.SkippedDisks.size());
}
BENCHMARK(BM_ExportPdf)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
