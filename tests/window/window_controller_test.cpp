#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/about_text.h"
#include "app/web_links.h"
#include "fake_window_view.h"
#include "support/d64_builder.h"
#include "window/window_controller.h"

namespace velmarine {
namespace {

namespace fs = std::filesystem;
using W = WidgetId;
using Shown = test::FakeWindowView::Shown;

// A folder of disks shared by every case:
//   alpha.d64, beta.D64   two disks
//   small.d64             99,999 bytes: the loader declines it
//   old.d64s/             a folder whose name passes the D64-name test
//   sub/gamma.d64         a disk one level down
class DiskFolder {
 public:
  DiskFolder() {
    test::D64Builder().DiskName("ALPHA").HiddenText("HELLO ALPHA").Files(3).WriteTo(dir_.File("alpha.d64"));
    test::D64Builder().DiskName("BETA").HiddenText("BETA TEXT").Files(20).WriteTo(dir_.File("beta.D64"));
    test::D64Builder().Size(99999).WriteTo(dir_.File("small.d64"));
    fs::create_directories(dir_.File("old.d64s"));
    fs::create_directories(dir_.File("sub"));
    test::D64Builder().DiskName("GAMMA").HiddenText("GAMMA").Files(2).WriteTo(dir_.File("sub/gamma.d64"));
  }
  std::string Root() const { return dir_.path() + "/"; }

 private:
  test::TempDir dir_{"window-controller"};
};

const DiskFolder& Disks() {
  static const DiskFolder folder;
  return folder;
}

// One user action.
struct Step {
  enum class Kind { Select, OpenFolder, DoubleClick, Click, PickQueueRow, Escape, Close };
  Kind kind;
  std::string name;  // a row of the disk folder, or a sub-folder to open ("" for the folder itself)
  W widget = W::viewLabel;
  int row = -1;
};
Step Select(std::string name) { return {Step::Kind::Select, std::move(name)}; }
Step OpenFolder(std::string name) { return {Step::Kind::OpenFolder, std::move(name)}; }
Step DoubleClick(std::string name) { return {Step::Kind::DoubleClick, std::move(name)}; }
Step Click(W widget) { return {Step::Kind::Click, "", widget}; }
Step PickQueueRow(int row) { return {Step::Kind::PickQueueRow, "", W::queueList, row}; }
Step Escape() { return {Step::Kind::Escape, ""}; }
Step Close() { return {Step::Kind::Close, ""}; }

// The buttons whose enabled state the rules decide, in groups.
enum Enabled : unsigned { None = 0, Toggles = 1, AddDir = 2, Remove = 4, Exports = 8 };

struct View {
  int charset = 0;  // CharsetOffset
  bool blackWhite = false;
  int scale = 1;  // 1X or 2X
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  unsigned enabled;  // these groups enabled, the others disabled
  View view;
  const char* shownDisk;  // the disk whose listing is shown (under the folder); "" for the blank picture
  const char* contentsTitle;
  const char* queueTitle;
  std::vector<const char*> queued;  // paths under the folder, in order
  int queueRow = -1;
  bool ended = false;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

constexpr const char* kNoDiskTitle = "D64 Contents View";
constexpr const char* kEmptyQueue = "D64 files in process queue";

const Case kCases[] = {
    {"StartState", {}, None, {}, "", kNoDiskTitle, kEmptyQueue, {}},
    {"SelectingADiskShowsItWithoutQueueingIt",
     {Select("alpha.d64")},
     Toggles,
     {},
     "alpha.d64",
     "Directory Structure - \"alpha.d64\"",
     kEmptyQueue,
     {}},
    {"ToggleWithNoDiskChangesOnlyTheSettings",
     {Click(W::lowerSetButton), Click(W::blackWhiteButton), Click(W::scale2xButton)},
     None,
     {256, true, 2},
     "",
     kNoDiskTitle,
     kEmptyQueue,
     {}},
    {"PressedToggleClickedAgainStaysPressed",
     {Select("alpha.d64"), Click(W::upperSetButton), Click(W::c64ColoursButton), Click(W::scale1xButton)},
     Toggles,
     {},
     "alpha.d64",
     "Directory Structure - \"alpha.d64\"",
     kEmptyQueue,
     {}},
    {"TogglesRerenderTheShownDisk",
     {Select("beta.D64"), Click(W::lowerSetButton), Click(W::blackWhiteButton), Click(W::scale2xButton)},
     Toggles,
     {256, true, 2},
     "beta.D64",
     "Directory Structure - \"beta.D64\"",
     kEmptyQueue,
     {}},
    {"PartnersFollowTheLastToggle",
     {Select("beta.D64"), Click(W::scale2xButton), Click(W::scale1xButton), Click(W::lowerSetButton),
      Click(W::upperSetButton)},
     Toggles,
     {0, false, 1},
     "beta.D64",
     "Directory Structure - \"beta.D64\"",
     kEmptyQueue,
     {}},
    {"FolderNamedLikeADiskIsDeclinedAndKeepsTheShownDisk",
     {Select("alpha.d64"), Select("old.d64s")},
     Toggles,
     {},
     "alpha.d64",
     "Directory Structure - \"alpha.d64\"",
     kEmptyQueue,
     {}},
    {"TooSmallDiskKeepsTheShownDisk",
     {Select("beta.D64"), Select("small.d64")},
     Toggles,
     {},
     "beta.D64",
     "Directory Structure - \"beta.D64\"",
     kEmptyQueue,
     {}},
    {"FolderEnablesAddDir",
     {Select("alpha.d64"), Select("sub")},
     AddDir,
     {},
     "alpha.d64",
     "Directory Structure - \"alpha.d64\"",
     kEmptyQueue,
     {}},
    {"DotDotEnablesAddDirOnChange", {Select("..")}, AddDir, {}, "", kNoDiskTitle, kEmptyQueue, {}},
    {"AnyWidgetEventWithDotDotSelectedDisablesAddDir",
     {Select(".."), Click(W::scale2xButton)},
     None,
     {0, false, 2},
     "",
     kNoDiskTitle,
     kEmptyQueue,
     {}},
    {"OpeningAFolderLeavesNoRowAndEnablesAddDir",
     {Select("alpha.d64"), OpenFolder("sub")},
     AddDir,
     {},
     "alpha.d64",
     "Directory Structure - \"alpha.d64\"",
     kEmptyQueue,
     {}},
    {"AnyWidgetEventWithNoRowDisablesAddDir",
     {OpenFolder("sub"), Click(W::lowerSetButton)},
     None,
     {256},
     "",
     kNoDiskTitle,
     kEmptyQueue,
     {}},
    {"DoubleClickQueuesOnce",
     {Select("alpha.d64"), DoubleClick("alpha.d64"), DoubleClick("alpha.d64")},
     Toggles | Exports,
     {},
     "alpha.d64",
     "Directory Structure - \"alpha.d64\"",
     "D64 files in process queue (1)",
     {"alpha.d64"}},
    {"TwoDoubleClickedDisksCountTwo",
     {Select("alpha.d64"), DoubleClick("alpha.d64"), Select("beta.D64"), DoubleClick("beta.D64")},
     Toggles | Exports,
     {},
     "beta.D64",
     "Directory Structure - \"beta.D64\"",
     "D64 files in process queue (2)",
     {"alpha.d64", "beta.D64"}},
    {"QueueRowShowsItsDiskAndEnablesRemove",
     {Select("alpha.d64"), DoubleClick("alpha.d64"), Select("beta.D64"), DoubleClick("beta.D64"), PickQueueRow(0)},
     Toggles | Remove | Exports,
     {},
     "alpha.d64",
     "Directory Structure - \"alpha.d64\"",
     "D64 files in process queue (2)",
     {"alpha.d64", "beta.D64"},
     0},
    {"BrowserEventDisablesRemoveAndClearsTheQueueSelection",
     {Select("alpha.d64"), DoubleClick("alpha.d64"), PickQueueRow(0), Select("beta.D64")},
     Toggles | Exports,
     {},
     "beta.D64",
     "Directory Structure - \"beta.D64\"",
     "D64 files in process queue (1)",
     {"alpha.d64"}},
    {"QueueEventWithNoRowDoesNothing",
     {Select("alpha.d64"), DoubleClick("alpha.d64"), Select("sub"), PickQueueRow(-1)},
     AddDir | Exports,
     {},
     "alpha.d64",
     "Directory Structure - \"alpha.d64\"",
     "D64 files in process queue (1)",
     {"alpha.d64"}},
    {"RemoveCurrentDoesNotQueueTheLookedAtDisk",
     {Select("alpha.d64"), DoubleClick("alpha.d64"), Select("beta.D64"), PickQueueRow(0),
      Click(W::removeCurrentButton)},
     None,
     {},
     "",
     "Directory Structure - \"alpha.d64\"",
     "D64 files in process queue (0)",
     {}},
    {"RemoveCurrentKeepsTheOtherRows",
     {Select("alpha.d64"), DoubleClick("alpha.d64"), Select("beta.D64"), DoubleClick("beta.D64"), PickQueueRow(0),
      Click(W::removeCurrentButton)},
     Exports,
     {},
     "",
     "Directory Structure - \"alpha.d64\"",
     "D64 files in process queue (1)",
     {"beta.D64"}},
    {"RemoveAllBlanksTheViewAndResetsTheTitle",
     {Select("alpha.d64"), DoubleClick("alpha.d64"), PickQueueRow(0), Click(W::removeAllButton)},
     None,
     {},
     "",
     "Directory Structure - \"alpha.d64\"",
     kEmptyQueue,
     {}},
    {"DoubleClickAfterRemoveAllQueuesTheFullPathAndShowsIt",
     {Select("alpha.d64"), DoubleClick("alpha.d64"), Select("beta.D64"), PickQueueRow(0), Click(W::removeAllButton),
      DoubleClick("beta.D64")},
     Toggles | Exports,
     {},
     "beta.D64",
     "Directory Structure - \"beta.D64\"",
     "D64 files in process queue (1)",
     {"beta.D64"}},
    {"AddDirQueuesTheTreeAndShowsTheFirstDisk",
     {Select("sub"), Click(W::addDirButton)},
     Remove | Exports,
     {},
     "sub/gamma.d64",
     "Directory Structure - \"gamma.d64\"",
     "D64 files in process queue (1)",
     {"sub/gamma.d64"},
     0},
    {"AddDirWithNoRowScansNothing",
     {OpenFolder(""), Click(W::addDirButton)},
     None,
     {},
     "",
     kNoDiskTitle,
     kEmptyQueue,
     {}},
    {"QuitButtonEndsTheProgram", {Click(W::quitButton)}, None, {}, "", kNoDiskTitle, kEmptyQueue, {}, -1, true},
    {"EscapeEndsTheProgram",
     {Select("alpha.d64"), Escape()},
     Toggles,
     {},
     "alpha.d64",
     "Directory Structure - \"alpha.d64\"",
     kEmptyQueue,
     {},
     -1,
     true},
    {"CloseRequestEndsTheProgram", {Close()}, None, {}, "", kNoDiskTitle, kEmptyQueue, {}, -1, true},
};

class WindowControllerTable : public ::testing::TestWithParam<Case> {
 protected:
  test::FakeWindowView view;
  WindowController controller{view};

  void Run(const Step& step) {
    const std::string root = Disks().Root();
    switch (step.kind) {
      case Step::Kind::Select:
        view.directory = root;
        view.selected = step.name;
        controller.HandleWidgetEvent(W::fileBrowser, WidgetEventType::Change);
        break;
      case Step::Kind::OpenFolder:
        view.directory = step.name.empty() ? root : root + step.name + "/";
        view.selected.reset();
        controller.HandleWidgetEvent(W::fileBrowser, WidgetEventType::Change);
        break;
      case Step::Kind::DoubleClick:
        view.selected = step.name;
        controller.HandleWidgetEvent(W::fileBrowser, WidgetEventType::DoubleClick);
        break;
      case Step::Kind::Click: controller.HandleWidgetEvent(step.widget); break;
      case Step::Kind::PickQueueRow:
        view.queueRow = step.row;
        controller.HandleWidgetEvent(W::queueList);
        break;
      case Step::Kind::Escape: controller.HandleEscape(); break;
      case Step::Kind::Close: controller.HandleCloseRequest(); break;
    }
  }
};

TEST_P(WindowControllerTable, LeavesTheWidgetsAndViewSettingsAsTheRulesSay) {
  const Case& c = GetParam();
  const std::string root = Disks().Root();
  controller.Start();
  for (const Step& step : c.steps) Run(step);

  auto expectEnabled = [&](W widget, bool on) {
    EXPECT_EQ(view.enabled[widget], on) << WidgetName(widget) << (on ? " should be enabled" : " should be disabled");
  };
  for (const W w : kViewToggles) expectEnabled(w, (c.enabled & Toggles) != 0);
  expectEnabled(W::addDirButton, (c.enabled & AddDir) != 0);
  expectEnabled(W::removeCurrentButton, (c.enabled & Remove) != 0);
  expectEnabled(W::removeAllButton, (c.enabled & Remove) != 0);
  for (const W w : kExportButtons) expectEnabled(w, (c.enabled & Exports) != 0);

  const ViewSettings& settings = controller.App().View;
  EXPECT_EQ(settings.CharsetOffset, c.view.charset);
  EXPECT_EQ(settings.ColourScheme, c.view.blackWhite ? 0 : 1);
  EXPECT_EQ(settings.SchemeOffset, c.view.blackWhite ? 513 : 0);
  EXPECT_EQ(settings.CellSize, c.view.scale == 2 ? 16 : 8);
  EXPECT_EQ(settings.ColumnDivisor, c.view.scale == 2 ? 1 : 2);
  EXPECT_FALSE(settings.PdfScaleLock);
  // The pressed toggles always match the settings.
  EXPECT_TRUE(view.pressed[W::upperSetButton] == (c.view.charset == 0));
  EXPECT_TRUE(view.pressed[W::lowerSetButton] == (c.view.charset == 256));
  EXPECT_TRUE(view.pressed[W::c64ColoursButton] == !c.view.blackWhite);
  EXPECT_TRUE(view.pressed[W::blackWhiteButton] == c.view.blackWhite);
  EXPECT_TRUE(view.pressed[W::scale1xButton] == (c.view.scale == 1));
  EXPECT_TRUE(view.pressed[W::scale2xButton] == (c.view.scale == 2));

  if (std::string(c.shownDisk).empty()) {
    EXPECT_EQ(view.shown, Shown::Blank);
    EXPECT_EQ(controller.App().CurrentDiskPath, "");
  } else {
    EXPECT_EQ(controller.App().CurrentDiskPath, root + c.shownDisk);
    ASSERT_EQ(view.shown, Shown::Listing);
    EXPECT_EQ(view.listing, &controller.App().ListingBitmap);
    EXPECT_EQ(view.listing->Width(), c.view.scale == 2 ? 456 : 228);
  }
  EXPECT_EQ(view.text[W::contentsFrame], c.contentsTitle);
  EXPECT_EQ(view.text[W::queueFrame], c.queueTitle);

  std::vector<std::string> queued;
  for (const char* name : c.queued) queued.push_back(root + name);
  EXPECT_EQ(controller.Queue().Paths(), queued);
  EXPECT_EQ(view.queueRow, c.queueRow);
  EXPECT_EQ(view.ended, c.ended);
  EXPECT_TRUE(view.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(EventSequences, WindowControllerTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

class WindowControllerTest : public ::testing::Test {
 protected:
  test::FakeWindowView view;
  WindowController controller{view};
  void SetUp() override { controller.Start(); }

  void SelectDisk(const std::string& name) {
    view.directory = Disks().Root();
    view.selected = name;
    controller.HandleWidgetEvent(W::fileBrowser, WidgetEventType::Change);
  }
};

TEST_F(WindowControllerTest, HiddenTextAndTitleComeFromTheLoadedDisk) {
  SelectDisk("beta.D64");
  EXPECT_EQ(view.text[W::hiddenTextLabel], "BETA TEXT");
  SelectDisk("small.d64");
  EXPECT_EQ(view.text[W::hiddenTextLabel], "BETA TEXT");
  EXPECT_EQ(view.text[W::contentsFrame], "Directory Structure - \"beta.D64\"");
}

TEST_F(WindowControllerTest, TogglesRenderTheListingInMemoryWithoutReloading) {
  SelectDisk("alpha.d64");
  const int shownBefore = view.listingsShown;
  // The disk goes away; the toggles still draw the listing already loaded.
  const std::string copy = Disks().Root() + "alpha-copy.d64";
  fs::copy_file(Disks().Root() + "alpha.d64", copy);
  SelectDisk("alpha-copy.d64");
  fs::remove(copy);
  controller.HandleWidgetEvent(W::scale2xButton);
  controller.HandleWidgetEvent(W::upperSetButton);
  EXPECT_EQ(view.listingsShown, shownBefore + 3);
  EXPECT_EQ(view.listing->Width(), 456);
}

TEST_F(WindowControllerTest, AboutShowsTheTitleAndText) {
  controller.HandleWidgetEvent(W::aboutButton);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].Title, "About Velmarine (VLMRN) v1.4 - 19 Jul 2018");
  EXPECT_EQ(view.messages[0].Text, AboutText());
  EXPECT_EQ(view.messages[0].Type, WindowMessage::Kind::Information);
}

TEST(AboutText, StartsWithTheEntriesSentenceAndEndsWithTheArchiveHost) {
  const std::string text = AboutText();
  EXPECT_EQ(text.rfind("The tool will display ALL entries on the D64 file image, even deleted\n", 0), 0u);
  EXPECT_TRUE(text.ends_with("archive:\n" + std::string(WebLinks::ArchiveHost) + "\n"));
  EXPECT_NE(text.find("\nExport Options:\n" + std::string(36, '-') + "\n1: Export"), std::string::npos);
  EXPECT_NE(text.find("'---'"), std::string::npos);
}

TEST_F(WindowControllerTest, LinkButtonsOpenTheirPagesEveryTime) {
  controller.HandleWidgetEvent(W::visitMakerButton);
  controller.HandleWidgetEvent(W::visitMakerButton);
  controller.HandleWidgetEvent(W::visitArchiveButton);
  controller.HandleWidgetEvent(W::donationButton);
  const std::vector<std::string> expected = {std::string(WebLinks::MakerHomePage), std::string(WebLinks::MakerHomePage),
                                             std::string(WebLinks::ArchiveHomePage),
                                             std::string(WebLinks::DonationPage)};
  EXPECT_EQ(view.links, expected);
  EXPECT_FALSE(view.ended);
}

TEST_F(WindowControllerTest, ImportReplacesTheQueueAndAnUnreadableListIsReported) {
  SelectDisk("alpha.d64");
  controller.HandleWidgetEvent(W::fileBrowser, WidgetEventType::DoubleClick);
  const std::string list = Disks().Root() + "list.txt";
  std::ofstream(list, std::ios::binary) << Disks().Root() << "beta.D64\r\n" << Disks().Root() << "small.d64\r\n";
  view.openFileAnswer = list;
  controller.HandleWidgetEvent(W::importListButton);
  fs::remove(list);
  EXPECT_EQ(controller.Queue().Paths(), std::vector<std::string>{Disks().Root() + "beta.D64"});
  EXPECT_EQ(view.text[W::queueFrame], "Current D64 files in process queue: 1");
  EXPECT_TRUE(view.enabled[W::exportPdfButton]);

  view.openFileAnswer = Disks().Root() + "no-such-list.txt";
  controller.HandleWidgetEvent(W::importListButton);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].Title, "Error");
  EXPECT_EQ(controller.Queue().Count(), 1u);

  view.openFileAnswer.clear();  // cancelled
  controller.HandleWidgetEvent(W::importListButton);
  EXPECT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(controller.Queue().Count(), 1u);
}

TEST_F(WindowControllerTest, PathGivenAtStartOpensTheBrowser) {
  EXPECT_TRUE(controller.OpenPath(Disks().Root() + "sub"));
  EXPECT_EQ(view.browsedDirectory, Disks().Root() + "sub/");
  EXPECT_EQ(view.browsedItem, "");
  EXPECT_TRUE(controller.OpenPath(Disks().Root() + "sub/../beta.D64"));
  EXPECT_EQ(view.browsedDirectory, Disks().Root());
  EXPECT_EQ(view.browsedItem, "beta.D64");
  EXPECT_FALSE(controller.OpenPath(Disks().Root() + "missing.d64"));
  EXPECT_FALSE(controller.OpenPath(""));
}

// The view calls back while a handler runs (a selection the handler makes,
// input during a repaint): such events are dropped, not handled in between.
struct ReenteringView : test::FakeWindowView {
  WindowController* controller = nullptr;
  int reentries = 0;
  void SelectQueueRow(int row) override {
    FakeWindowView::SelectQueueRow(row);
    ++reentries;
    controller->HandleWidgetEvent(WidgetId::queueList);
    controller->HandleEscape();
  }
};

TEST(WindowControllerReentry, EventsDuringAHandlerAreDiscarded) {
  ReenteringView view;
  WindowController controller(view);
  view.controller = &controller;
  controller.Start();
  view.directory = Disks().Root();
  view.selected = "sub";
  controller.HandleWidgetEvent(W::fileBrowser, WidgetEventType::Change);
  controller.HandleWidgetEvent(W::addDirButton);  // selects queue row 0 itself
  EXPECT_GT(view.reentries, 0);
  EXPECT_FALSE(view.ended);
  EXPECT_EQ(controller.Queue().Count(), 1u);
  EXPECT_TRUE(view.enabled[W::removeCurrentButton]);
}

}  // namespace
}  // namespace velmarine
