// Speed of drawing a listing and of saving it as PNG. Targets: 5,000
// renderings a second at 1X, 300 PNG files a second at 1X.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "disk/directory_listing.h"
#include "render/glyph_images.h"
#include "render/listing_renderer.h"
#include "render/png_writer.h"

using namespace velmarine::disk;
using namespace velmarine::render;
using namespace velmarine::text;

namespace {

using namespace velmarine;

// A listing of 30 PRG entries with distinct names, as a full disk shows.
DirectoryListing ThirtyEntryListing() {
  DirectoryListing listing;
  listing.HeaderLine = ListingLine::FromCodeDump(
      "048.032.162.148.133.147.148.224.224.224.224.224.224.224.224.224.224.224.224.162.160.129.130.224.178.129");
  for (int slot = 0; slot < 30; ++slot) {
    DirectoryEntry& e = listing.Entries[static_cast<std::size_t>(slot)];
    e.BlocksColumn = ListingLine::FromCodeDump("049.050.096");
    e.NameColumn.push_back(34);
    for (int i = 0; i < 16; ++i) e.NameColumn.push_back(static_cast<std::uint16_t>(1 + (slot + i) % 26));
    e.NameColumn.push_back(34);
    e.TypeColumn = ListingLine::FromCodeDump("016.018.007.096");
  }
  listing.LastEntry = 29;
  listing.FooterLine =
      ListingLine::FromCodeDump("054.054.052.096.002.012.015.003.011.019.096.006.018.005.005.046.096.096");
  return listing;
}

void RenderAt(benchmark::State& state, bool doubleSize) {
  const DirectoryListing listing = ThirtyEntryListing();
  GlyphImages glyphs = LoadGlyphImages();
  ViewSettings view;
  if (doubleSize) view.UseScale2x();
  Picture bitmap;
  for (auto _ : state) {
    RenderListing("bench.d64", listing, view, glyphs, bitmap);
    benchmark::DoNotOptimize(bitmap.Data());
  }
  state.SetItemsProcessed(state.iterations());
}

// Start-up cost: decoding the embedded sheets and cutting the glyph images.
void BM_LoadGlyphImages(benchmark::State& state) {
  for (auto _ : state) {
    GlyphImages images = LoadGlyphImages();
    benchmark::DoNotOptimize(images[1024].Data());
  }
}
BENCHMARK(BM_LoadGlyphImages);

void BM_RenderListing1X(benchmark::State& state) { RenderAt(state, false); }
void BM_RenderListing2X(benchmark::State& state) { RenderAt(state, true); }
BENCHMARK(BM_RenderListing1X);
BENCHMARK(BM_RenderListing2X);

void SaveAt(benchmark::State& state, bool doubleSize) {
  const DirectoryListing listing = ThirtyEntryListing();
  GlyphImages glyphs = LoadGlyphImages();
  ViewSettings view;
  if (doubleSize) view.UseScale2x();
  Picture bitmap;
  RenderListing("bench.d64", listing, view, glyphs, bitmap);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("velmarine-render-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "listing.png").string();
  for (auto _ : state) {
    if (!SavePng(bitmap, path).Ok()) state.SkipWithError("cannot save the PNG file");
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove_all(dir);
}

void BM_SavePng1X(benchmark::State& state) { SaveAt(state, false); }
void BM_SavePng2X(benchmark::State& state) { SaveAt(state, true); }
BENCHMARK(BM_SavePng1X);
BENCHMARK(BM_SavePng2X);

}  // namespace
