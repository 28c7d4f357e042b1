#include "render/picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

using namespace velmarine::render;

namespace velmarine {
namespace {

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kWhite{255, 255, 255};

// A picture whose every pixel differs: (x, y) holds (x, y, x + y).
Picture Gradient(int width, int height) {
  Picture p(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      p.SetPixel(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x + y)});
  return p;
}

// Counts the pixels of one colour.
int CountOf(const Picture& p, Rgb colour) {
  int n = 0;
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) n += p.Pixel(x, y) == colour;
  return n;
}

TEST(Picture, StoresRowsTightlyAsRgbTopRowFirst) {
  Picture p(3, 2, kWhite);
  p.SetPixel(2, 1, {10, 20, 30});
  EXPECT_EQ(p.Stride(), 9u);
  EXPECT_EQ(p.Row(1), p.Data() + 9);
  const std::uint8_t* last = p.Data() + 9 + 6;
  EXPECT_EQ(last[0], 10);
  EXPECT_EQ(last[1], 20);
  EXPECT_EQ(last[2], 30);
  EXPECT_EQ(CountOf(p, kWhite), 5);
}

TEST(Picture, NonPositiveSizeIsEmpty) {
  EXPECT_TRUE(Picture(0, 5).Empty());
  EXPECT_TRUE(Picture(5, -1).Empty());
  EXPECT_EQ(Picture(0, 5).Width(), 0);
  EXPECT_TRUE(Picture(4, 4).ResizedNearest(0, 3).Empty());
  EXPECT_TRUE(Picture().ResizedSmooth(3, 3).Empty());
}

TEST(Picture, PixelAccessOutsideIsHarmless) {
  Picture p(2, 2, kRed);
  p.SetPixel(-1, 0, kBlue);
  p.SetPixel(2, 0, kBlue);
  p.SetPixel(0, 2, kBlue);
  EXPECT_EQ(CountOf(p, kRed), 4);
  EXPECT_EQ(p.Pixel(5, 5), Rgb{});
}

TEST(Picture, FillRectIsClipped) {
  Picture p(4, 4, kWhite);
  p.FillRect(-2, 2, 4, 10, kRed);  // covers columns 0-1 of rows 2-3
  EXPECT_EQ(CountOf(p, kRed), 4);
  EXPECT_EQ(p.Pixel(1, 3), kRed);
  EXPECT_EQ(p.Pixel(2, 3), kWhite);
  p.FillRect(10, 10, 3, 3, kBlue);
  p.FillRect(0, 0, -3, 3, kBlue);
  EXPECT_EQ(CountOf(p, kBlue), 0);
}

TEST(Picture, BoxDrawsTheFourEdges) {
  Picture p(5, 4, kWhite);
  p.DrawBox(0, 0, 5, 4, kRed);
  EXPECT_EQ(CountOf(p, kRed), 14);  // the perimeter of 5 x 4
  EXPECT_EQ(p.Pixel(2, 1), kWhite);
  EXPECT_EQ(p.Pixel(2, 2), kWhite);
  EXPECT_EQ(p.Pixel(4, 3), kRed);
}

// A one-pixel line from (x0, y0) to (x1, y1), both ends included, clipped
// (Bresenham, clipped pixel by pixel): the tests draw shapes with it.
void DrawLine(Picture& picture, int x0, int y0, int x1, int y1, Rgb colour) {
  long long x = x0, y = y0;
  const long long dx = std::llabs(static_cast<long long>(x1) - x0);
  const long long dy = -std::llabs(static_cast<long long>(y1) - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  long long error = dx + dy;
  for (;;) {
    picture.SetPixel(static_cast<int>(x), static_cast<int>(y), colour);
    if (x == x1 && y == y1) break;
    const long long twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}

TEST(Picture, LineIncludesBothEndsAndClips) {
  Picture p(5, 5, kWhite);
  DrawLine(p, 0, 0, 4, 4, kRed);
  EXPECT_EQ(CountOf(p, kRed), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(p.Pixel(i, i), kRed);
  DrawLine(p, 4, 0, 4, 0, kBlue);  // a single point
  EXPECT_EQ(p.Pixel(4, 0), kBlue);
  DrawLine(p, -10, 2, 20, 2, kGreen);  // across and beyond both edges
  EXPECT_EQ(CountOf(p, kGreen), 5);
}

TEST(Picture, CopyTakesTheRegionAndFillsWhatLiesOutside) {
  const Picture g = Gradient(6, 4);
  const Picture c = g.Copy(4, 2, 4, 4, kBlue);
  ASSERT_EQ(c.Width(), 4);
  ASSERT_EQ(c.Height(), 4);
  EXPECT_EQ(c.Pixel(0, 0), g.Pixel(4, 2));
  EXPECT_EQ(c.Pixel(1, 1), g.Pixel(5, 3));
  EXPECT_EQ(c.Pixel(2, 0), kBlue);
  EXPECT_EQ(c.Pixel(0, 2), kBlue);
  EXPECT_EQ(CountOf(c, kBlue), 12);
  EXPECT_EQ(CountOf(g.Copy(0, 64, 8, 8, kBlue), kBlue), 64);  // wholly outside
}

TEST(Picture, DrawIsOpaqueAndClippedOnEverySide) {
  const Picture source = Gradient(3, 3);
  struct Case {
    int x, y;
  };
  for (const Case c : {Case{-1, -1}, Case{3, 3}, Case{-2, 3}, Case{3, -2}, Case{-5, 0}, Case{0, 9}}) {
    Picture target(5, 5, kWhite);
    target.Draw(source, c.x, c.y);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) {
        const bool covered = x >= c.x && x < c.x + 3 && y >= c.y && y < c.y + 3;
        EXPECT_EQ(target.Pixel(x, y), covered ? source.Pixel(x - c.x, y - c.y) : kWhite)
            << "at " << x << "," << y << " drawn at " << c.x << "," << c.y;
      }
  }
}

TEST(Picture, DrawRegionClipsTheSourceRegion) {
  const Picture source = Gradient(4, 4);
  Picture target(4, 4, kWhite);
  target.DrawRegion(source, 2, 2, 5, 5, 0, 0);  // only a 2 x 2 part exists
  EXPECT_EQ(target.Pixel(0, 0), source.Pixel(2, 2));
  EXPECT_EQ(target.Pixel(1, 1), source.Pixel(3, 3));
  EXPECT_EQ(CountOf(target, kWhite), 12);
  target.DrawRegion(source, -1, -1, 2, 2, 2, 2);  // the source's (0,0) lands at (3,3)
  EXPECT_EQ(target.Pixel(3, 3), source.Pixel(0, 0));
  EXPECT_EQ(target.Pixel(2, 2), kWhite);
}

TEST(Picture, DrawOntoItselfHandlesOverlap) {
  Picture p = Gradient(4, 4);
  const Picture before = p;
  p.DrawRegion(p, 0, 0, 4, 3, 0, 1);  // shift down by one row
  for (int y = 1; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(p.Pixel(x, y), before.Pixel(x, y - 1));
}

TEST(Picture, NearestResizeReplicatesAndShrinksBack) {
  const Picture g = Gradient(8, 8);
  const Picture big = g.ResizedNearest(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(big.Pixel(x, y), g.Pixel(x / 2, y / 2));
  EXPECT_EQ(big.ResizedNearest(8, 8), g);
  EXPECT_EQ(g.ResizedNearest(8, 8), g);
}

TEST(Picture, SmoothResizeBlendsBetweenNeighbours) {
  Picture p(2, 1);
  p.SetPixel(0, 0, {0, 0, 0});
  p.SetPixel(1, 0, {200, 100, 40});
  const Picture wide = p.ResizedSmooth(4, 1);
  // Pixel centres 0.5 and 2.5 of 4 map to -0.25 (clamped) and 0.75 of 2.
  EXPECT_EQ(wide.Pixel(0, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(wide.Pixel(1, 0), (Rgb{50, 25, 10}));
  EXPECT_EQ(wide.Pixel(2, 0), (Rgb{150, 75, 30}));
  EXPECT_EQ(wide.Pixel(3, 0), (Rgb{200, 100, 40}));
}

TEST(Picture, SmoothResizeKeepsFlatAreasAndSameSize) {
  const Picture g = Gradient(9, 7);
  EXPECT_EQ(g.ResizedSmooth(9, 7), g);
  const Picture flat(228, 8191, kBlue);
  const Picture small = flat.ResizedSmooth(228, 2730);
  EXPECT_EQ(small.Height(), 2730);
  EXPECT_EQ(CountOf(small, kBlue), 228 * 2730);
}

// The smooth resize, pixel by pixel as the sleeves' listings were first
// resized: each output pixel's centre mapped onto the source's, its four
// neighbours blended in 1/256 steps, the sum rounded once.
Rgb SmoothPixel(const Picture& source, int width, int height, int x, int y) {
  const auto sample = [](int from, int to, int i) {
    const long long numerator = (2LL * i + 1) * from - to;
    const long long position = numerator <= 0 ? 0 : numerator * 256 / (2LL * to);
    const int index = static_cast<int>(position >> 8);
    if (index >= from - 1) return std::pair<int, int>{from - 1, 0};
    return std::pair<int, int>{index, static_cast<int>(position & 255)};
  };
  const auto [sx, wx] = sample(source.Width(), width, x);
  const auto [sy, wy] = sample(source.Height(), height, y);
  const Rgb a = source.Pixel(sx, sy);
  const Rgb b = source.Pixel(std::min(sx + 1, source.Width() - 1), sy);
  const Rgb c = source.Pixel(sx, std::min(sy + 1, source.Height() - 1));
  const Rgb d = source.Pixel(std::min(sx + 1, source.Width() - 1), std::min(sy + 1, source.Height() - 1));
  const auto blend = [&](int pa, int pb, int pc, int pd) {
    const int upper = pa * (256 - wx) + pb * wx;
    const int lower = pc * (256 - wx) + pd * wx;
    return static_cast<std::uint8_t>((upper * (256 - wy) + lower * wy + 32768) >> 16);
  };
  return {blend(a.R, b.R, c.R, d.R), blend(a.G, b.G, c.G, d.G), blend(a.B, b.B, c.B, d.B)};
}

// Every pixel of a smooth resize, shrunk and grown on each axis from pictures
// of every colour, as the pixel-by-pixel blend gives it.
TEST(Picture, SmoothResizeGivesEachPixelItsFourNeighboursBlend) {
  std::srand(11);
  const std::pair<int, int> sizes[][2] = {{{228, 400}, {168, 340}}, {{228, 700}, {138, 340}}, {{5, 3}, {17, 11}},
                                          {{1, 1}, {3, 2}},         {{9, 1}, {4, 1}},         {{1, 9}, {1, 20}},
                                          {{37, 23}, {37, 9}},      {{64, 64}, {63, 65}}};
  for (const auto& [from, to] : sizes) {
    Picture source(from.first, from.second);
    for (int y = 0; y < source.Height(); ++y)
      for (int x = 0; x < source.Width(); ++x)
        source.SetPixel(x, y,
                        {static_cast<std::uint8_t>(std::rand()), static_cast<std::uint8_t>(std::rand()),
                         static_cast<std::uint8_t>(std::rand())});
    const Picture resized = source.ResizedSmooth(to.first, to.second);
    ASSERT_EQ(resized.Width(), to.first);
    ASSERT_EQ(resized.Height(), to.second);
    for (int y = 0; y < to.second; ++y)
      for (int x = 0; x < to.first; ++x)
        ASSERT_EQ(resized.Pixel(x, y), SmoothPixel(source, to.first, to.second, x, y))
            << from.first << "x" << from.second << " to " << to.first << "x" << to.second << " at " << x << "," << y;
  }
}

}  // namespace
}  // namespace velmarine
