#include "render/tga_reader.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velmarine::io;
using namespace velmarine::render;

namespace velmarine {
namespace {

// A TGA file of width x height whose pixel (x, y) (y from the top) is
// (10 x, 10 y, 7), stored in the given row order and depth.
std::vector<std::uint8_t> MakeTga(int width, int height, bool topRowFirst, int bits = 24, int idLength = 0) {
  std::vector<std::uint8_t> f(18, 0);
  f[0] = static_cast<std::uint8_t>(idLength);
  f[2] = 2;
  f[12] = static_cast<std::uint8_t>(width);
  f[13] = static_cast<std::uint8_t>(width >> 8);
  f[14] = static_cast<std::uint8_t>(height);
  f[15] = static_cast<std::uint8_t>(height >> 8);
  f[16] = static_cast<std::uint8_t>(bits);
  f[17] = topRowFirst ? 0x20 : 0;
  f.insert(f.end(), static_cast<std::size_t>(idLength), 'x');
  for (int row = 0; row < height; ++row) {
    const int y = topRowFirst ? row : height - 1 - row;
    for (int x = 0; x < width; ++x) {
      f.push_back(7);                                  // blue
      f.push_back(static_cast<std::uint8_t>(10 * y));  // green
      f.push_back(static_cast<std::uint8_t>(10 * x));  // red
      if (bits == 32) f.push_back(255);
    }
  }
  return f;
}

void ExpectPattern(const Picture& p, int width, int height) {
  ASSERT_EQ(p.Width(), width);
  ASSERT_EQ(p.Height(), height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      EXPECT_EQ(p.Pixel(x, y), (Rgb{static_cast<std::uint8_t>(10 * x), static_cast<std::uint8_t>(10 * y), 7}));
}

TEST(TgaReader, ReadsBothRowOrdersDepthsAndSkipsTheId) {
  struct Case {
    bool topRowFirst;
    int bits;
    int idLength;
  };
  for (const Case c : {Case{false, 24, 0}, Case{true, 24, 0}, Case{false, 32, 0}, Case{false, 24, 5}}) {
    const Result<Picture> r = ReadTga(MakeTga(3, 4, c.topRowFirst, c.bits, c.idLength));
    ASSERT_TRUE(r.Ok()) << r.Error;
    ExpectPattern(*r, 3, 4);
  }
}

TEST(TgaReader, EveryTruncationIsAnError) {
  const std::vector<std::uint8_t> file = MakeTga(4, 3, false);
  for (std::size_t size = 0; size < file.size(); ++size) {
    const std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<long>(size));
    const Result<Picture> r = ReadTga(cut);
    EXPECT_FALSE(r.Ok()) << "size " << size;
    EXPECT_FALSE(r.Value.has_value());
  }
}

TEST(TgaReader, RejectsForeignFiles) {
  std::vector<std::uint8_t> rle = MakeTga(2, 2, false);
  rle[2] = 10;  // run-length encoded
  EXPECT_NE(ReadTga(rle).Error.find("image type 10"), std::string::npos);

  std::vector<std::uint8_t> sixteen = MakeTga(2, 2, false);
  sixteen[16] = 16;
  EXPECT_FALSE(ReadTga(sixteen).Ok());

  std::vector<std::uint8_t> noWidth = MakeTga(2, 2, false);
  noWidth[12] = 0;
  EXPECT_FALSE(ReadTga(noWidth).Ok());

  // A huge size in the header, with little data behind it, must not allocate or read.
  std::vector<std::uint8_t> huge = MakeTga(2, 2, false);
  huge[12] = huge[13] = huge[14] = huge[15] = 0x3F;
  EXPECT_FALSE(ReadTga(huge).Ok());
}

}  // namespace
}  // namespace velmarine
