// Loading each image format, and each one's rate beside a D64's with the
// same directory (one Google Benchmark run; the ratios print at the end).
// Targets: D71 and D81 at no less than 80 % of the D64 rate, G64 at 20,000
// disks a second or more, warm files.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include "disk/disk_loader.h"
#include "support/d64_builder.h"
#include "support/image_builders.h"

using namespace velmarine::disk;

namespace {

using velmarine::disk::DirectoryListing;
using velmarine::disk::DiskLoader;
namespace test = velmarine::test;

std::string BenchFile(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("velmarine-formats-bench-" + name)).string();
}

// The same directory on each format: `files` entries.
std::string MakeDisk(const std::string& format, int files) {
  const std::string path = BenchFile(std::to_string(files) + "." + format);
  if (format == "d64") return test::D64Builder().Files(files).WriteTo(path);
  if (format == "d71" || format == "z71") {
    test::D71Builder d71;
    d71.Side1().Files(files);
    // "z71": the second side's counts left at 0 (as cc1541 writes them), so its bitmaps are read too.
    if (format == "z71") d71.ClearSecondSideCounts();
    return d71.WriteTo(BenchFile(std::to_string(files) + "-" + format + ".d71"));
  }
  if (format == "d81") return test::D81Builder().Files(files).WriteTo(path);
  if (format == "g64") return test::G64Builder::FromD64(test::D64Builder().Files(files).Bytes()).WriteTo(path);
  test::T64Builder tape(files);
  for (int i = 0; i < files; ++i) tape.File("FILE" + std::to_string(i + 1), 2000);
  return tape.WriteTo(path);
}

void BM_Load(benchmark::State& state, const std::string& format) {
  const std::string disk = MakeDisk(format, static_cast<int>(state.range(0)));
  DiskLoader loader;
  DirectoryListing listing;
  if (loader.LoadDisk(disk, listing) != velmarine::disk::LoadOutcome::Loaded || !listing.ReadError.empty()) {
    state.SkipWithError("the disk did not load");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(loader.LoadDisk(disk, listing));
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(BM_Load, d64, std::string("d64"))->Arg(16)->Arg(144);
BENCHMARK_CAPTURE(BM_Load, d71, std::string("d71"))->Arg(16)->Arg(144);
BENCHMARK_CAPTURE(BM_Load, z71, std::string("z71"))->Arg(16)->Arg(144);
BENCHMARK_CAPTURE(BM_Load, d81, std::string("d81"))->Arg(16)->Arg(144);
BENCHMARK_CAPTURE(BM_Load, g64, std::string("g64"))->Arg(16)->Arg(144);
BENCHMARK_CAPTURE(BM_Load, t64, std::string("t64"))->Arg(16)->Arg(144);

// Keeps each run's rate, to print the ratios to the D64's at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With --benchmark_repetitions the median stands for the run (the machine may be busy).
    for (const Run& run : runs) {
      const auto items = run.counters.find("items_per_second");
      if (items == run.counters.end()) continue;
      const std::string name = run.run_name.function_name + "/" + run.run_name.args;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        rates_[name] = items->second;
        medians_.insert(name);
      } else if (run.run_type == Run::RT_Iteration && !medians_.contains(name)) {
        rates_[name] = items->second;
      }
    }
  }
  void PrintRatios() const {
    std::cout << "\nDisks a second, and the ratio to a D64 with the same directory:\n";
    for (const auto& [name, rate] : rates_) {
      // "BM_Load/g64/16" beside "BM_Load/d64/16".
      std::string d64 = name;
      if (const auto slash = name.find('/'); slash != std::string::npos) d64.replace(slash + 1, 3, "d64");
      const auto base = rates_.find(d64);
      std::cout << "  " << name << ": " << static_cast<long>(rate) << "/s";
      if (base != rates_.end() && base->second > 0) std::cout << ", " << rate / base->second << " of D64";
      std::cout << "\n";
    }
  }

 private:
  std::map<std::string, double> rates_;
  std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
