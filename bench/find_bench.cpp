// Finding a file across a collection. Target: at least 50,000 disks a second
// on warm files, counted from the folder scan to the last match, as
// velmarine-cli find does it. The rate is per second of this program's CPU
// time, so that other programs on the machine do not count.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/application.h"
#include "disk/d64_layout.h"
#include "disk/entry_search.h"
#include "queue/directory_scan.h"
#include "queue/process_queue.h"
#include "text/name_pattern.h"

using namespace velmarine::app;
using namespace velmarine::disk;
using namespace velmarine::queue;
using namespace velmarine::text;

namespace {

namespace fs = std::filesystem;
using namespace velmarine;

constexpr int kDisks = 20000;

// A folder of kDisks disk images, made from the corpus disks in turn (or one
// generated disk). Only track 18 is written, so the files are sparse and the
// folder is small; a load reads no more than that.
const std::string& CollectionFolder() {
  static const std::string folder = [] {
    const fs::path dir = fs::temp_directory_path() / ("velmarine-find-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<std::vector<char>> sources;
    const fs::path corpus = fs::path(VELMARINE_CORPUS_DIR) / "d64";
    if (fs::is_directory(corpus)) {
      for (const auto& e : fs::directory_iterator(corpus)) {
        if (e.path().extension() != ".d64") continue;
        std::ifstream in(e.path(), std::ios::binary);
        sources.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
    }
    if (sources.empty()) {
      std::vector<char> image(174848, 0);
      image[d64::kTrack18] = 18;
      image[d64::kTrack18 + 1] = 1;
      sources.push_back(image);
    }
    for (int i = 0; i < kDisks; ++i) {
      const std::vector<char>& image = sources[static_cast<std::size_t>(i) % sources.size()];
      const std::string path = (dir / ("disk" + std::to_string(i) + ".d64")).string();
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) continue;
      const auto region = static_cast<std::size_t>(d64::kReadEnd - d64::kTrack18);
      if (::pwrite(fd, image.data() + d64::kTrack18, region, d64::kTrack18) < 0 ||
          ::ftruncate(fd, static_cast<off_t>(image.size())) != 0) {
        ::close(fd);
        continue;
      }
      ::close(fd);
    }
    return dir.string();
  }();
  // Removed when the program ends.
  static const struct Remover {
    ~Remover() {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
  } remover;
  return folder;
}

void BM_FindAcrossFolder(benchmark::State& state) {
  const std::string& folder = CollectionFolder();
  Application app;
  const NamePattern pattern("SIMON*");
  std::size_t found = 0;
  std::size_t disks = 0;
  for (auto _ : state) {
    ProcessQueue queue;
    AddDirectory(queue, folder);
    for (const std::string& disk : queue.Paths()) {
      if (app.LoadDiskAt(disk) != LoadOutcome::Loaded) continue;
      found += FindEntries(app.Listing, pattern, std::nullopt, app.View.Charset).size();
    }
    disks += queue.Count();
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(static_cast<std::int64_t>(disks));
  state.counters["disks_per_second"] = benchmark::Counter(static_cast<double>(disks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FindAcrossFolder)->Unit(benchmark::kMillisecond);

}  // namespace
