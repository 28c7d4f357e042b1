// Loading disks and converting listing lines. Target: at least 100,000 LoadDisk
// calls a second on warm files.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "disk/disk_loader.h"
#include "text/screen_code_text.h"

using namespace velmarine::disk;

namespace {

using velmarine::disk::DirectoryListing;
using velmarine::disk::DiskLoader;

// A disk whose directory fills all 18 sectors of track 18 (144 entries),
// chained in the usual order.
std::string FullDirectoryDisk() {
  const std::string path = (std::filesystem::temp_directory_path() / "velmarine-bench.d64").string();
  std::vector<char> image(174848, 0);
  const int order[] = {1, 4, 7, 10, 13, 16, 2, 5, 8, 11, 14, 17, 3, 6, 9, 12, 15, 18};
  image[91392] = 18;
  image[91393] = 1;
  for (std::size_t i = 0; i < std::size(order); ++i) {
    const std::size_t sector = 91392 + 256 * static_cast<std::size_t>(order[i]);
    image[sector] = static_cast<char>(i + 1 < std::size(order) ? 18 : 0);
    image[sector + 1] = static_cast<char>(i + 1 < std::size(order) ? order[i + 1] : 255);
    for (std::size_t k = 0; k < 8; ++k) {
      const std::size_t e = sector + 32 * k;
      image[e + 2] = static_cast<char>(0x82);
      for (std::size_t c = 0; c < 16; ++c) image[e + 5 + c] = 'A';
    }
  }
  std::ofstream(path, std::ios::binary).write(image.data(), static_cast<std::streamsize>(image.size()));
  return path;
}

// The corpus disks when present, else the generated full-directory disk.
std::vector<std::string> BenchDisks() {
  std::vector<std::string> disks;
  const std::filesystem::path corpus = std::filesystem::path(VELMARINE_CORPUS_DIR) / "d64";
  if (std::filesystem::is_directory(corpus)) {
    for (const auto& e : std::filesystem::directory_iterator(corpus))
      if (e.path().extension() == ".d64") disks.push_back(e.path().string());
  }
  if (disks.empty()) disks.push_back(FullDirectoryDisk());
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

// The longest listing a directory chain can give, every load.
void BM_LoadFullDirectoryDisk(benchmark::State& state) {
  const std::string disk = FullDirectoryDisk();
  DiskLoader loader;
  DirectoryListing listing;
  for (auto _ : state) benchmark::DoNotOptimize(loader.LoadDisk(disk, listing));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadFullDirectoryDisk);

void BM_ConvertListingLine(benchmark::State& state) {
  const auto header = velmarine::text::ListingLine::FromCodeDump(
      "048.032.162.148.133.147.148.224.224.224.224.224.224.224.224.224.224.224.224.162.160.129.130.224.178.129");
  const auto name = velmarine::text::ListingLine::FromCodeDump(
      "034.008.005.012.012.015.034.096.096.096.096.096.096.096.096.096.096.096");
  for (auto _ : state) {
    benchmark::DoNotOptimize(velmarine::text::ConvertListingLine(header, velmarine::text::LineRule::Header,
                                                                 velmarine::text::CharacterSet::UpperCase));
    benchmark::DoNotOptimize(velmarine::text::ConvertListingLine(name, velmarine::text::LineRule::Body,
                                                                 velmarine::text::CharacterSet::LowerCase));
  }
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_ConvertListingLine);

}  // namespace
