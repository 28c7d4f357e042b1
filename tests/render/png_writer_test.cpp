#include "render/png_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/d64_builder.h"
#include "support/file_size_limit.h"
#include "support/png_file.h"

using namespace velmarine::io;
using namespace velmarine::render;

namespace velmarine {
namespace {

namespace fs = std::filesystem;

// Every pixel differs, so a shifted or swapped channel shows.
Picture Pattern(int width, int height) {
  Picture p(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      p.SetPixel(
          x, y,
          {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 13), static_cast<std::uint8_t>(x ^ y)});
  return p;
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SavePng, LibpngReadsBackTheSamePixelsAsRgbWithoutAlpha) {
  test::TempDir dir("png-writer-roundtrip");
  for (const auto& size : {std::pair{228, 30}, std::pair{1, 1}, std::pair{456, 397}}) {
    const Picture picture = Pattern(size.first, size.second);
    const std::string path = dir.File("p.png");
    const Status saved = SavePng(picture, path);
    ASSERT_TRUE(saved.Ok()) << saved.Error;
    const test::PngFile read = test::ReadPngFile(path);
    ASSERT_TRUE(read.Error.empty()) << read.Error;
    EXPECT_EQ(read.ColourType, 2);  // PNG_COLOR_TYPE_RGB
    EXPECT_EQ(read.BitDepth, 8);
    EXPECT_FALSE(read.HasTransparency);
    EXPECT_EQ(read.Image, picture);
  }
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"p.png"});  // no temporary left over
}

// A picture of exactly `colours` colours, in a pattern that uses them all.
Picture ColouredPattern(int width, int height, int colours) {
  Picture p(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int i = (x + y * width) % colours;
      p.SetPixel(x, y, {static_cast<std::uint8_t>(i & 0xFF), 200, static_cast<std::uint8_t>(i >> 8)});
    }
  return p;
}

struct LayoutCase {
  const char* Name;
  int Colours;
  int ColourType;  // PNG_COLOR_TYPE_*
  int BitDepth;
};

class FewestBitsLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(FewestBitsLayout, KeepsEveryPixelAtTheFewestBitsTheColoursAllow) {
  const LayoutCase& c = GetParam();
  test::TempDir dir("png-writer-fewest-bits");
  // Odd widths leave part of each row's last byte unused at 1, 2 and 4 bits.
  for (const int width : {13, 456}) {
    const int height = (c.Colours + width - 1) / width + 6;
    const Picture picture = ColouredPattern(width, height, c.Colours);
    const std::string path = dir.File("p.png");
    ASSERT_TRUE(SavePng(picture, path, PngLayout::FewestBits).Ok());
    const test::PngFile read = test::ReadPngFile(path);
    ASSERT_TRUE(read.Error.empty()) << read.Error;
    EXPECT_EQ(read.ColourType, c.ColourType) << "width " << width;
    EXPECT_EQ(read.BitDepth, c.BitDepth) << "width " << width;
    EXPECT_FALSE(read.HasTransparency);
    EXPECT_EQ(read.Image, picture) << "width " << width;
  }
}

INSTANTIATE_TEST_SUITE_P(Colours, FewestBitsLayout,
                         ::testing::Values(LayoutCase{"OneColour", 1, 3, 1}, LayoutCase{"TwoColours", 2, 3, 1},
                                           LayoutCase{"ThreeColours", 3, 3, 2}, LayoutCase{"FourColours", 4, 3, 2},
                                           LayoutCase{"FiveColours", 5, 3, 4}, LayoutCase{"SixteenColours", 16, 3, 4},
                                           LayoutCase{"SeventeenColours", 17, 3, 8},
                                           LayoutCase{"TwoHundredFiftySixColours", 256, 3, 8},
                                           LayoutCase{"TwoHundredFiftySevenColours", 257, 2, 8}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.Name); });

// Two colours everywhere but a third in the last pixel: the file is not
// written as a two-colour picture, and every pixel comes back.
TEST(SavePng, AThirdColourInTheLastPixelIsKept) {
  test::TempDir dir("png-writer-late-colour");
  Picture picture(21, 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 21; ++x) picture.SetPixel(x, y, (x + y) % 3 == 0 ? Rgb{20, 40, 200} : Rgb{120, 160, 255});
  picture.SetPixel(20, 8, {0, 0, 0});
  const std::string path = dir.File("late.png");
  ASSERT_TRUE(SavePng(picture, path, PngLayout::FewestBits).Ok());
  const test::PngFile read = test::ReadPngFile(path);
  ASSERT_TRUE(read.Error.empty()) << read.Error;
  EXPECT_EQ(read.ColourType, 3);  // PNG_COLOR_TYPE_PALETTE
  EXPECT_EQ(read.BitDepth, 2);
  EXPECT_EQ(read.Image, picture);
}

TEST(SavePng, ReplacesAnExistingFile) {
  test::TempDir dir("png-writer-replace");
  const std::string path = dir.File("p.png");
  std::ofstream(path) << "old contents";
  ASSERT_TRUE(SavePng(Pattern(5, 5), path).Ok());
  EXPECT_EQ(test::ReadPngFile(path).Image, Pattern(5, 5));
}

TEST(SavePng, ReportsFailuresWithTheirReason) {
  test::TempDir dir("png-writer-failures");
  const std::string missingDir = dir.File("no-such-dir/p.png");
  Status r = SavePng(Pattern(4, 4), missingDir);
  EXPECT_FALSE(r.Ok());
  EXPECT_NE(r.Error.find(missingDir), std::string::npos) << r.Error;
  EXPECT_NE(r.Error.find(std::strerror(ENOENT)), std::string::npos) << r.Error;  // "No such file or directory"

  // The target is a directory: nothing may be replaced, and nothing is left behind.
  fs::create_directory(dir.File("taken.png"));
  r = SavePng(Pattern(4, 4), dir.File("taken.png"));
  EXPECT_FALSE(r.Ok());
  EXPECT_TRUE(fs::is_directory(dir.File("taken.png")));
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"taken.png"});

  // A path through a regular file fails even for root.
  std::ofstream(dir.File("plain")) << "x";
  r = SavePng(Pattern(4, 4), dir.File("plain/p.png"));
  EXPECT_NE(r.Error.find(std::strerror(ENOTDIR)), std::string::npos) << r.Error;  // "Not a directory"

  EXPECT_FALSE(SavePng(Picture(), dir.File("empty.png")).Ok());
  EXPECT_FALSE(SavePng(Pattern(2, 2), "").Ok());
}

TEST(SavePng, AFailedSaveKeepsTheEarlierFile) {
  test::TempDir dir("png-writer-keep");
  const std::string path = dir.File("p.png");
  ASSERT_TRUE(SavePng(Pattern(3, 3), path).Ok());
  // A file-size limit makes the write stop part-way, as a full disk would (and works as root too).
  Status r;
  test::WithFileSizeLimit(64, [&] { r = SavePng(Pattern(200, 200), path); });
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(test::ReadPngFile(path).Image, Pattern(3, 3));
  for (const auto& e : fs::directory_iterator(dir.path())) EXPECT_EQ(e.path().filename(), "p.png");
}

}  // namespace
}  // namespace velmarine
