// How large the A4 PDF export's file is against an image-to-PDF converter's
// from the same sheet pictures. Target: ratio_to_reference at most 1.
//
// The reference is the total size of the sheet pictures as PNG files the
// way common tools save them losslessly: libpng's default settings (deflate
// level 6; adaptive filtering for RGB, none for palettes) in the picture's
// smallest exact colour type (a palette of 1, 2, 4 or 8 bits when it has at
// most 256 colours, else 24-bit RGB). A converter that embeds PNG data as it
// is (as img2pdf does) writes at least those bytes, less the few of the PNG
// headers, plus its own objects, so the reference is on the small side.
// Counters: pdf_bytes, reference_bytes, ratio_to_reference, and rgb24_bytes /
// ratio_rgb24_to_reference: the sheets as 24-bit RGB PNGs, unfiltered at
// zlib level 3 (how the export saved them before), for comparison.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pdf_export_setup.h"

using namespace velmarine::exporting;

namespace {

using namespace velmarine;
using namespace velmarine::bench;

struct RgbPixels {
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::vector<std::uint8_t> Bytes;
};

RgbPixels ReadRgb(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  RgbPixels pixels;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return pixels;
  image.format = PNG_FORMAT_RGB;
  pixels.Bytes.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.Bytes.data(), 0, nullptr) == 0) return {};
  pixels.Width = image.width;
  pixels.Height = image.height;
  return pixels;
}

struct Counter {
  std::size_t Bytes = 0;
};

void CountBytes(png_structp png, png_bytep, png_size_t length) {
  static_cast<Counter*>(png_get_io_ptr(png))->Bytes += length;
}
void NoFlush(png_structp) {}

// Runs libpng over prepared rows; only plain data in this frame, as libpng
// leaves it by longjmp on errors.
std::size_t Encode(std::uint32_t width, std::uint32_t height, int depth, const std::vector<std::uint32_t>& colours,
                   const std::uint8_t* rows, std::size_t rowBytes, bool defaults) {
  Counter counter;
  std::vector<png_color> entries;
  for (const std::uint32_t c : colours)
    entries.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return 0;
  }
  png_set_write_fn(png, &counter, CountBytes, NoFlush);
  png_set_IHDR(png, info, width, height, depth, entries.empty() ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!entries.empty()) png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
  if (!defaults) {
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 3);
  }
  png_write_info(png, info);
  for (std::uint32_t y = 0; y < height; ++y) png_write_row(png, const_cast<std::uint8_t*>(rows) + y * rowBytes);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return counter.Bytes;
}

// The size of the PNG file libpng writes. With defaults, its own settings
// apply; otherwise 24-bit RGB, unfiltered, at zlib level 3.
std::size_t PngSize(const RgbPixels& pixels, bool defaults) {
  // The smallest exact colour type.
  std::vector<std::uint32_t> colours;
  std::vector<std::uint8_t> indices;
  if (defaults) {
    std::set<std::uint32_t> seen;
    for (std::size_t i = 0; i < pixels.Bytes.size() && seen.size() <= 256; i += 3)
      seen.insert((std::uint32_t{pixels.Bytes[i]} << 16) | (std::uint32_t{pixels.Bytes[i + 1]} << 8) |
                  pixels.Bytes[i + 2]);
    if (seen.size() <= 256) colours.assign(seen.begin(), seen.end());
  }
  const bool palette = !colours.empty();
  const int depth = !palette ? 8 : colours.size() <= 2 ? 1 : colours.size() <= 4 ? 2 : colours.size() <= 16 ? 4 : 8;
  const std::size_t width = pixels.Width;
  const std::size_t rowBytes = palette ? (width * static_cast<std::size_t>(depth) + 7) / 8 : width * 3;
  std::vector<std::uint8_t> rows(rowBytes * pixels.Height, 0);
  if (palette) {
    const std::size_t perByte = 8 / static_cast<std::size_t>(depth);
    for (std::size_t y = 0; y < pixels.Height; ++y)
      for (std::size_t x = 0; x < width; ++x) {
        const std::uint8_t* p = &pixels.Bytes[(y * width + x) * 3];
        const std::uint32_t rgb = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        const auto index =
            static_cast<std::uint8_t>(std::lower_bound(colours.begin(), colours.end(), rgb) - colours.begin());
        rows[y * rowBytes + x / perByte] |=
            static_cast<std::uint8_t>(index << (8 - depth * static_cast<int>(x % perByte + 1)));
      }
  } else {
    rows = pixels.Bytes;
  }

  return Encode(pixels.Width, pixels.Height, depth, colours, rows.data(), rowBytes, defaults);
}

void BM_PdfSizeAgainstReference(benchmark::State& state) {
  const auto disks = static_cast<std::size_t>(state.range(0));
  PdfExportSetup setup(disks);
  if (!setup.Ready(state)) return;
  const std::string output = setup.Output();
  std::size_t reference = 0;
  std::size_t rgb24 = 0;
  std::size_t sheets = 0;
  for (auto _ : state) {
    const ExportReport report = ExportPdf(setup.App.View, setup.Pdf, *setup.Font, setup.Collection.Paths(), output);
    if (!report.Complete()) state.SkipWithError("the export was not complete");
  }
  // The sheets as the document holds them, read back with pdfimages.
  const std::string sheetFolder = output + ".sheets";
  fs::create_directories(sheetFolder);
  if (std::system(("pdfimages -png '" + output + "' '" + sheetFolder + "/sheet'").c_str()) != 0) {
    state.SkipWithError("pdfimages could not read the sheets");
    return;
  }
  for (const auto& entry : fs::directory_iterator(sheetFolder)) {
    const RgbPixels pixels = ReadRgb(entry.path().string());
    reference += PngSize(pixels, true);
    rgb24 += PngSize(pixels, false);
    ++sheets;
  }
  fs::remove_all(sheetFolder);
  const auto pdfBytes = static_cast<double>(fs::file_size(output));
  state.counters["sheets"] = static_cast<double>(sheets);
  state.counters["pdf_bytes"] = pdfBytes;
  state.counters["reference_bytes"] = static_cast<double>(reference);
  state.counters["ratio_to_reference"] = pdfBytes / static_cast<double>(reference);
  state.counters["rgb24_bytes"] = static_cast<double>(rgb24);
  state.counters["ratio_rgb24_to_reference"] = static_cast<double>(rgb24) / static_cast<double>(reference);
}
BENCHMARK(BM_PdfSizeAgainstReference)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
