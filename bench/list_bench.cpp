// `velmarine-cli list` over 10,000 warm disks (hard links to the sample
// disks), against `cat` over the same files and against the floor: a loop
// that opens each file, reads the 4,866 bytes a listing needs (track 18 and
// the two bytes before it, where the chain could start) with one pread, and
// closes it. Target: list_vs_floor at most 3.
//
// Each command runs several times, the three in turn, and the fastest run of
// each counts, so a busy machine disturbs the figures less; outputs go to
// /dev/null. The same
// figures in processor time (user and system, of the command's process and
// of the floor's loop) are given too: on a machine shared with other work
// they are steadier than the wall clock.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

using namespace velmarine::bench;

constexpr std::size_t kDisks = 10000;
constexpr int kRuns = 9;
constexpr off_t kTrack18 = 91392 - 2;
constexpr std::size_t kListingBytes = 4866;

using Clock = std::chrono::steady_clock;

Timing PreadFloor(const std::vector<std::string>& paths) {
  std::vector<char> buffer(kListingBytes);
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  const auto start = Clock::now();
  for (const std::string& path : paths) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    benchmark::DoNotOptimize(::pread(fd, buffer.data(), buffer.size(), kTrack18));
    ::close(fd);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  return {seconds, CpuSeconds(after) - CpuSeconds(before)};
}

void BM_ListAgainstCatAndFloor(benchmark::State& state) {
  const CorpusCollection collection(kDisks);
  if (collection.Empty()) {
    state.SkipWithError("no sample disks");
    return;
  }
  std::vector<std::string> list = {VELMARINE_CLI_PATH, "list"};
  list.insert(list.end(), collection.Paths().begin(), collection.Paths().end());
  std::vector<std::string> cat = {"/bin/cat"};
  cat.insert(cat.end(), collection.Paths().begin(), collection.Paths().end());

  Timing listTime;
  Timing catTime;
  Timing floorTime;
  for (auto _ : state) {
    RunCommand(cat);  // warms the page cache
    // Taken in turn, so that a spell of a busy host slows all three alike.
    listTime = catTime = floorTime = {1e30, 1e30};
    for (int i = 0; i < kRuns && listTime.Wall >= 0 && catTime.Wall >= 0 && floorTime.Wall >= 0; ++i) {
      listTime = Faster(listTime, RunCommand(list));
      catTime = Faster(catTime, RunCommand(cat));
      floorTime = Faster(floorTime, PreadFloor(collection.Paths()));
    }
  }
  if (listTime.Wall < 0 || catTime.Wall < 0 || floorTime.Wall < 0) {
    state.SkipWithError("a command failed");
    return;
  }
  state.counters["list_ms"] = listTime.Wall * 1e3;
  state.counters["cat_ms"] = catTime.Wall * 1e3;
  state.counters["floor_ms"] = floorTime.Wall * 1e3;
  state.counters["list_vs_floor"] = listTime.Wall / floorTime.Wall;
  state.counters["list_vs_cat"] = listTime.Wall / catTime.Wall;
  state.counters["list_vs_floor_cpu"] = listTime.Cpu / floorTime.Cpu;
  state.counters["list_vs_cat_cpu"] = listTime.Cpu / catTime.Cpu;
  state.counters["list_disks_per_s"] = static_cast<double>(kDisks) / listTime.Wall;
}
BENCHMARK(BM_ListAgainstCatAndFloor)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
