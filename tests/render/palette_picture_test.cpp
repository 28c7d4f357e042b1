#include "render/palette_picture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velmarine::render;

namespace velmarine {
namespace {

const std::vector<Rgb> kPalette = {{10, 20, 30}, {200, 100, 0}, {0, 0, 0}, {255, 255, 255}, {1, 2, 3}};

// A 5 x 5 cell of palette indexes 1 to 4, each pixel its own place in the pattern.
std::vector<std::uint8_t> Cell() {
  std::vector<std::uint8_t> cell(25);
  for (std::size_t i = 0; i < cell.size(); ++i) cell[i] = static_cast<std::uint8_t>(1 + (i * 7) % 4);
  return cell;
}

Picture CellAsRgb(const std::vector<std::uint8_t>& cell) {
  Picture picture(5, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) picture.SetPixel(x, y, kPalette[cell[static_cast<std::size_t>(y * 5 + x)]]);
  return picture;
}

struct CellPlace {
  const char* Name;
  int X;
  int Y;
};

class PalettePictureDraw : public ::testing::TestWithParam<CellPlace> {};

// A cell drawn at any place, inside, across each edge or outside, leaves the
// pixels an RGB picture's Draw leaves.
TEST_P(PalettePictureDraw, ClipsAsTheRgbPictureDoes) {
  const CellPlace& place = GetParam();
  const std::vector<std::uint8_t> cell = Cell();
  PalettePicture indexed;
  indexed.Reset(11, 7, kPalette, 0);
  ColourSet colours;
  for (const std::uint8_t index : cell) colours.set(index);
  indexed.DrawCell(cell.data(), 5, colours, place.X, place.Y);

  Picture expected(11, 7, kPalette[0]);
  expected.Draw(CellAsRgb(cell), place.X, place.Y);
  EXPECT_EQ(indexed.ToRgb(), expected);
  EXPECT_EQ(indexed.Width(), 11);
  EXPECT_EQ(indexed.Height(), 7);
  EXPECT_TRUE(indexed.Used().test(0));
}

INSTANTIATE_TEST_SUITE_P(Places, PalettePictureDraw,
                         ::testing::Values(CellPlace{"Inside", 3, 1}, CellPlace{"TopLeftCorner", -2, -3},
                                           CellPlace{"BottomRightCorner", 9, 5}, CellPlace{"LeftEdge", -4, 2},
                                           CellPlace{"RightEdge", 10, 0}, CellPlace{"BelowTheBottom", 2, 7},
                                           CellPlace{"LeftOfThePicture", -5, 1}, CellPlace{"FarAway", -900, 4000}),
                         [](const ::testing::TestParamInfo<CellPlace>& info) { return std::string(info.param.Name); });

TEST(PalettePicture, ResetReusesThePictureForANewSizeAndFill) {
  PalettePicture indexed;
  indexed.Reset(4, 3, kPalette, 2);
  const std::vector<std::uint8_t> cell(4, 4);
  ColourSet four;
  four.set(4);
  indexed.DrawCell(cell.data(), 2, four, 0, 0);
  EXPECT_TRUE(indexed.Used().test(4));

  indexed.Reset(6, 2, kPalette, 3);
  EXPECT_EQ(indexed.ToRgb(), Picture(6, 2, kPalette[3]));
  ColourSet onlyFill;
  onlyFill.set(3);
  EXPECT_EQ(indexed.Used(), onlyFill);

  indexed.Reset(0, 5, kPalette, 3);
  EXPECT_TRUE(indexed.Empty());
  EXPECT_TRUE(indexed.Used().none());
}

}  // namespace
}  // namespace velmarine
