// The PDF writer on the export's workload: a document of 1,000 A4 pages, each
// holding one 456 x 765 RGB sheet PNG (a different file per page, so each is
// embedded) and two text cells. Targets: at least 200 pages a second, and a
// peak resident size of at most twice the size of the file written.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "pdf/document.h"
#include "render/glyph_images.h"
#include "render/picture.h"
#include "render/png_writer.h"

using namespace velmarine::io;
using namespace velmarine::pdf;
using namespace velmarine::render;

namespace {

using namespace velmarine;

constexpr int kPages = 1000;
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlue{53, 40, 121};

// Screen codes of an ASCII text: letters 1-26, everything else as it is.
int ScreenCode(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
  return static_cast<unsigned char>(c) & 0x3F;
}

void DrawText(Picture& sheet, const GlyphImages& glyphs, const std::string& text, int x, int y, bool reverse) {
  for (const char c : text) {
    sheet.Draw(glyphs[ScreenCode(c) + (reverse ? 128 : 0)], x, y);
    x += 8;
  }
}

// A sheet like the export's: four directory listings of 228 x 340 pixels in
// two columns, drawn with the real C64 glyphs, on white.
Picture ListingSheet() {
  GlyphImages glyphs = LoadGlyphImages();
  Picture sheet(456, 765, kWhite);
  std::uint32_t seed = 1541;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int column = 0; column < 2; ++column) {
    for (int slot = 0; slot < 2; ++slot) {
      const int left = column * 230;
      const int top = 15 + slot * 355;
      sheet.FillRect(left, top, 228, 340, kBlue);
      sheet.DrawBox(left, top, 228, 340, {0, 0, 0});
      DrawText(sheet, glyphs, "0 \"DISK " + std::to_string(column * 2 + slot) + "      \" VM 2A", left + 4, top + 4,
               true);
      for (int row = 1; row < 40; ++row) {
        std::string name;
        for (int i = 0; i < 8 + static_cast<int>(next() % 8); ++i) name += static_cast<char>('A' + next() % 26);
        name.resize(16, ' ');
        const std::string line = std::to_string(1 + next() % 200) + "  \"" + name + "\" PRG";
        DrawText(sheet, glyphs, line.substr(0, 27), left + 4, top + 4 + row * 8, false);
      }
    }
  }
  return sheet;
}

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_PdfDocumentThousandSheetPages(benchmark::State& state) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("velmarine-pdf-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string sheetPath = (dir / "sheet.png").string();
  if (!SavePng(ListingSheet(), sheetPath).Ok()) {
    state.SkipWithError("could not write the sheet PNG");
    return;
  }
  // One file name per page (hard links: same picture, separate registrations).
  std::vector<std::string> pngPaths;
  for (int i = 0; i < kPages; ++i) {
    pngPaths.push_back((dir / ("temp" + std::to_string(i) + ".png")).string());
    std::filesystem::remove(pngPaths.back());
    std::filesystem::create_hard_link(sheetPath, pngPaths.back());
  }
  const std::string pdfPath = (dir / "bench.pdf").string();
  const long baselineKiB = PeakResidentKiB();

  PdfDocument pdf;
  for (auto _ : state) {
    Status done = pdf.CreateDocument("P", "mm", "595.28,841.89");
    pdf.SetCreator("Velmarine (VLMRN) v1.4 - 19 Jul 2018 by Brindlecomb ");
    pdf.SetFont("Arial", "", 10);
    pdf.SetDisplayMode(-1, "/SinglePage");
    for (int page = 0; done && page < kPages; ++page) {
      done = pdf.AddPage();
      pdf.Cell(1, 1, " A4 format - Please print this out with NO PAGE SCALING/SHRINK TO FIT PAGE enabled");
      pdf.Cell(1, 8, "[ Created by VLMRN v1.4 - 19 Jul 2018 - Brindlecomb ] page " + std::to_string(page + 1));
      if (done) done = pdf.PlaceImage(pngPaths[static_cast<std::size_t>(page)], 12, 18, 0, 270);
    }
    if (const Status saved = pdf.Save(pdfPath); done) done = saved;
    if (!done) {
      state.SkipWithError(done.Error.c_str());
      break;
    }
  }

  const double fileBytes = static_cast<double>(std::filesystem::file_size(pdfPath));
  const double peakBytes = static_cast<double>(PeakResidentKiB()) * 1024.0;
  state.counters["pages_per_s"] = benchmark::Counter(
      static_cast<double>(kPages) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["file_MB"] = fileBytes / 1e6;
  state.counters["sheet_png_kB"] = static_cast<double>(std::filesystem::file_size(sheetPath)) / 1e3;
  state.counters["peak_rss_MB"] = peakBytes / 1e6;
  state.counters["rss_before_MB"] = static_cast<double>(baselineKiB) * 1024.0 / 1e6;
  state.counters["peak_over_file"] = peakBytes / fileBytes;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PdfDocumentThousandSheetPages)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
