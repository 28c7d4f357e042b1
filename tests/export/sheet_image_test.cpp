#include "export/sheet_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "render/png_writer.h"

using namespace velmarine::exporting;
using namespace velmarine::io;
using namespace velmarine::render;

namespace velmarine {
namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kC64Blue{57, 57, 222};

// A listing-like picture: C64 blue with a lighter diagonal so that position
// mistakes show.
Picture Listing(int width, int height) {
  Picture picture(width, height, kC64Blue);
  for (int y = 0; y < height; ++y) picture.SetPixel(y % width, y, Rgb{152, 155, 246});
  return picture;
}

CaptionFont& Font() {
  static Result<CaptionFont> font = CaptionFont::LoadRegular8();
  if (!font) ADD_FAILURE() << "no caption font installed";
  return *font;
}

bool HasDarkPixel(const Picture& picture, int x, int y, int width, int height) {
  for (int j = y; j < y + height; ++j)
    for (int i = x; i < x + width; ++i)
      if (picture.Pixel(i, j).R < 128) return true;
  return false;
}

struct FitCase {
  int width, height;
  ListingSize expected;
};

void PrintTo(const FitCase& c, std::ostream* os) {
  *os << c.width << " x " << c.height << " -> " << c.expected.Width << " x " << c.expected.Height;
}

class FittedListingSizeTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittedListingSizeTest, FollowsTheCutRule) {
  const FitCase c = GetParam();
  EXPECT_EQ(FittedListingSize(c.width, c.height), c.expected) << c.width << " x " << c.height;
}

INSTANTIATE_TEST_SUITE_P(Sizes, FittedListingSizeTest,
                         ::testing::Values(FitCase{228, 30, {228, 30}},    // short listings keep their size
                                           FitCase{228, 340, {228, 340}},  // exactly fits
                                           FitCase{228, 341, {227, 340}},  // one off each way
                                           FitCase{228, 400, {168, 340}},  // 60 off both dimensions
                                           FitCase{228, 567, {1, 340}},    // the last height the cut leaves a width for
                                           FitCase{228, 568, {136, 340}},  // no width left: in proportion instead
                                           FitCase{228, 1174, {66, 340}},  // a full 144-entry directory
                                           FitCase{228, 8191, {9, 340}},   // not yet reduced
                                           FitCase{228, 8222, {28, 340}},  // reduced to 2730 first
                                           FitCase{0, 30, {0, 0}}, FitCase{228, 0, {0, 0}}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(FitListingToSheet, KeepsShortListingsPixelForPixel) {
  const Picture listing = Listing(228, 30);
  EXPECT_EQ(FitListingToSheet(listing), listing);
}

TEST(FitListingToSheet, ResizesToTheFittedSize) {
  const Picture cut = FitListingToSheet(Listing(228, 400));
  EXPECT_EQ(cut.Width(), 168);
  EXPECT_EQ(cut.Height(), 340);
  const Picture proportional = FitListingToSheet(Listing(228, 9000));
  EXPECT_EQ(proportional.Width(), 28);
  EXPECT_EQ(proportional.Height(), 340);
  // Smooth resizing of a uniform area keeps its colour.
  EXPECT_EQ(proportional.Pixel(20, 300), kC64Blue);
  EXPECT_TRUE(FitListingToSheet(Picture()).Empty());
}

TEST(SheetImage, StartsWhiteAndPlacesAShortListingAtTheTopWithItsCaption) {
  SheetImage sheet;
  EXPECT_EQ(sheet.Pixels().Width(), 456);
  EXPECT_EQ(sheet.Pixels().Height(), 765);
  EXPECT_FALSE(sheet.HasListings());
  EXPECT_EQ(sheet.Pixels(), Picture(456, 765, kWhite));

  const Picture listing = Listing(228, 30);
  EXPECT_EQ(sheet.Add(listing, "GAME.D64", &Font()), (SheetPlacement{0, 15}));
  const Picture& p = sheet.Pixels();
  // One-pixel black frame on the listing's own edge pixels.
  for (int x = 0; x < 228; ++x) {
    EXPECT_EQ(p.Pixel(x, 15), kBlack);
    EXPECT_EQ(p.Pixel(x, 44), kBlack);
  }
  for (int y = 15; y < 45; ++y) {
    EXPECT_EQ(p.Pixel(0, y), kBlack);
    EXPECT_EQ(p.Pixel(227, y), kBlack);
  }
  // Inside the frame the listing itself, unchanged.
  EXPECT_EQ(p.Copy(1, 16, 226, 28), listing.Copy(1, 1, 226, 28));
  EXPECT_EQ(p.Pixel(228, 20), kWhite);
  EXPECT_EQ(p.Pixel(100, 45), kWhite);
  // The caption: dark text in the band above the listing, starting 10 pixels in.
  EXPECT_TRUE(HasDarkPixel(p, 10, 1, 80, 14));
  EXPECT_FALSE(HasDarkPixel(p, 0, 0, 9, 15));
  EXPECT_FALSE(HasDarkPixel(p, 0, 0, 456, 1));
  EXPECT_EQ(sheet.NextY(), 15 + 30 + 15);
}

TEST(SheetImage, StacksTwoTallListingsPerColumnAndFillsUpAfterFour) {
  SheetImage sheet;
  const Picture listing = Listing(218, 340);
  EXPECT_FALSE(sheet.IsFullFor(340));
  EXPECT_EQ(sheet.Add(listing, "1.D64", &Font()), (SheetPlacement{0, 15}));
  EXPECT_FALSE(sheet.IsFullFor(340));
  EXPECT_EQ(sheet.Add(listing, "2.D64", &Font()), (SheetPlacement{0, 370}));
  EXPECT_FALSE(sheet.IsFullFor(340));  // the first column is full, the second still free
  EXPECT_EQ(sheet.Add(listing, "3.D64", &Font()), (SheetPlacement{230, 15}));
  EXPECT_TRUE(sheet.InSecondColumn());
  EXPECT_FALSE(sheet.IsFullFor(340));
  EXPECT_EQ(sheet.Add(listing, "4.D64", &Font()), (SheetPlacement{230, 370}));
  EXPECT_TRUE(sheet.IsFullFor(340));  // the fifth needs a new sheet
  EXPECT_FALSE(sheet.IsFullFor(40));  // while a short one still fits at the bottom (725 + 40 = 765)
  EXPECT_EQ(sheet.ListingCount(), 4);

  const Picture& p = sheet.Pixels();
  EXPECT_EQ(p.Pixel(0, 370), kBlack);
  EXPECT_EQ(p.Pixel(230, 709), kBlack);          // bottom frame line of the fourth
  EXPECT_EQ(p.Pixel(240, 725), kWhite);          // nothing below it
  EXPECT_TRUE(HasDarkPixel(p, 240, 1, 60, 14));  // captions of both columns
  EXPECT_TRUE(HasDarkPixel(p, 240, 356, 60, 14));

  sheet.Clear();
  EXPECT_EQ(sheet.Pixels(), Picture(456, 765, kWhite));
  EXPECT_FALSE(sheet.HasListings());
  EXPECT_FALSE(sheet.InSecondColumn());
  EXPECT_EQ(sheet.Add(listing, "5.D64", &Font()), (SheetPlacement{0, 15}));
}

TEST(SheetImage, ASecondColumnListingLosesItsTwoRightmostColumns) {
  SheetImage sheet;
  const Picture tall = Listing(228, 340);
  sheet.Add(tall, "", nullptr);
  sheet.Add(tall, "", nullptr);
  EXPECT_EQ(sheet.Add(tall, "", nullptr), (SheetPlacement{230, 15}));
  // Sheet column 455 shows listing column 225; its frame column 227 is off the sheet.
  for (int y = 16; y < 354; ++y) EXPECT_EQ(sheet.Pixels().Pixel(455, y), tall.Pixel(225, y - 15)) << y;
}

TEST(SheetImage, AListingThatDoesNotFitTheFirstColumnStartsTheSecond) {
  SheetImage sheet;
  sheet.Add(Listing(228, 300), "A", &Font());                                       // 15..314, next at 330
  EXPECT_EQ(sheet.Add(Listing(228, 300), "B", &Font()), (SheetPlacement{0, 330}));  // ends at 629
  // 645 + 200 > 765: second column.
  EXPECT_EQ(sheet.Add(Listing(228, 200), "C", &Font()), (SheetPlacement{230, 15}));
}

TEST(SheetImage, CaptionsLookRight) {
  // Writes a sample sheet for a person to look at.
  SheetImage sheet;
  sheet.Add(FitListingToSheet(Listing(228, 120)), "Giana Sisters (1987)(Rainbow Arts).d64", &Font());
  sheet.Add(FitListingToSheet(Listing(228, 400)), "ÄÖÜ äöü ß.d64", &Font());
  sheet.Add(FitListingToSheet(Listing(228, 900)), "tall listing.d64", &Font());
  const std::string dir = VELMARINE_TEST_OUTPUT_DIR "/pdf-export/";
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(SavePng(sheet.Pixels(), dir + "sample-sheet.png").Ok());
}

}  // namespace
}  // namespace velmarine
