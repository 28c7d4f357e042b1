/*
 * These tests cover the caption font: lenient UTF-8 decoding, loading the Tahoma 8 face or its
 * fallback, measuring a text box, drawing on a Picture, clipping, anti-aliased outline faces and
 * the error for a missing file. The drawing tests fill the picture with red first, so any pixel
 * the font touched shows up as a change. The only state the tests share is the three colour
 * constants.
 */
#include "render/caption_font.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace velmarine::io;
using namespace velmarine::render;

namespace velmarine {
namespace {

// Red never occurs in black-on-white text, so a pixel that is still red was not drawn.
constexpr Rgb kRed{200, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// A well-formed UTF-8 sequence decodes to its code point. Any other byte becomes the code point
// with the same value, so decoding never fails.
TEST(DecodeUtf8Lenient, DecodesUtf8AndTakesOtherBytesAsLatin1) {
  EXPECT_EQ(DecodeUtf8Lenient("Game.d64"), U"Game.d64");
  EXPECT_EQ(DecodeUtf8Lenient("\xC3\xA4\xE2\x82\xAC"), U"\u00E4\u20AC");  // UTF-8 a-umlaut, euro
  EXPECT_EQ(DecodeUtf8Lenient("\xE4x"), U"\u00E4x");                      // a Latin-1 a-umlaut
  // C0 80 would be an overlong form of U+0000, so each byte is taken on its own.
  EXPECT_EQ(DecodeUtf8Lenient("\xC0\x80"), U"\u00C0\u0080");              // overlong: not UTF-8
  EXPECT_EQ(DecodeUtf8Lenient("\xED\xA0\x80"), U"\u00ED\u00A0\u0080");    // a surrogate: not UTF-8
  EXPECT_EQ(DecodeUtf8Lenient("\xE2\x82"), U"\u00E2\u0082");              // cut short
  EXPECT_EQ(DecodeUtf8Lenient(""), U"");
}

TEST(CaptionFont, Regular8IsTahomaAtAnElevenPixelEm) {
  Result<CaptionFont> font = CaptionFont::LoadRegular8();
  ASSERT_TRUE(font) << font.Error;
  // The file check comes after loading, so loading must also succeed without the Tahoma file;
  // FamilyName then names the fallback face.
  if (!std::filesystem::exists("/usr/share/wine/fonts/tahoma.ttf"))
    GTEST_SKIP() << "fonts-wine is not installed; captions use " << font->FamilyName();
  EXPECT_EQ(font->FamilyName(), "Tahoma");
  // Windows' Tahoma 8 at 96 dpi: 11 above the baseline, 2 below.
  const TextBox box = font->Measure("temp.d64");
  EXPECT_EQ(box.Ascent, 11);
  // Height is ascent plus descent: 11 + 2.
  EXPECT_EQ(box.Height, 13);
  EXPECT_GT(box.Width, 30);
  EXPECT_LT(box.Width, 60);
  // Drawn from the face's own 11-pixel bitmaps: crisp, black or white only.
  Picture picture(box.Width, box.Height, kRed);
  font->Draw(picture, 0, 0, "temp.d64", kBlack, kWhite);
  int black = 0;
  for (int y = 0; y < box.Height; ++y)
    for (int x = 0; x < box.Width; ++x) {
      const Rgb p = picture.Pixel(x, y);
      EXPECT_TRUE(p == kBlack || p == kWhite) << x << "," << y;
      black += p == kBlack;
    }
  // Over 20 black pixels shows that glyphs were drawn and not only the background.
  EXPECT_GT(black, 20);
}

TEST(CaptionFont, DrawsOnAnOpaqueBoxAndNowhereElse) {
  Result<CaptionFont> font = CaptionFont::LoadRegular8();
  ASSERT_TRUE(font);
  Picture picture(120, 40, kRed);
  const TextBox box = font->Draw(picture, 10, 5, "Wizball.d64", kBlack, kWhite);
  ASSERT_GT(box.Width, 0);
  int ink = 0;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const Rgb p = picture.Pixel(x, y);
      const bool inBox = x >= 10 && x < 10 + box.Width && y >= 5 && y < 5 + box.Height;
      if (!inBox) {
        EXPECT_EQ(p, kRed) << x << "," << y;
      } else {
        // Unlike the bitmap face above, grey levels are allowed here, but hue is not.
        EXPECT_TRUE(p.R == p.G && p.G == p.B) << x << "," << y;  // grey levels of black on white
        if (p.R < 100) ++ink;
      }
    }
  }
  EXPECT_GT(ink, 20);
}

TEST(CaptionFont, ClipsAtThePictureEdges) {
  Result<CaptionFont> font = CaptionFont::LoadRegular8();
  ASSERT_TRUE(font);
  Picture picture(20, 8, kRed);
  // One origin is negative and one sits near the right edge, and the bytes FF FE decode as
  // Latin-1. Draw must stay inside the picture.
  font->Draw(picture, -5, -6, "A long caption that runs off.d64", kBlack, kWhite);
  font->Draw(picture, 15, 4, "\xFF\xFE odd bytes", kBlack, kWhite);
  // The check that matters is that both Draw calls return without writing out of range.
  EXPECT_EQ(picture.Width(), 20);
}

TEST(CaptionFont, OutlineFacesAreDrawnAntiAliased) {
  const std::string dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(dejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  Result<CaptionFont> font = CaptionFont::LoadFile(dejaVu, 11);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->FamilyName(), "DejaVu Sans");
  Picture picture(100, 20, kWhite);
  font->Draw(picture, 0, 0, "Sphere.d64", kBlack, kWhite);
  int greys = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 100; ++x) greys += picture.Pixel(x, y).R > 0 && picture.Pixel(x, y).R < 255;
  EXPECT_GT(greys, 10);
}

TEST(CaptionFont, RejectsAFileThatIsNoFont) {
  const Result<CaptionFont> font = CaptionFont::LoadFile("/nonexistent/font.ttf", 11);
  EXPECT_FALSE(font);
  // The error must name the path that failed.
  EXPECT_NE(font.Error.find("/nonexistent/font.ttf"), std::string::npos);
}

}  // namespace
}  // namespace velmarine
