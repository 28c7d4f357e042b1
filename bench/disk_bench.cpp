// Loading disks and converting listing lines. Target: at least 30,000 LoadDisk
// calls a second on warm files.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "disk/disk_loader.h"
#include "text/screen_code_text.h"

namespace {

using velmarine::DirectoryListing;
using velmarine::DiskLoader;

// The corpus disks when present, else a generated full-directory disk.
std::vector<std::string> BenchDisks() {
  std::vector<std::string> disks;
  const std::filesystem::path corpus = std::filesystem::path(VELMARINE_CORPUS_DIR) / "d64";
  if (std::filesystem::is_directory(corpus)) {
    for (const auto& e : std::filesystem::directory_iterator(corpus))
      if (e.path().extension() == ".d64") disks.push_back(e.path().string());
  }
  if (disks.empty()) {
    const std::string path = (std::filesystem::temp_directory_path() / "velmarine-bench.d64").string();
    std::vector<char> image(174848, 0);
    image[91392] = 18;
    image[91393] = 1;
    for (int s = 1; s <= 17; ++s)
      for (int k = 0; k < 8; ++k) {
        const std::size_t e = 91392 + 256 * static_cast<std::size_t>(s) + 32 * static_cast<std::size_t>(k);
        image[e + 2] = static_cast<char>(0x82);
        for (int i = 0; i < 16; ++i) image[e + 5 + static_cast<std::size_t>(i)] = 'A';
      }
    std::ofstream(path, std::ios::binary).write(image.data(), static_cast<std::streamsize>(image.size()));
    disks.push_back(path);
  }
  return disks;
}

void BM_LoadDisk(benchmark::State& state) {
  const std::vector<std::string> disks = BenchDisks();
  DiskLoader loader;
  DirectoryListing listing;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(loader.LoadDisk(disks[i], listing));
    i = (i + 1) % disks.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadDisk);

void BM_ConvertListingLine(benchmark::State& state) {
  const auto header = velmarine::ListingLine::FromText(
      "048.032.162.148.133.147.148.224.224.224.224.224.224.224.224.224.224.224.224.162.160.129.130.224.178.129");
  const auto name = velmarine::ListingLine::FromText(
      "034.008.005.012.012.015.034.096.096.096.096.096.096.096.096.096.096.096");
  for (auto _ : state) {
    benchmark::DoNotOptimize(velmarine::ConvertListingLine(header, velmarine::LineRule::Header, 0));
    benchmark::DoNotOptimize(velmarine::ConvertListingLine(name, velmarine::LineRule::Body, 256));
  }
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_ConvertListingLine);

}  // namespace
