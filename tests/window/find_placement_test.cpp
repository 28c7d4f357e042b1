#include "window/find_placement.h"

#include <gtest/gtest.h>

#include <string>

using namespace velmarine::window;

namespace velmarine {
namespace {

// The main window (820 x 585 and a title bar) with its listing on the left and its queue on the right.
constexpr ScreenRect Window(int x, int y) { return {x, y, 822, 610}; }
constexpr ScreenRect Listing(int x, int y) { return {x + 12, y + 70, 478, 490}; }
constexpr ScreenRect Queue(int x, int y) { return {x + 509, y + 345, 296, 120}; }

struct PlaceCase {
  const char* name;
  ScreenRect screen;
  int windowX, windowY;
  ScreenRect expected;
};

class FindDialogPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(FindDialogPlace, CoversNeitherTheListingNorTheQueueWhenTheScreenAllows) {
  const PlaceCase& c = GetParam();
  const ScreenRect place = PlaceFindDialog(c.screen, Window(c.windowX, c.windowY), Listing(c.windowX, c.windowY),
                                           Queue(c.windowX, c.windowY), 560, 440);
  EXPECT_EQ(place, c.expected) << place.X << "," << place.Y;
  EXPECT_TRUE(place.Inside(c.screen));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FindDialogPlace,
    ::testing::Values(
        PlaceCase{"RightOfTheWindow", {0, 0, 1920, 1080}, 100, 100, {930, 100, 560, 440}},
        PlaceCase{"LeftWhenTheWindowIsAtTheRight", {0, 0, 1920, 1080}, 1090, 100, {522, 100, 560, 440}},
        PlaceCase{"SlidesUpToFitBeside", {0, 0, 1920, 1080}, 100, 800, {930, 640, 560, 440}},
        PlaceCase{"BelowOnATallNarrowScreen", {0, 0, 1080, 1920}, 100, 100, {100, 718, 560, 440}},
        // 1280 x 1024 with the window in the middle: no room beside, below or above; the top right corner is clear.
        PlaceCase{"TheCornerClearOfBoth", {0, 0, 1280, 1024}, 229, 207, {720, 0, 560, 440}},
        PlaceCase{"TheScreensRightEdgeWhenNothingIsClear", {0, 0, 1024, 768}, 100, 80, {464, 80, 560, 440}}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmarine
