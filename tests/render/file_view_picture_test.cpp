#include "render/file_view_picture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "render/chargen_rom.h"

using namespace velmarine::render;
using namespace velmarine::text;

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

// A listing's picture: the screen codes of its rows as the C64 shows them,
// each cell drawn with the character ROM's glyph.
struct PictureCase {
  std::string Name;
  Bytes File;
  BasicDialect Dialect;
  std::vector<std::vector<int>> Rows;  // screen codes
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.Name; }

// Screen codes of plain text: letters 1-26, digits and signs as themselves.
std::vector<int> Codes(std::string_view text) {
  std::vector<int> codes;
  for (const char c : text) codes.push_back(c >= 'A' && c <= 'Z' ? c - 'A' + 1 : c);
  return codes;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// One line numbered 10 at $0801 (or $1C01), then the end mark.
Bytes OneLine(const Bytes& text, std::uint16_t load = 0x0801) {
  Bytes file = {static_cast<std::uint8_t>(load & 0xFF), static_cast<std::uint8_t>(load >> 8)};
  const unsigned next = load + 4 + static_cast<unsigned>(text.size()) + 1;
  file.insert(file.end(), {static_cast<std::uint8_t>(next & 0xFF), static_cast<std::uint8_t>(next >> 8), 10, 0});
  file.insert(file.end(), text.begin(), text.end());
  file.insert(file.end(), {0, 0, 0});
  return file;
}

class BasicPictureTest : public FileViewPictureTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(BasicPictureTest, ShowsTheGlyphsLISTShows) {
  const std::vector<std::uint8_t> rom = test::ReadChargenRom();
  VELMARINE_REQUIRE_ROM(rom);
  const PictureCase& c = GetParam();
  const ViewScreen screen = LayOutView(BasicView(c.File, c.Dialect));
  ASSERT_EQ(screen.Rows.size(), c.Rows.size());
  const Picture picture = RenderView(screen, ViewSettings{}, *glyphs_);
  for (std::size_t r = 0; r < c.Rows.size(); ++r) {
    ASSERT_EQ(screen.Rows[r].size(), c.Rows[r].size()) << "row " << r;
    for (std::size_t i = 0; i < c.Rows[r].size(); ++i) {
      EXPECT_EQ(screen.Rows[r][i], c.Rows[r][i]) << "row " << r << " cell " << i;
      EXPECT_TRUE(CellShowsRomGlyph(picture, rom, 0, test::kUpperC64, static_cast<int>(i), static_cast<int>(r), 8,
                                    c.Rows[r][i]));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BasicPictureTest,
    ::testing::Values(
        // Quoted control bytes as reverse glyphs: {clr} a reverse heart, {rvs on} a reverse R, {wht} a reverse E.
        PictureCase{"QuotedControls",
                    OneLine({0x99, '"', 0x93, 0x12, 0x05, 0xC1, '"'}),
                    BasicDialect::V2,
                    {Join({Codes("10 PRINT\""), {83 + 128, 18 + 128, 5 + 128, 65, 34}})}},
        PictureCase{"Pi", OneLine({0x99, 0xFF}), BasicDialect::V2, {Join({Codes("10 PRINT"), {94}})}},
        PictureCase{"ShiftedRemTextV2", OneLine({0x8F, 0xC1, 0xCD}), BasicDialect::V2, {Codes("10 REMATNFOR")}},
        PictureCase{"ShiftedRemTextV70",
                    OneLine({0x8F, 0xC1, 0xFE}, 0x1C01),
                    BasicDialect::V70,
                    {Join({Codes("10 REM"), {65, 126}})}},
        PictureCase{"V70PrefixedToken", OneLine({0xFE, 0x25}, 0x1C01), BasicDialect::V70, {Codes("10 FAST")}},
        // A line longer than the screen goes on in the next row.
        PictureCase{"LongLineWraps",
                    OneLine(Bytes(45, 'A')),
                    BasicDialect::V2,
                    {Join({Codes("10 "), std::vector<int>(37, 1)}), std::vector<int>(8, 1)}},
        PictureCase{"StopsWithItsNote",
                    OneLine({0x8F, 0xCC}),
                    BasicDialect::V2,
                    {Codes("10 REM"), Codes("?SYNTAX  ERROR: LIST STOPS AT $CC IN LIN"), Codes("E 10")}}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace velmarine
