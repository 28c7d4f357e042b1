#include "render/file_view_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/chargen_rom.h"

namespace velmarine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 10 PRINT"{clr}A" as SAVE writes it at $0801, then the end mark.
const Bytes kClearProgram = {0x01, 0x08, 0x0B, 0x08, 0x0A, 0x00, 0x99, '"', 0x93, 'A', '"', 0x00, 0x00, 0x00};

ViewSettings Settings(CharacterSet set, ColourScheme colours, ViewScale scale) {
  ViewSettings v;
  v.Charset = set;
  v.Colours = colours;
  v.Scale = scale;
  return v;
}

class FileViewPictureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { glyphs_ = new GlyphImages(LoadGlyphImages()); }
  static void TearDownTestSuite() {
    delete glyphs_;
    glyphs_ = nullptr;
  }

  // Whether cell (column, row) of a whole-view picture shows the ROM's glyph
  // `code` of the set, in the sheet's colours, scaled to g.
  static ::testing::AssertionResult CellShowsRomGlyph(const Picture& picture, const std::vector<std::uint8_t>& rom,
                                                      int set, const test::SheetColours& colours, int column, int row,
                                                      int g, int code) {
    const int x0 = ViewPictureMargin(g) + column * g;
    const int y0 = ViewPictureMargin(g) + row * g;
    for (int y = 0; y < g; ++y)
      for (int x = 0; x < g; ++x)
        if (picture.Pixel(x0 + x, y0 + y) != test::ExpectedGlyphPixel(rom, set, colours, code, x * 8 / g, y * 8 / g))
          return ::testing::AssertionFailure() << "cell " << column << "," << row << " is not glyph " << code;
    return ::testing::AssertionSuccess();
  }

  static GlyphImages* glyphs_;
};

GlyphImages* FileViewPictureTest::glyphs_ = nullptr;

TEST_F(FileViewPictureTest, BasicListingShowsQuotedControlsAsLISTDoes) {
  const std::vector<std::uint8_t> rom = test::ReadChargenRom();
  VELMARINE_REQUIRE_ROM(rom);
  const ViewScreen screen = LayOutView(BasicView(kClearProgram, BasicDialect::V2));
  ASSERT_EQ(screen.Rows.size(), 1U);
  // "10 PRINT" then the quote, {clr} as a reverse heart, "A" and the quote.
  const std::vector<int> codes = {49, 48, 32, 16, 18, 9, 14, 20, 34, 83 + 128, 1, 34};
  struct Look {
    ViewSettings Settings;
    int Set;
    test::SheetColours Colours;
  };
  for (const Look& look :
       {Look{Settings(CharacterSet::UpperCase, ColourScheme::C64, ViewScale::X1), 0, test::kUpperC64},
        Look{Settings(CharacterSet::LowerCase, ColourScheme::BlackWhite, ViewScale::X2), 1, test::kBlackWhite}}) {
    const Picture picture = RenderView(screen, look.Settings, *glyphs_);
    const int g = look.Settings.CellSize();
    EXPECT_EQ(picture.Width(), 40 * g + g);
    EXPECT_EQ(picture.Height(), g + g);
    for (std::size_t i = 0; i < codes.size(); ++i)
      EXPECT_TRUE(CellShowsRomGlyph(picture, rom, look.Set, look.Colours, static_cast<int>(i), 0, g, codes[i]));
    EXPECT_TRUE(CellShowsRomGlyph(picture, rom, look.Set, look.Colours, 12, 0, g, 32)) << "blank after the line";
  }
}

TEST_F(FileViewPictureTest, LongLinesWrapAtFortyColumnsAndTextReverseTakesEffect) {
  Bytes text(45, 'A');
  text[40] = 'B';
  text.insert(text.end(), {0x0D, 0x12, 'R', 0x92, 'N'});
  const ViewScreen screen = LayOutView(TextView(text));
  ASSERT_EQ(screen.Rows.size(), 3U);
  EXPECT_EQ(screen.Rows[0].size(), 40U);
  EXPECT_EQ(screen.Rows[1], (std::vector<std::uint16_t>{2, 1, 1, 1, 1}));
  // {rvs on} and {rvs off} take no cell; the R between them is reversed.
  EXPECT_EQ(screen.Rows[2], (std::vector<std::uint16_t>{18 + 128, 14}));
}

TEST_F(FileViewPictureTest, RowsDrawnAloneMatchTheWholePicture) {
  Bytes text;
  for (int line = 0; line < 30; ++line) {
    for (int i = 0; i <= line % 7; ++i) text.push_back(static_cast<std::uint8_t>('A' + line % 26));
    text.push_back(0x0D);
  }
  const ViewScreen screen = LayOutView(TextView(text));
  const ViewSettings view = Settings(CharacterSet::UpperCase, ColourScheme::C64, ViewScale::X2);
  const Picture whole = RenderView(screen, view, *glyphs_);
  const int g = view.CellSize();
  const Picture strip = RenderViewRows(screen, view, *glyphs_, 10, 5);
  EXPECT_EQ(strip, whole.Copy(0, ViewPictureMargin(g) + 10 * g, whole.Width(), 5 * g));
  // Rows past the end are not there.
  EXPECT_EQ(RenderViewRows(screen, view, *glyphs_, 28, 5).Height(), 2 * g);
}

TEST_F(FileViewPictureTest, HexLinesAreWiderThanTheScreenAndDoNotWrap) {
  Bytes file(40, 0x41);
  const ViewScreen screen = LayOutView(HexView(file, true));
  EXPECT_EQ(screen.Columns, 72);
  ASSERT_EQ(screen.Rows.size(), 4U);  // the load address and three lines of bytes
  EXPECT_EQ(screen.Rows[1].size(), 72U);
  EXPECT_EQ(ViewPictureWidth(screen, 8), 72 * 8 + 8);
}

}  // namespace
}  // namespace velmarine
