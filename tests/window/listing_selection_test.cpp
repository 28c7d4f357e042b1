// The listing's entries selected by clicks and keys, and opened in the viewer.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/d64_builder.h"
#include "support/file_blocks.h"
#include "support/image_builders.h"
#include "window/entry_file.h"
#include "window/fake_window_view.h"
#include "window/window_controller.h"

using namespace velmarine::render;
using namespace velmarine::text;
using namespace velmarine::window;

namespace velmarine {
namespace {

using Key = WindowController::ListingKey;
using Bytes = std::vector<std::uint8_t>;

const Bytes& kProgram = test::HelloBasicProgram();
using test::PutOneBlockFile;

class ListingSelectionTest : public ::testing::Test {
 protected:
  test::TempDir dir{"listing-selection"};
  test::FakeWindowView view;
  WindowController controller{view};

  // A disk of five files shown as a click in the browser shows it; FILE1 a
  // BASIC program, FILE2 a text file.
  void SetUp() override {
    test::D64Builder disk;
    disk.DiskName("SELECT").Files(5);
    PutOneBlockFile(disk, 0, 1, kProgram);
    disk.At(test::D64Builder::SectorOffset(1) + 32 + 2) = 0x81;  // FILE2 is a SEQ file
    PutOneBlockFile(disk, 1, 2, Bytes{'H', 'E', 'L', 'L', 'O', 0x0D});
    disk.WriteTo(dir.File("select.d64"));
    controller.Start();
    view.directory = dir.path() + "/";
    view.selected = "select.d64";
    controller.HandleWidgetEvent(WidgetId::FileBrowser, WidgetEventType::Change);
    ASSERT_EQ(controller.App().CurrentDiskPath, dir.File("select.d64"));
  }

  // The point in the middle of entry slot's row at the scale g.
  static int RowY(int slot, int g = 8) { return 4 + (slot + 1) * g + g / 2; }
};

TEST_F(ListingSelectionTest, AClickOnARowSelectsItsEntryAndMarksIt) {
  EXPECT_EQ(controller.SelectedEntry(), -1);
  controller.HandleListingClick(50, RowY(2), false);
  EXPECT_EQ(controller.SelectedEntry(), 2);
  EXPECT_EQ(view.markTop, 4 + 3 * 8);
  EXPECT_EQ(view.markHeight, 8);
  // The header, the footer and the margin beside the picture select nothing.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{50, 6}, {50, RowY(5)}, {300, RowY(1)}, {50, 1}}) {
    controller.HandleListingClick(x, y, false);
    EXPECT_EQ(controller.SelectedEntry(), 2) << x << "," << y;
  }
  EXPECT_TRUE(view.viewed.empty()) << "a single click opens nothing";
  // At 2X the rows are twice as high.
  controller.HandleWidgetEvent(WidgetId::Scale2xButton);
  EXPECT_EQ(view.markTop, 4 + 3 * 16) << "the mark follows the scale";
  controller.HandleListingClick(100, RowY(4, 16), false);
  EXPECT_EQ(controller.SelectedEntry(), 4);
  EXPECT_EQ(view.markHeight, 16);
}

struct KeyCase {
  std::string Name;
  int StartSlot;  // -1: nothing selected
  std::vector<Key> Keys;
  int Selected;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.Name; }

class ListingKeysTest : public ListingSelectionTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ListingKeysTest, KeysMoveTheSelection) {
  const KeyCase& c = GetParam();
  if (c.StartSlot >= 0) controller.HandleListingClick(50, RowY(c.StartSlot), false);
  for (const Key key : c.Keys) controller.HandleListingKey(key);
  EXPECT_EQ(controller.SelectedEntry(), c.Selected);
  if (c.Selected >= 0) {
    EXPECT_EQ(view.markTop, 4 + (c.Selected + 1) * 8);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ListingKeysTest,
                         ::testing::Values(KeyCase{"DownFromNoneTakesTheFirst", -1, {Key::Down}, 0},
                                           KeyCase{"UpFromNoneTakesTheLast", -1, {Key::Up}, 4},
                                           KeyCase{"Down", 1, {Key::Down, Key::Down}, 3},
                                           KeyCase{"Up", 3, {Key::Up}, 2},
                                           KeyCase{"DownStopsAtTheLast", 3, {Key::Down, Key::Down, Key::Down}, 4},
                                           KeyCase{"UpStopsAtTheFirst", 1, {Key::Up, Key::Up}, 0},
                                           KeyCase{"Home", 3, {Key::Home}, 0}, KeyCase{"End", 1, {Key::End}, 4},
                                           KeyCase{"EnterWithNoneOpensNothing", -1, {Key::Enter}, -1}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.Name; });

TEST_F(ListingSelectionTest, EnterAndADoubleClickOpenTheFileInTheViewer) {
  controller.HandleListingClick(50, RowY(0), true);
  ASSERT_EQ(view.viewed.size(), 1U);
  EXPECT_EQ(view.viewed[0].Name, "FILE1");
  EXPECT_EQ(view.viewed[0].Type, "PRG");
  EXPECT_EQ(view.viewed[0].Kind, ViewedFile::Program);
  EXPECT_EQ(view.viewed[0].Bytes, kProgram);
  EXPECT_EQ(view.viewed[0].Blocks, 1);
  EXPECT_EQ(view.viewed[0].ReadError, "");
  controller.HandleListingKey(Key::Down);
  controller.HandleListingKey(Key::Enter);
  ASSERT_EQ(view.viewed.size(), 2U);
  EXPECT_EQ(view.viewed[1].Name, "FILE2");
  EXPECT_EQ(view.viewed[1].Type, "SEQ");
  EXPECT_EQ(view.viewed[1].Kind, ViewedFile::Text);
  EXPECT_EQ(view.viewed[1].Bytes, (Bytes{'H', 'E', 'L', 'L', 'O', 0x0D}));
  EXPECT_EQ(view.viewed[1].ReadError, "");
  EXPECT_TRUE(view.messages.empty());
}

TEST_F(ListingSelectionTest, AFileThatStopsEarlyOpensWithItsReason) {
  controller.HandleListingClick(50, RowY(2), true);  // FILE3's chain starts at 17/0, a block of zeros
  ASSERT_EQ(view.viewed.size(), 1U);
  EXPECT_FALSE(view.viewed[0].ReadError.empty());
}

TEST_F(ListingSelectionTest, TheViewerFollowsTheViewOptions) {
  controller.HandleListingClick(50, RowY(0), true);
  controller.HandleWidgetEvent(WidgetId::LowerSetButton);
  ASSERT_TRUE(view.viewerLook.has_value());
  EXPECT_EQ(view.viewerLook->Charset, CharacterSet::LowerCase);
  controller.HandleWidgetEvent(WidgetId::BlackWhiteButton);
  EXPECT_EQ(view.viewerLook->Colours, ColourScheme::BlackWhite);
}

TEST_F(ListingSelectionTest, AnotherDiskShownClearsTheSelection) {
  test::D64Builder().DiskName("OTHER").Files(2).WriteTo(dir.File("other.d64"));
  controller.HandleListingClick(50, RowY(3), false);
  view.selected = "other.d64";
  controller.HandleWidgetEvent(WidgetId::FileBrowser, WidgetEventType::Change);
  EXPECT_EQ(controller.SelectedEntry(), -1);
  EXPECT_EQ(view.markHeight, 0);
  // A row past the new disk's entries selects nothing.
  controller.HandleListingClick(50, RowY(3), false);
  EXPECT_EQ(controller.SelectedEntry(), -1);
}

// The viewer shows a file of the disk the window shows, or nothing: it stays
// while that disk shows (shown again too), and closes when another disk, a
// disk that cannot be shown, or no disk takes its place.
TEST_F(ListingSelectionTest, TheViewerClosesWhenTheWindowShowsAnotherDisk) {
  test::D64Builder().DiskName("OTHER").Files(2).WriteTo(dir.File("other.d64"));
  test::WriteBytes(Bytes(100, 0), dir.File("broken.d64"));
  const auto show = [&](const std::string& name) {
    view.selected = name;
    controller.HandleWidgetEvent(WidgetId::FileBrowser, WidgetEventType::Change);
  };
  for (const char* next : {"other.d64", "broken.d64"}) {
    show("select.d64");
    controller.HandleListingClick(50, RowY(0), true);
    ASSERT_TRUE(view.viewerOpen);
    show("select.d64");
    EXPECT_TRUE(view.viewerOpen) << "the same disk shown again keeps its file in view";
    show(next);
    EXPECT_FALSE(view.viewerOpen) << next;
  }
  // The queue emptied: no disk shows.
  show("select.d64");
  controller.HandleListingClick(50, RowY(1), true);
  ASSERT_TRUE(view.viewerOpen);
  controller.HandleWidgetEvent(WidgetId::RemoveAllButton);
  EXPECT_TRUE(controller.App().CurrentDiskPath.empty());
  EXPECT_FALSE(view.viewerOpen);
}

}  // namespace
}  // namespace velmarine
