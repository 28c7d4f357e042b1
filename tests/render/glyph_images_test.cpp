/*
 * These tests check the embedded glyph sheets, which are stored as TGA files, and how they are
 * decoded and cut into 8 x 8 images. Each sheet is compared with the character ROM in that sheet's
 * colours. The images are also rescaled and restored. kSheets ties each sheet file number to its
 * character set, its colours and its first image index. Tests that need the ROM skip when the
 * corpus is missing.
 */
#include "render/glyph_images.h"

#include <gtest/gtest.h>

#include <cstring>

#include "render/chargen_rom.h"
#include "resources/glyph_sheet_files.h"

using namespace velmarine::io;
using namespace velmarine::render;

namespace velmarine {
namespace {

using test::ExpectedGlyphPixel;
using test::SheetColours;

// One embedded sheet and where its 256 images land in GlyphImages.
struct SheetCase {
  int Number;
  int Set;  // 0 upper, 1 lower
  SheetColours Colours;
  // The indices run 0, 256, 513 and 769. Index 512 is left spare between the lower C64 sheet and
  // the black-and-white sheets.
  int FirstImage;  // first glyph image cut from it
};
// This order must match the sheets array in HoldTheCharacterRomInTheSheetColours, which pairs the
// two by index k.
const SheetCase kSheets[] = {
    {1001, 0, test::kUpperC64, 0},
    {2001, 1, test::kLowerC64, 256},
    {1000, 0, test::kBlackWhite, 513},
    {2000, 1, test::kBlackWhite, 769},
};

TEST(GlyphSheetFiles, AreCompleteUncompressedTgaFiles) {
  for (const SheetCase& s : kSheets) {
    const std::span<const unsigned char> f = resources::GlyphSheetFile(s.Number);
    // 49196 is 18 header bytes, plus 256 x 64 pixels at three bytes each, plus the 26-byte footer,
    // which starts at 49196 - 26 = 49170.
    ASSERT_EQ(f.size(), 49196u) << s.Number;
    const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 64, 0, 24, 0};
    EXPECT_EQ(std::memcmp(f.data(), header, 18), 0) << s.Number;
    const unsigned char footer[26] = {0,   0,   0,   0,   0,   0,   0,   0,   'T', 'R', 'U', 'E', 'V',
                                      'I', 'S', 'I', 'O', 'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0};
    EXPECT_EQ(std::memcmp(f.data() + 49170, footer, 26), 0) << s.Number;
  }
  // An unknown sheet number yields an empty span instead of failing.
  EXPECT_TRUE(resources::GlyphSheetFile(1002).empty());
}

TEST(GlyphSheets, HoldTheCharacterRomInTheSheetColours) {
  const std::vector<std::uint8_t> rom = test::ReadChargenRom();
  VELMARINE_REQUIRE_ROM(rom);
  const Result<GlyphSheets> loaded = LoadGlyphSheets();
  ASSERT_TRUE(loaded.Ok()) << loaded.Error;
  const Picture* sheets[] = {&loaded->UpperC64, &loaded->LowerC64, &loaded->UpperBlackWhite, &loaded->LowerBlackWhite};
  for (int k = 0; k < 4; ++k) {
    const SheetCase& s = kSheets[k];
    const Picture& sheet = *sheets[k];
    ASSERT_EQ(sheet.Width(), 256);
    ASSERT_EQ(sheet.Height(), 64);
    int mismatches = 0;
    // A sheet is 32 glyphs across and 8 down. For example, code 33 sits at pixel (8, 8).
    for (int code = 0; code < 256; ++code)
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          mismatches += sheet.Pixel(8 * (code % 32) + x, 8 * (code / 32) + y) !=
                        ExpectedGlyphPixel(rom, s.Set, s.Colours, code, x, y);
    EXPECT_EQ(mismatches, 0) << "sheet " << s.Number;
  }
}

// Glyph 128 is at column 128 % 32 = 0 and row 128 / 32 = 4, so its row 5 is sheet row 37.
TEST(GlyphSheets, KeepTheRomQuirkOfTheReversedAtSign) {
  // Row 5 of glyph 128 is 0x99 in the ROM, not the inverse of glyph 0's 0x62.
  const Result<GlyphSheets> loaded = LoadGlyphSheets();
  ASSERT_TRUE(loaded.Ok());
  const Rgb light = test::kUpperC64.LightReverse;
  const Rgb dark = test::kUpperC64.Background;
  const Rgb expected[8] = {light, dark, dark, light, light, dark, dark, light};  // 1001 1001
  for (int x = 0; x < 8; ++x) EXPECT_EQ(loaded->UpperC64.Pixel(x, 32 + 5), expected[x]) << x;
}

TEST(CutGlyphSheets, CutsEveryImageFromItsSheetCell) {
  const std::vector<std::uint8_t> rom = test::ReadChargenRom();
  VELMARINE_REQUIRE_ROM(rom);
  const GlyphImages images = LoadGlyphImages();
  for (const SheetCase& s : kSheets) {
    for (int code = 0; code < 256; ++code) {
      // The image index is the sheet's first image plus the code. For example, code 1 of the lower
      // C64 sheet is image 257.
      const Picture& image = images[s.FirstImage + code];
      ASSERT_EQ(image.Width(), 8);
      ASSERT_EQ(image.Height(), 8);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          ASSERT_EQ(image.Pixel(x, y), ExpectedGlyphPixel(rom, s.Set, s.Colours, code, x, y))
              << "image " << s.FirstImage + code;
    }
  }
}

TEST(CutGlyphSheets, SpareImage512IsPlainBackground) {
  const GlyphImages images = LoadGlyphImages();
  // The spare slot is filled with the lower C64 background, not left empty.
  EXPECT_EQ(images[512], Picture(8, 8, test::kLowerC64.Background));
}

TEST(CutGlyphSheets, ImagesOfEmptySheetsAreStillEightByEight) {
  // Missing sheets must not leave images of another size or read outside.
  const GlyphImages images = CutGlyphSheets(GlyphSheets{});
  EXPECT_EQ(images[0], Picture(8, 8, test::kUpperC64.Background));
  EXPECT_EQ(images[1024], Picture(8, 8, test::kBlackWhite.Background));
}

TEST(GlyphImages, RescaleReplicatesPixelsAndComesBackUnchanged) {
  GlyphImages images = LoadGlyphImages();
  const GlyphImages original = images;
  // Going to 16 turns each source pixel into a 2 x 2 block, so pixel (x, y) comes from (x / 2, y /
  // 2).
  images.RescaleTo(16);
  for (int index : {0, 1, 160, 512, 770, 1024}) {
    ASSERT_EQ(images[index].Width(), 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(images[index].Pixel(x, y), original[index].Pixel(x / 2, y / 2));
  }
  // Scaling back to 8 must restore every image exactly, so rescaling must keep the 8 x 8 sources.
  images.RescaleTo(8);
  for (int index = 0; index < GlyphImages::kCount; ++index) ASSERT_EQ(images[index], original[index]) << index;
}

}  // namespace
}  // namespace velmarine
