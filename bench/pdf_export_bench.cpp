// The A4 PDF export of a large queue. Target: 10,000 disks at 200 or more a
// second, with the process's peak memory under 300 MB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "export/pdf_export.h"

namespace {

namespace fs = std::filesystem;

// A formatted 35-track D64 with `entries` PRG files in the usual directory
// sector order (1, 4, 7, 10, 13, 16, 17 are read in turn: at most 56).
std::string WriteDisk(const fs::path& dir, const std::string& name, int entries) {
  constexpr std::size_t kHeader = 91392;  // track 18 sector 0
  std::vector<char> image(174848, 0);
  image[kHeader] = 18;
  image[kHeader + 1] = 1;
  image[kHeader + 2] = 0x41;
  for (std::size_t i = 0; i < 16; ++i) image[kHeader + 0x90 + i] = static_cast<char>(0xA0);
  for (std::size_t i = 0; i < name.size() && i < 16; ++i) image[kHeader + 0x90 + i] = name[i];
  const char id[] = {'4', '2', static_cast<char>(0xA0), '2', 'A'};
  for (std::size_t i = 0; i < 5; ++i) image[kHeader + 0xA2 + i] = id[i];
  for (std::size_t track = 1; track <= 35; ++track) image[kHeader + 4 * track] = 17;

  const int order[] = {1, 4, 7, 10, 13, 16, 17};
  const int sectors = (entries + 7) / 8;
  for (int s = 0; s < sectors; ++s) {
    const std::size_t sector = kHeader + 256 * static_cast<std::size_t>(order[s]);
    image[sector] = s + 1 < sectors ? 18 : 0;
    image[sector + 1] = static_cast<char>(s + 1 < sectors ? order[s + 1] : 255);
    for (int k = 0; k < 8 && s * 8 + k < entries; ++k) {
      const std::size_t entry = sector + 32 * static_cast<std::size_t>(k);
      const std::string file = "FILE" + std::to_string(s * 8 + k + 1);
      image[entry + 2] = static_cast<char>(0x82);
      for (std::size_t i = 0; i < 16; ++i) image[entry + 5 + i] = i < file.size() ? file[i] : static_cast<char>(0xA0);
      image[entry + 30] = static_cast<char>(s * 8 + k + 1);
    }
  }
  const std::string path = (dir / (name + ".d64")).string();
  std::ofstream(path, std::ios::binary).write(image.data(), static_cast<std::streamsize>(image.size()));
  return path;
}

double PeakRssMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_ExportPdf(benchmark::State& state) {
  const auto disks = static_cast<std::size_t>(state.range(0));
  const fs::path dir = fs::temp_directory_path() / ("velmarine-pdf-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Short, middling and long directories, the long ones cut to 340 pixels.
  std::vector<std::string> fixtures;
  for (const int entries : {2, 8, 16, 30, 45}) fixtures.push_back(WriteDisk(dir, "DISK" + std::to_string(entries), entries));
  std::vector<std::string> queue;
  queue.reserve(disks);
  for (std::size_t i = 0; i < disks; ++i) queue.push_back(fixtures[i % fixtures.size()]);

  velmarine::Application app;
  velmarine::PdfDocument pdf;
  velmarine::Result<velmarine::CaptionFont> font = velmarine::CaptionFont::LoadRegular8();
  if (!font) {
    state.SkipWithError("no caption font");
    return;
  }
  const std::string output = (dir / "collection.pdf").string();
  int pages = 0;
  for (auto _ : state) {
    const velmarine::ExportReport result = velmarine::ExportPdf(app, pdf, *font, queue, output, 0);
    if (!result.Complete()) state.SkipWithError(result.Error.c_str());
    pages = result.Pages;
  }
  state.counters["disks_per_s"] =
      benchmark::Counter(static_cast<double>(disks) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["pages"] = pages;
  state.counters["pdf_MB"] = static_cast<double>(fs::file_size(output)) / 1e6;
  state.counters["peak_rss_MB"] = PeakRssMegabytes();
  fs::remove_all(dir);
}
BENCHMARK(BM_ExportPdf)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
