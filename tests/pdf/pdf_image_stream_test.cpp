// Pictures stored as ready image streams: each read back by real readers
// (pdfimages, qpdf) with every pixel as it was, a palette exactly when the
// picture has at most 256 colours, and malformed streams refused.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/detail/document_inspection.h"
#include "pdf/document.h"
#include "pdf/pdf_image_stream.h"
#include "pdf_file_checks.h"
#include "render/picture.h"
#include "support/png_file.h"

using namespace velmarine::io;
using namespace velmarine::pdf;
using namespace velmarine::render;

namespace velmarine {
namespace {

using namespace pdftest;

// A picture of exactly `colours` colours, each in many places, in an order
// that changes along every row and column.
Picture PictureOfColours(int colours, int width, int height) {
  Picture picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int i = (x * 7 + y * 3 + (x / 5) * (y / 3)) % colours;
      picture.SetPixel(x, y,
                       {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(i / 7 * 11 + 1),
                        static_cast<std::uint8_t>(255 - i)});
    }
  }
  // Each colour at least once, whatever the pattern left out.
  for (int i = 0; i < colours && i < width * height; ++i)
    picture.SetPixel(i % width, i / width,
                     {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(i / 7 * 11 + 1),
                      static_cast<std::uint8_t>(255 - i)});
  return picture;
}

// A picture of at most two colours as pdfimages shows it stored at one bit a
// pixel: its first colour (in reading order) white, the other black.
Picture AsOneBit(const Picture& picture) {
  Picture out(picture.Width(), picture.Height());
  const Rgb first = picture.Pixel(0, 0);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      out.SetPixel(x, y, picture.Pixel(x, y) == first ? Rgb{255, 255, 255} : Rgb{0, 0, 0});
  return out;
}

std::span<const std::uint8_t> PixelsOf(const Picture& picture) {
  return {picture.Data(), picture.Stride() * static_cast<std::size_t>(picture.Height())};
}

struct StoredPicture {
  std::string Storage;  // pdfimages: colour space, components and bits ("index 1 4")
  Picture Read;         // the pixels pdfimages decodes
};

// Places each stream on a page of its own, saves the document (streamed into
// its file, or built in memory) and reads the pictures back.
std::vector<StoredPicture> PlacedAndReadBack(const std::vector<PdfImageStream>& streams, const std::string& name,
                                             bool streamed) {
  const std::string path = OutputPath(name + ".pdf");
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument(PdfOrientation::Portrait, PdfUnit::Millimetre, kA4PageSize).Ok());
  if (streamed) {
    EXPECT_TRUE(pdf.StreamTo(path).Ok());
  }
  for (const PdfImageStream& stream : streams) {
    EXPECT_TRUE(pdf.AddPage().Ok());
    const Status placed = pdf.PlaceImage(stream, 12, 18, 0, 270);
    EXPECT_TRUE(placed.Ok()) << placed.Error;
  }
  EXPECT_TRUE(pdf.Save(path).Ok());
  EXPECT_TRUE(PassesQpdfCheck(path));

  std::vector<StoredPicture> pictures(streams.size());
  const CommandResult list = RunCommand("pdfimages -list " + Quoted(path));
  EXPECT_EQ(list.status, 0) << list.output;
  std::istringstream lines(list.output);
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  for (StoredPicture& picture : pictures) {
    std::getline(lines, line);
    std::istringstream fields(line);
    std::string page, number, type, width, height, colour, components, bits;
    fields >> page >> number >> type >> width >> height >> colour >> components >> bits;
    picture.Storage = colour + " " + components + " " + bits;
  }
  const std::string prefix = OutputPath(name);
  const CommandResult extracted = RunCommand("pdfimages -png " + Quoted(path) + " " + Quoted(prefix));
  EXPECT_EQ(extracted.status, 0) << extracted.output;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    char suffix[32];  // room for any std::size_t
    std::snprintf(suffix, sizeof suffix, "-%03zu.png", i);
    const test::PngFile png = test::ReadPngFile(prefix + suffix);
    EXPECT_TRUE(png.Error.empty()) << png.Error;
    pictures[i].Read = png.Image;
    std::filesystem::remove(prefix + suffix);
  }
  return pictures;
}

class PdfImageStreamTest : public ::testing::TestWithParam<bool> {};

TEST_P(PdfImageStreamTest, EveryPixelComesBackWithAPaletteExactlyUpTo256Colours) {
  const struct {
    int colours;
    int width;
    int height;
    const char* storage;
  } cases[] = {
      {1, 13, 5, "index 1 1"},  {2, 9, 4, "index 1 1"},     {3, 11, 7, "index 1 2"},      {4, 6, 3, "index 1 2"},
      {5, 7, 9, "index 1 4"},   {16, 29, 8, "index 1 4"},   {17, 31, 6, "index 1 8"},     {256, 64, 40, "index 1 8"},
      {257, 64, 40, "rgb 3 8"}, {300, 456, 765, "rgb 3 8"}, {200, 456, 765, "index 1 8"},
  };
  PdfImageEncoder encoder;  // one encoder for every picture, as a worker keeps it
  std::vector<Picture> pictures;
  std::vector<PdfImageStream> streams;
  for (const auto& c : cases) {
    pictures.push_back(PictureOfColours(c.colours, c.width, c.height));
    streams.emplace_back();
    const Status encoded = encoder.Encode(PixelsOf(pictures.back()), c.width, c.height, streams.back());
    EXPECT_TRUE(encoded.Ok()) << encoded.Error;
  }
  const std::vector<StoredPicture> read =
      PlacedAndReadBack(streams, GetParam() ? "image_streams_streamed" : "image_streams_in_memory", GetParam());
  ASSERT_EQ(read.size(), std::size(cases));
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].Storage, cases[i].storage) << cases[i].colours << " colours";
    // pdfimages writes a picture of one bit a pixel as black and white, whatever its palette.
    const Picture expected = cases[i].colours <= 2 ? AsOneBit(pictures[i]) : pictures[i];
    EXPECT_TRUE(read[i].Read == expected)
        << cases[i].colours << " colours, " << cases[i].width << " x " << cases[i].height << ": the pixels differ";
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, PdfImageStreamTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Streamed" : "InMemory"; });

TEST(PdfImageStreamPlacement, StreamsThatDescribeNoPictureAreRefusedAndDrawNothing) {
  PdfImageStream good;
  good.Width = 2;
  good.Height = 2;
  good.BitsPerComponent = 1;
  good.Palette = {0, 0, 0, 255, 255, 255};
  good.Data = {0x78, 0x01, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01};
  const auto with = [&](auto change) {
    PdfImageStream stream = good;
    change(stream);
    return stream;
  };
  const struct {
    const char* name;
    PdfImageStream stream;
  } cases[] = {
      {"no width", with([](PdfImageStream& s) { s.Width = 0; })},
      {"no height", with([](PdfImageStream& s) { s.Height = -1; })},
      {"3 bits", with([](PdfImageStream& s) { s.BitsPerComponent = 3; })},
      {"RGB at 4 bits", with([](PdfImageStream& s) {
         s.Palette.clear();
         s.BitsPerComponent = 4;
       })},
      {"5 colours at 2 bits", with([](PdfImageStream& s) {
         s.Palette.assign(15, 0);
         s.BitsPerComponent = 2;
       })},
      {"a palette not of whole colours", with([](PdfImageStream& s) { s.Palette.push_back(0); })},
      {"257 colours", with([](PdfImageStream& s) {
         s.Palette.assign(3 * 257, 0);
         s.BitsPerComponent = 8;
       })},
      {"no data", with([](PdfImageStream& s) { s.Data.clear(); })},
  };
  for (const auto& c : cases) {
    PdfDocument pdf;
    EXPECT_TRUE(pdf.CreateDocument().Ok());
    EXPECT_TRUE(pdf.AddPage().Ok());
    const Status placed = pdf.PlaceImage(c.stream, 10, 10, 30, 0);
    EXPECT_EQ(placed.Error, "Incorrect image stream.") << c.name;
    EXPECT_EQ(PdfInspection::ErrorCode(pdf), pdf_error::kIncorrectImageStream) << c.name;
    EXPECT_TRUE(PdfInspection::Images(pdf).empty()) << c.name;
    // A failed placement takes no number: the next picture is still the first.
    EXPECT_TRUE(pdf.PlaceImage(good, 10, 10, 30, 0).Ok()) << c.name;
    ASSERT_EQ(PdfInspection::Images(pdf).size(), 1u) << c.name;
    EXPECT_EQ(PdfInspection::Images(pdf).front().Index, 1) << c.name;
  }
}

TEST(PdfImageEncoderTest, PixelsThatDoNotMatchTheSizeAreRefused) {
  PdfImageEncoder encoder;
  PdfImageStream stream;
  const std::vector<std::uint8_t> pixels(3 * 6, 0);
  EXPECT_FALSE(encoder.Encode(pixels, 0, 6, stream).Ok());
  EXPECT_FALSE(encoder.Encode(pixels, 2, 2, stream).Ok());
  EXPECT_FALSE(encoder.Encode(pixels, 3, 3, stream).Ok());
  EXPECT_TRUE(stream.Data.empty());
  EXPECT_TRUE(encoder.Encode(pixels, 2, 3, stream).Ok());
  EXPECT_FALSE(stream.Data.empty());
}

}  // namespace
}  // namespace velmarine
