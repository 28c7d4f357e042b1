/*
 * These tests cover RenderListing, which draws a DirectoryListing into a Picture from glyph
 * images. They check picture sizes, where each cell lands, colours, how many footer codes are
 * drawn, clipping, the order of observer calls, and that nothing happens without a disk name. The
 * fixture loads the glyph images once per suite into original_. Each test object gets its own copy
 * in glyphs_, because rendering may rescale the images it is given, as the last test implies.
 * CellShows always compares against the unscaled originals.
 */
#include "render/listing_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/chargen_rom.h"
#include "render/hello_listing.h"

using namespace velmarine::disk;
using namespace velmarine::render;
using namespace velmarine::text;

namespace velmarine {
namespace {

constexpr Rgb kC64Blue{57, 57, 222};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

using test::HelloListing;
using test::Repeat;

// Each flag only switches away from the defaults: upper case, C64 colours and 1X. Any scale other
// than 2 stays at 1X.
ViewSettings Settings(bool lowerCase, bool blackWhite, int scale) {
  ViewSettings v;
  if (lowerCase) v.UseLowerCaseSet();
  if (blackWhite) v.UseBlackWhite();
  if (scale == 2) v.UseScale2x();
  return v;
}

class ListingRendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { original_ = new GlyphImages(LoadGlyphImages()); }
  static void TearDownTestSuite() {
    delete original_;
    original_ = nullptr;
  }

  // Renders with a fresh copy of the 1X glyph images.
  Picture Render(const DirectoryListing& listing, const ViewSettings& view) {
    Picture bitmap;
    EXPECT_TRUE(RenderListing("disk.d64", listing, view, glyphs_, bitmap));
    return bitmap;
  }

  // Whether the g x g cell at (x, y) shows glyph image `index` scaled up from 8 x 8.
  static ::testing::AssertionResult CellShows(const Picture& bitmap, int x, int y, int g, int index) {
    const Picture& glyph = (*original_)[index];
    for (int dy = 0; dy < g; ++dy)
      for (int dx = 0; dx < g; ++dx)
        if (bitmap.Pixel(x + dx, y + dy) != glyph.Pixel(dx * 8 / g, dy * 8 / g))
          return ::testing::AssertionFailure()
                 << "cell at " << x << "," << y << " differs from glyph image " << index << " at " << dx << "," << dy;
    return ::testing::AssertionSuccess();
  }

  static GlyphImages* original_;
  // gtest builds a new fixture for each test, so rescaling in one test cannot reach another.
  GlyphImages glyphs_ = *original_;
};

GlyphImages* ListingRendererTest::original_ = nullptr;

TEST_F(ListingRendererTest, PictureSizes) {
  struct Case {
    int lastEntry;
    bool noEntryRows;
    int scale;
    int width, height;
  };
  // At 1X, each entry row adds 8 pixels: with LastEntry 29 the height is 30 + 29 * 8 = 262.
  // LastEntry -1 leaves one row fewer, and NoEntryRows takes off one more, giving 22 and then 14.
  // At 2X every value doubles.
  const Case cases[] = {
      {0, false, 1, 228, 30},   {0, false, 2, 456, 60},      {-1, false, 1, 228, 22}, {-1, false, 2, 456, 44},
      {-1, true, 1, 228, 14},   {-1, true, 2, 456, 28},      {0, true, 1, 228, 22},   {29, false, 1, 228, 262},
      {29, false, 2, 456, 524}, {1024, false, 1, 228, 8222},
  };
  for (const Case& c : cases) {
    DirectoryListing listing = HelloListing();
    listing.LastEntry = c.lastEntry;
    listing.NoEntryRows = c.noEntryRows;
    // Each extra slot up to LastEntry is filled with entry 0's columns so every row has content.
    // The last case reaches slot 1024.
    for (int slot = 1; slot <= c.lastEntry; ++slot)
      listing.Entries[static_cast<std::size_t>(slot)] = listing.Entries[0];
    const Picture bitmap = Render(listing, Settings(false, false, c.scale));
    EXPECT_EQ(bitmap.Width(), c.width) << c.lastEntry << " " << c.noEntryRows << " " << c.scale;
    EXPECT_EQ(bitmap.Height(), c.height) << c.lastEntry << " " << c.noEntryRows << " " << c.scale;
  }
}

// Every code lands in its cell, and every pixel outside the drawn cells is
// background, at both scales and in both colour schemes.
TEST_F(ListingRendererTest, CellsSitOnTheGridAndTheRestIsBackground) {
  const DirectoryListing listing = HelloListing();
  for (int scale : {1, 2})
    for (bool blackWhite : {false, true}) {
      const ViewSettings view = Settings(false, blackWhite, scale);
      const Picture bitmap = Render(listing, view);
      const int g = 8 * scale;
      const int offset = GlyphOffset(CharacterSet::UpperCase, view.Colours);
      // This marks every pixel of each cell checked. Afterwards, any pixel left unmarked must be
      // background.
      std::vector<bool> covered(static_cast<std::size_t>(bitmap.Width() * bitmap.Height()));
      auto expectCell = [&](int x, int y, int code) {
        // The offset picks the block of images for the set and colours. It is 0 for upper case in
        // C64 colours.
        EXPECT_TRUE(CellShows(bitmap, x, y, g, code + offset)) << "scale " << scale;
        for (int dy = 0; dy < g; ++dy)
          for (int dx = 0; dx < g; ++dx) covered[static_cast<std::size_t>((y + dy) * bitmap.Width() + x + dx)] = true;
      };
      // The header row starts at y 4 and each later row one cell lower: 4 + 8 = 12 at 1X and 4 +
      // 16 = 20 at 2X.
      const int entryY = scale == 1 ? 12 : 20;
      const int footerY = scale == 1 ? 20 : 36;
      // Cells start at x 2. The name column starts at cell 5 and the type column at cell 24.
      for (int i = 0; i < 26; ++i) expectCell(2 + i * g, 4, listing.HeaderLine[static_cast<std::size_t>(i)]);
      const DirectoryEntry& e = listing.Entries[0];
      for (int i = 0; i < 3; ++i) expectCell(2 + i * g, entryY, e.BlocksColumn[static_cast<std::size_t>(i)]);
      for (int i = 0; i < 18; ++i) expectCell(2 + 5 * g + i * g, entryY, e.NameColumn[static_cast<std::size_t>(i)]);
      for (int i = 0; i < 4; ++i) expectCell(2 + 24 * g + i * g, entryY, e.TypeColumn[static_cast<std::size_t>(i)]);
      // Only 16 footer codes are checked, which matches the default count drawn (see
      // OnlySixteenFooterCodesAreDrawn).
      for (int i = 0; i < 16; ++i) expectCell(2 + i * g, footerY, listing.FooterLine[static_cast<std::size_t>(i)]);

      const Rgb background = blackWhite ? kWhite : kC64Blue;
      int stray = 0;
      for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
          if (!covered[static_cast<std::size_t>(y * bitmap.Width() + x)]) stray += bitmap.Pixel(x, y) != background;
      EXPECT_EQ(stray, 0) << "scale " << scale << (blackWhite ? " black/white" : " C64");
    }
}

TEST_F(ListingRendererTest, UpperCaseC64DrawsTheRomLetterA) {
  const std::vector<std::uint8_t> rom = test::ReadChargenRom();
  VELMARINE_REQUIRE_ROM(rom);
  // Screen code 1 as the first letter of the name: the cell at (2 + 40 + 8, 12).
  DirectoryListing listing = HelloListing();
  // Position 1, after the opening quote, gets code 1. That cell is at x 2 + 5 * 8 + 8 = 50.
  listing.Entries[0].NameColumn.Set(1, 1);
  const Picture bitmap = Render(listing, Settings(false, false, 1));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // This is the light colour for glyphs 0-127 of the upper C64 sheet.
      const Rgb expected = test::RomPixel(rom, 0, 1, x, y) ? Rgb{152, 155, 246} : kC64Blue;
      ASSERT_EQ(bitmap.Pixel(50 + x, 12 + y), expected) << x << "," << y;
    }
}

TEST_F(ListingRendererTest, ReverseBlankInBlackAndWhiteIsASolidBlackCell) {
  const Picture bitmap = Render(HelloListing(), Settings(false, true, 1));
  // Header code 20 is the reverse blank 160.
  EXPECT_EQ(bitmap.Copy(2 + 20 * 8, 4, 8, 8), Picture(8, 8, kBlack));
  const Picture twice = Render(HelloListing(), Settings(true, true, 2));
  // In lower case at 2X, the reverse blank is also a solid cell of twice the size.
  EXPECT_EQ(twice.Copy(2 + 20 * 16, 4, 16, 16), Picture(16, 16, kBlack));
}

TEST_F(ListingRendererTest, LowerCaseBlackAndWhiteCodeOneIsImage770) {
  const std::vector<std::uint8_t> rom = test::ReadChargenRom();
  VELMARINE_REQUIRE_ROM(rom);
  DirectoryListing listing = HelloListing();
  listing.Entries[0].NameColumn.Set(1, 1);
  const Picture bitmap = Render(listing, Settings(true, true, 1));
  // 770 is the first lower black-and-white image (769) plus code 1.
  EXPECT_TRUE(CellShows(bitmap, 50, 12, 8, 770));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(bitmap.Pixel(50 + x, 12 + y), test::RomPixel(rom, 1, 1, x, y) ? kBlack : kWhite);
}

TEST_F(ListingRendererTest, SwitchingScalesBackGivesTheSamePicture) {
  const DirectoryListing listing = HelloListing();
  for (bool lowerCase : {false, true})
    for (bool blackWhite : {false, true}) {
      const Picture first = Render(listing, Settings(lowerCase, blackWhite, 1));
      const Picture twice = Render(listing, Settings(lowerCase, blackWhite, 2));
      EXPECT_EQ(twice.Width(), 456);
      // Rendering at 1X after 2X with the same glyphs_ must match the first picture, so the round
      // trip through rescaling keeps every image.
      EXPECT_EQ(Render(listing, Settings(lowerCase, blackWhite, 1)), first);
    }
}

TEST_F(ListingRendererTest, PdfScaleLockForcesOneX) {
  ViewSettings view = Settings(false, false, 2);
  // The lock overrides the requested 2X.
  view.PdfScaleLock = true;
  const Picture locked = Render(HelloListing(), view);
  EXPECT_EQ(locked, Render(HelloListing(), Settings(false, false, 1)));
}

TEST_F(ListingRendererTest, OnlySixteenFooterCodesAreDrawn) {
  DirectoryListing listing = HelloListing();
  // Reverse blanks are solid black in black and white, so the white cells show that positions 16
  // and 17 are not drawn.
  listing.FooterLine.Set(16, 160);  // would be a solid cell if drawn
  listing.FooterLine.Set(17, 160);
  const Picture bitmap = Render(listing, Settings(false, true, 1));
  EXPECT_EQ(bitmap.Copy(2 + 16 * 8, 20, 8, 8), Picture(8, 8, kWhite));
  EXPECT_EQ(bitmap.Copy(2 + 17 * 8, 20, 8, 8), Picture(8, 8, kWhite));
}

TEST_F(ListingRendererTest, AFooterOfMoreCodesIsDrawnWhole) {
  // "1328 BLOCKS FREE." of a D71: the decoder says 17 codes are shown.
  DirectoryListing listing = HelloListing();
  listing.FooterLine.Set(16, 160);
  listing.FooterLine.Set(17, 160);
  // A count of 17 draws position 16 but still not 17.
  listing.FooterCodesShown = 17;
  const Picture bitmap = Render(listing, Settings(false, true, 1));
  EXPECT_NE(bitmap.Copy(2 + 16 * 8, 20, 8, 8), Picture(8, 8, kWhite));
  EXPECT_EQ(bitmap.Copy(2 + 17 * 8, 20, 8, 8), Picture(8, 8, kWhite));
}

TEST_F(ListingRendererTest, NoEntryRowsPutsTheFooterUnderTheHeader) {
  DirectoryListing listing = HelloListing();
  listing.NoEntryRows = true;
  const Picture bitmap = Render(listing, Settings(false, false, 1));
  ASSERT_EQ(bitmap.Height(), 22);
  // The footer moves up to y 12, where the entry row would otherwise be.
  EXPECT_TRUE(CellShows(bitmap, 2, 12, 8, listing.FooterLine[0]));
}

TEST_F(ListingRendererTest, AFooterRowBelowThePictureIsClipped) {
  // No entry rows and no entry: the picture is 14 high, the footer row starts at 12.
  DirectoryListing listing = HelloListing();
  listing.LastEntry = -1;
  listing.NoEntryRows = true;
  listing.FooterLine.Set(0, 160);
  for (int scale : {1, 2}) {
    const Picture bitmap = Render(listing, Settings(false, true, scale));
    ASSERT_EQ(bitmap.Height(), 14 * scale);
    const int g = 8 * scale;
    // The footer starts at 12 or 20, but the picture is only 14 or 28 high, so just the top 2 or 8
    // rows of the reverse blank remain, all black.
    const int footerY = 4 + g;
    for (int y = footerY; y < bitmap.Height(); ++y)
      for (int x = 2; x < 2 + g; ++x) ASSERT_EQ(bitmap.Pixel(x, y), kBlack);
  }
}

TEST_F(ListingRendererTest, GlyphIndexPastTheLastImageDrawsNothing) {
  DirectoryListing listing = HelloListing();
  // Code 320 is past the 256 codes of a set.
  listing.HeaderLine.Set(3, 320);  // disk-name byte 0x80
  // Lower case, black and white: 320 + 256 + 513 = 1089, no such image.
  const Picture bitmap = Render(listing, Settings(true, true, 1));
  EXPECT_EQ(bitmap.Copy(2 + 3 * 8, 4, 8, 8), Picture(8, 8, kWhite));
  // Upper case, C64 colours: image 320 exists and is drawn.
  const Picture upper = Render(listing, Settings(false, false, 1));
  // With offset 0 the final index 320 exists, so only the final image index decides whether a cell
  // is drawn, not the code alone.
  EXPECT_TRUE(CellShows(upper, 2 + 3 * 8, 4, 8, 320));
}

TEST_F(ListingRendererTest, MissingCodesLeaveTheirCellsBlank) {
  DirectoryListing listing = HelloListing();
  listing.Entries[0].TypeColumn = ListingLine::FromCodeDump("016");
  const Picture bitmap = Render(listing, Settings(false, false, 1));
  // The type column starts at x 2 + 24 * 8. Its three missing codes leave blue background.
  EXPECT_TRUE(CellShows(bitmap, 2 + 192, 12, 8, 16));
  EXPECT_EQ(bitmap.Copy(2 + 192 + 8, 12, 24, 8), Picture(24, 8, kC64Blue));
}

TEST_F(ListingRendererTest, AFiveDigitBlockCountIsDrawnWholeBeforeTheName) {
  DirectoryListing listing = HelloListing();
  // Five digits fill cells 0-4, the last of which would otherwise be blank before the name.
  listing.Entries[0].BlocksColumn = ListingLine::FromCodeDump("054.053.053.051.053");  // 65535
  for (int scale : {1, 2}) {
    const Picture bitmap = Render(listing, Settings(false, false, scale));
    const int g = 8 * scale;
    EXPECT_EQ(bitmap.Width(), 228 * scale) << "the picture keeps its width";
    for (int i = 0; i < 5; ++i)
      EXPECT_TRUE(CellShows(bitmap, 2 + i * g, 4 + g, g, listing.Entries[0].BlocksColumn[static_cast<std::size_t>(i)]))
          << "digit " << i << " at scale " << scale;
    EXPECT_TRUE(CellShows(bitmap, 2 + 5 * g, 4 + g, g, 34)) << "the name's quote stays in its place";
  }
}

// The observer records the calls in order as text. It also keeps the address it was shown, to
// check that this is the caller's bitmap.
class RecordingObserver : public ViewObserver {
 public:
  void ViewResized(int width, int height) override {
    events.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
  }
  void BitmapReady(const Picture& bitmap) override {
    events.push_back("show " + std::to_string(bitmap.Width()) + "x" + std::to_string(bitmap.Height()));
    shown = &bitmap;
  }
  std::vector<std::string> events;
  const Picture* shown = nullptr;
};

TEST_F(ListingRendererTest, TellsTheViewItsSizeThenShowsTheBitmap) {
  RecordingObserver observer;
  Picture bitmap;
  ASSERT_TRUE(RenderListing("a.d64", HelloListing(), Settings(false, false, 2), glyphs_, bitmap, observer));
  // The resize must come before the show, and both report the 2X size.
  EXPECT_EQ(observer.events, (std::vector<std::string>{"resize 456x60", "show 456x60"}));
  EXPECT_EQ(observer.shown, &bitmap);
}

TEST_F(ListingRendererTest, DoesNothingWithoutACurrentDisk) {
  RecordingObserver observer;
  const Picture previous(3, 3, kBlack);
  Picture bitmap = previous;
  // An empty disk name makes RenderListing return false, leave the bitmap as it was and send no
  // events.
  EXPECT_FALSE(RenderListing("", HelloListing(), Settings(false, false, 2), glyphs_, bitmap, observer));
  EXPECT_EQ(bitmap, previous);
  EXPECT_TRUE(observer.events.empty());
  // The images are still 8 wide, so the early return happens before any rescaling.
  EXPECT_EQ(glyphs_[1].Width(), 8);  // not even rescaled
}

}  // namespace
}  // namespace velmarine
