/*
 * Checks WindowController against a fake window view. A table of user-action sequences (kCases) is
 * run by WindowControllerTable, and after each sequence the enabled buttons, pressed toggles, view
 * settings, shown listing, frame titles and queue are compared with the case. Separate tests cover
 * hidden text, disks that cannot be shown, list import with its questions and messages, Escape and
 * quitting during long work, start arguments, zip archives and events that arrive while a handler
 * runs. All tests share one disk folder that Disks() builds once. Before each event, the fake's
 * fields (directory, selected, queueRow, answers) are set to what a real window would report.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fake_window_view.h"
#include "render/glyph_images.h"
#include "support/archive_builder.h"
#include "support/d64_builder.h"
#include "window/about_text.h"
#include "window/web_links.h"
#include "window/window_controller.h"

using namespace velmarine::render;
using namespace velmarine::text;
using namespace velmarine::window;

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
  // Builds the shared folder: three readable disks with names and hidden text, one file too small
  // to load, a folder whose name ends like a disk, and a subfolder holding one disk.
  DiskFolder() {
    test::D64Builder().DiskName("ALPHA").HiddenText("HELLO ALPHA").Files(3).WriteTo(dir_.File("alpha.d64"));
    test::D64Builder().DiskName("BETA").HiddenText("BETA TEXT").Files(20).WriteTo(dir_.File("beta.D64"));
    // One byte short of the 100000 that the DiskNotShown "TooSmall" case names as the minimum.
    test::D64Builder().Size(99999).WriteTo(dir_.File("small.d64"));
    fs::create_directories(dir_.File("old.d64s"));
    fs::create_directories(dir_.File("sub"));
    test::D64Builder().DiskName("GAMMA").HiddenText("GAMMA").Files(2).WriteTo(dir_.File("sub/gamma.d64"));
  }
  // The trailing slash lets a test append a row name directly, and it matches the directory form
  // the fake browser reports.
  std::string Root() const { return dir_.path() + "/"; }

 private:
  test::TempDir dir_{"window-controller"};
};

// A function-local static is built on the first call and shared by every test in the run; tests
// that add files to it remove them again, so each case sees the same rows.
const DiskFolder& Disks() {
  static const DiskFolder folder;
  return folder;
}

// One user action.
struct Step {
  enum class Kind { Select, OpenFolder, DoubleClick, Click, PickQueueRow, Escape, Close };
  Kind kind;
  std::string name;  // a row of the disk folder, or a sub-folder to open ("" for the folder itself)
  // Used only by Click steps; the other kinds keep this default.
  W widget = W::ViewLabel;
  // -1 stands for a queue event with no row selected.
  int row = -1;
};
// The helpers fill Step in declaration order (kind, name, widget, row), so Click passes an empty
// name to reach the widget field.
Step Select(std::string name) { return {Step::Kind::Select, std::move(name)}; }
Step OpenFolder(std::string name) { return {Step::Kind::OpenFolder, std::move(name)}; }
Step DoubleClick(std::string name) { return {Step::Kind::DoubleClick, std::move(name)}; }
Step Click(W widget) { return {Step::Kind::Click, "", widget}; }
Step PickQueueRow(int row) { return {Step::Kind::PickQueueRow, "", W::QueueList, row}; }
Step Escape() { return {Step::Kind::Escape, ""}; }
Step Close() { return {Step::Kind::Close, ""}; }

// The buttons whose enabled state the rules decide, in groups.
enum Enabled : unsigned { None = 0, Toggles = 1, AddDir = 2, Remove = 4, Exports = 8 };

// The defaults equal the start state: upper-case set, C64 colours, 1x scale.
struct View {
  CharacterSet charset = CharacterSet::UpperCase;
  bool blackWhite = false;
  int scale = 1;  // 1X or 2X
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  // A bit set of the Enabled groups: for example, Toggles | Exports = 9 means the view toggles and
  // export buttons are on and AddDir and RemoveCurrent are off.
  unsigned enabled;  // these groups enabled, the others disabled
  View view;
  const char* shownDisk;  // the disk whose listing is shown (under the folder); "" for the blank picture
  const char* contentsTitle;
  const char* queueTitle;
  std::vector<const char*> queued;  // paths under the folder, in order
  // The queue row the view should show as selected afterwards, or -1 for none.
  int queueRow = -1;
  // Whether the view was told to end the program.
  bool ended = false;
};

// gtest prints a failing parameter with this, so a failure names its case instead of dumping the
// struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

constexpr const char* kNoDiskTitle = "D64 Contents View";
constexpr const char* kEmptyQueue = "D64 files in process queue";

// Each row starts from a fresh controller after Start and runs its steps in order. Rows that end
// with a disk shown expect its quoted name in the title, and rows that end on a blank view expect
// kNoDiskTitle.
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
     {Click(W::LowerSetButton), Click(W::BlackWhiteButton), Click(W::Scale2xButton)},
     None,
     {CharacterSet::LowerCase, true, 2},
     "",
     kNoDiskTitle,
     kEmptyQueue,
     {}},
    {"PressedToggleClickedAgainStaysPressed",
     {Select("alpha.d64"), Click(W::UpperSetButton), Click(W::C64ColoursButton), Click(W::Scale1xButton)},
     Toggles,
     {},
     "alpha.d64",
     "Directory Structure - \"alpha.d64\"",
     kEmptyQueue,
     {}},
    {"TogglesRerenderTheShownDisk",
     {Select("beta.D64"), Click(W::LowerSetButton), Click(W::BlackWhiteButton), Click(W::Scale2xButton)},
     Toggles,
     {CharacterSet::LowerCase, true, 2},
     "beta.D64",
     "Directory Structure - \"beta.D64\"",
     kEmptyQueue,
     {}},
    {"PartnersFollowTheLastToggle",
     {Select("beta.D64"), Click(W::Scale2xButton), Click(W::Scale1xButton), Click(W::LowerSetButton),
      Click(W::UpperSetButton)},
     Toggles,
     {CharacterSet::UpperCase, false, 1},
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
    {"DotDotDisablesAddDirOnChange", {Select("..")}, None, {}, "", kNoDiskTitle, kEmptyQueue, {}},
    {"AnyWidgetEventWithDotDotSelectedDisablesAddDir",
     {Select(".."), Click(W::Scale2xButton)},
     None,
     {CharacterSet::UpperCase, false, 2},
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
     {OpenFolder("sub"), Click(W::LowerSetButton)},
     None,
     {CharacterSet::LowerCase},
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
      Click(W::RemoveCurrentButton)},
     None,
     {},
     "",
     kNoDiskTitle,
     "D64 files in process queue (0)",
     {}},
    {"RemoveCurrentKeepsTheOtherRowsAndSelectsTheNext",
     {Select("alpha.d64"), DoubleClick("alpha.d64"), Select("beta.D64"), DoubleClick("beta.D64"), PickQueueRow(0),
      Click(W::RemoveCurrentButton)},
     Toggles | Remove | Exports,
     {},
     "beta.D64",
     "Directory Structure - \"beta.D64\"",
     "D64 files in process queue (1)",
     {"beta.D64"},
     0},
    {"RemovingTheLastRowSelectsTheNewLast",
     {Select("alpha.d64"), DoubleClick("alpha.d64"), Select("beta.D64"), DoubleClick("beta.D64"), PickQueueRow(1),
      Click(W::RemoveCurrentButton)},
     Toggles | Remove | Exports,
     {},
     "alpha.d64",
     "Directory Structure - \"alpha.d64\"",
     "D64 files in process queue (1)",
     {"alpha.d64"},
     0},
    {"DeleteRemovesRowAfterRow",
     {Select("alpha.d64"), DoubleClick("alpha.d64"), Select("beta.D64"), DoubleClick("beta.D64"), PickQueueRow(0),
      Click(W::RemoveCurrentButton), Click(W::RemoveCurrentButton)},
     None,
     {},
     "",
     kNoDiskTitle,
     "D64 files in process queue (0)",
     {}},
    {"RemoveAllBlanksTheViewAndResetsTheTitle",
     {Select("alpha.d64"), DoubleClick("alpha.d64"), PickQueueRow(0), Click(W::RemoveAllButton)},
     None,
     {},
     "",
     kNoDiskTitle,
     kEmptyQueue,
     {}},
    {"DoubleClickAfterRemoveAllQueuesTheFullPathAndShowsIt",
     {Select("alpha.d64"), DoubleClick("alpha.d64"), Select("beta.D64"), PickQueueRow(0), Click(W::RemoveAllButton),
      DoubleClick("beta.D64")},
     Toggles | Exports,
     {},
     "beta.D64",
     "Directory Structure - \"beta.D64\"",
     "D64 files in process queue (1)",
     {"beta.D64"}},
    {"AddDirQueuesTheTreeAndShowsTheFirstDiskWithItsToggles",
     {Select("sub"), Click(W::AddDirButton)},
     Toggles | Remove | Exports,
     {},
     "sub/gamma.d64",
     "Directory Structure - \"gamma.d64\"",
     "D64 files in process queue (1)",
     {"sub/gamma.d64"},
     0},
    {"AReasonNotShownGoesWhenAFolderOpens",
     {Select("small.d64"), OpenFolder("sub")},
     AddDir,
     {},
     "",
     kNoDiskTitle,
     kEmptyQueue,
     {}},
    {"AReasonNotShownGoesWhenAnotherRowIsSelected",
     {Select("old.d64s"), Select("sub")},
     AddDir,
     {},
     "",
     kNoDiskTitle,
     kEmptyQueue,
     {}},
    {"AShownDiskStaysWhenAFolderIsSelected",
     {Select("small.d64"), Select("alpha.d64"), Select("sub")},
     AddDir,
     {},
     "alpha.d64",
     "Directory Structure - \"alpha.d64\"",
     kEmptyQueue,
     {}},
    {"AddDirWithNoRowScansNothing",
     {OpenFolder(""), Click(W::AddDirButton)},
     None,
     {},
     "",
     kNoDiskTitle,
     kEmptyQueue,
     {}},
    {"QuitButtonEndsTheProgram", {Click(W::QuitButton)}, None, {}, "", kNoDiskTitle, kEmptyQueue, {}, -1, true},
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
  // view is declared before controller so that it is constructed first, since the controller is
  // bound to it in its initializer.
  test::FakeWindowView view;
  WindowController controller{view};

  // Sets the fake to what the window would report for the step, then passes the matching event.
  void Run(const Step& step) {
    const std::string root = Disks().Root();
    switch (step.kind) {
      case Step::Kind::Select:
        // Each Select resets the browser to the folder root, so an earlier OpenFolder does not
        // leave the next row looked up in a subfolder.
        view.directory = root;
        view.selected = step.name;
        controller.HandleWidgetEvent(W::FileBrowser, WidgetEventType::Change);
        break;
      case Step::Kind::OpenFolder:
        // An empty name opens the root itself; a folder opened this way has no selected row.
        view.directory = step.name.empty() ? root : root + step.name + "/";
        view.selected.reset();
        controller.HandleWidgetEvent(W::FileBrowser, WidgetEventType::Change);
        break;
      case Step::Kind::DoubleClick:
        // The directory is left as the last Select or OpenFolder set it, so a double click acts on
        // a row of that folder.
        view.selected = step.name;
        controller.HandleWidgetEvent(W::FileBrowser, WidgetEventType::DoubleClick);
        break;
      // A Click passes no event type and uses HandleWidgetEvent's default.
      case Step::Kind::Click: controller.HandleWidgetEvent(step.widget); break;
      case Step::Kind::PickQueueRow:
        // A row of -1 plays a queue-list event with nothing selected.
        view.queueRow = step.row;
        controller.HandleWidgetEvent(W::QueueList);
        break;
      case Step::Kind::Escape: controller.HandleEscape(); break;
      case Step::Kind::Close: controller.HandleCloseRequest(); break;
    }
  }
};

TEST_P(WindowControllerTable, LeavesTheWidgetsAndViewSettingsAsTheRulesSay) {
  const Case& c = GetParam();
  const std::string root = Disks().Root();
  // Start puts the widgets into their first state; every case's expectations include it.
  controller.Start();
  for (const Step& step : c.steps) Run(step);

  auto expectEnabled = [&](W widget, bool on) {
    // The failure message names the widget and the state it should have had.
    EXPECT_EQ(view.enabled[widget], on) << WidgetName(widget) << (on ? " should be enabled" : " should be disabled");
  };
  // All view toggles share one group, so they are enabled or disabled together.
  for (const W w : kViewToggles) expectEnabled(w, (c.enabled & Toggles) != 0);
  expectEnabled(W::AddDirButton, (c.enabled & AddDir) != 0);
  expectEnabled(W::RemoveCurrentButton, (c.enabled & Remove) != 0);
  // RemoveAll follows the expected queue rather than a bit of enabled: on whenever at least one
  // path is queued.
  expectEnabled(W::RemoveAllButton, !c.queued.empty());  // whenever the queue holds disks
  for (const W w : kExportButtons) expectEnabled(w, (c.enabled & Exports) != 0);

  const ViewSettings& settings = controller.App().View;
  EXPECT_EQ(settings.Charset, c.view.charset);
  EXPECT_EQ(settings.Colours, c.view.blackWhite ? ColourScheme::BlackWhite : ColourScheme::C64);
  EXPECT_EQ(settings.Scale, c.view.scale == 2 ? ViewScale::X2 : ViewScale::X1);
  EXPECT_EQ(settings.CellSize(), c.view.scale == 2 ? 16 : 8);
  // The offset adds 256 for the lower-case set and 513 for black and white, so both together give
  // 769.
  EXPECT_EQ(GlyphOffset(settings.Charset, settings.Colours),
            (c.view.charset == CharacterSet::LowerCase ? 256 : 0) + (c.view.blackWhite ? 513 : 0));
  // None of the steps touches this setting, so it keeps its start value.
  EXPECT_FALSE(settings.PdfScaleLock);
  // The pressed toggles always match the settings.
  EXPECT_TRUE(view.pressed[W::UpperSetButton] == (c.view.charset == CharacterSet::UpperCase));
  EXPECT_TRUE(view.pressed[W::LowerSetButton] == (c.view.charset == CharacterSet::LowerCase));
  EXPECT_TRUE(view.pressed[W::C64ColoursButton] == !c.view.blackWhite);
  EXPECT_TRUE(view.pressed[W::BlackWhiteButton] == c.view.blackWhite);
  EXPECT_TRUE(view.pressed[W::Scale1xButton] == (c.view.scale == 1));
  EXPECT_TRUE(view.pressed[W::Scale2xButton] == (c.view.scale == 2));

  // A blank view must go with an empty CurrentDiskPath, and a listing with the full path of the
  // shown disk.
  if (std::string(c.shownDisk).empty()) {
    EXPECT_EQ(view.shown, Shown::Blank);
    EXPECT_EQ(controller.App().CurrentDiskPath, "");
  } else {
    EXPECT_EQ(controller.App().CurrentDiskPath, root + c.shownDisk);
    ASSERT_EQ(view.shown, Shown::Listing);
    // The view shows the controller's own ListingBitmap, checked by address.
    EXPECT_EQ(view.listing, &controller.App().ListingBitmap);
    // The listing is 228 pixels wide at 1x and twice that, 456, at 2x.
    EXPECT_EQ(view.listing->Width(), c.view.scale == 2 ? 456 : 228);
  }
  EXPECT_EQ(view.text[W::ContentsFrame], c.contentsTitle);
  // The hidden text is the shown disk's, or none.
  if (std::string(c.contentsTitle).starts_with("Directory Structure"))
    EXPECT_FALSE(view.text[W::HiddenTextLabel].empty());
  else
    EXPECT_EQ(view.text[W::HiddenTextLabel], "");
  EXPECT_EQ(view.text[W::QueueFrame], c.queueTitle);

  std::vector<std::string> queued;
  // The queue holds full paths, so the case's names are prefixed with the folder root and kept in
  // order.
  for (const char* name : c.queued) queued.push_back(root + name);
  EXPECT_EQ(controller.Queue().Paths(), queued);
  EXPECT_EQ(view.queueRow, c.queueRow);
  EXPECT_EQ(view.ended, c.ended);
  // No case raises a message, not even small.d64 or old.d64s, whose reason goes into the frame
  // title instead.
  EXPECT_TRUE(view.messages.empty());
}

// Each test is named after its case, so case names must stay unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(EventSequences, WindowControllerTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

class WindowControllerTest : public ::testing::Test {
 protected:
  test::FakeWindowView view;
  WindowController controller{view};
  // Every test in this fixture starts after Start, like the table cases.
  void SetUp() override { controller.Start(); }

  // Works for folder rows as well, because it only sets the browser state and sends a Change
  // event.
  void SelectDisk(const std::string& name) {
    view.directory = Disks().Root();
    view.selected = name;
    controller.HandleWidgetEvent(W::FileBrowser, WidgetEventType::Change);
  }
};

TEST_F(WindowControllerTest, HiddenTextAndTitleComeFromTheLoadedDisk) {
  SelectDisk("beta.D64");
  EXPECT_EQ(view.text[W::HiddenTextLabel], "BETA TEXT");
  EXPECT_EQ(view.text[W::ContentsFrame], "Directory Structure - \"beta.D64\"");
  // One new disk scrolls the view to its top once.
  EXPECT_EQ(view.scrolledToTop, 1);  // a new disk is shown from its top
}

struct NotShownCase {
  const char* name;
  const char* row;
  const char* title;
};

class DiskNotShown : public WindowControllerTest, public ::testing::WithParamInterface<NotShownCase> {};

// beta.D64 is queued first so the test can show that a row that cannot be shown leaves the queue
// unchanged.
TEST_P(DiskNotShown, IsNamedWithTheReasonOverABlankViewAndTheQueueStays) {
  SelectDisk("beta.D64");
  // The double click acts on the row SelectDisk just chose.
  controller.HandleWidgetEvent(W::FileBrowser, WidgetEventType::DoubleClick);
  SelectDisk(GetParam().row);
  // The title names the row in quotes and gives the reason, as the instantiation below lists.
  EXPECT_EQ(view.text[W::ContentsFrame], GetParam().title);
  EXPECT_EQ(view.shown, Shown::Blank);
  EXPECT_EQ(view.text[W::HiddenTextLabel], "");
  // The toggles are off because there is no listing to redraw.
  for (const W toggle : kViewToggles) EXPECT_FALSE(view.enabled[toggle]) << WidgetName(toggle);
  EXPECT_EQ(controller.Queue().Paths(), std::vector<std::string>{Disks().Root() + "beta.D64"});
  EXPECT_TRUE(view.messages.empty());
}

// gone.d64 never exists in the folder, so its case reports "not found".
INSTANTIATE_TEST_SUITE_P(
    Files, DiskNotShown,
    ::testing::Values(NotShownCase{"TooSmall", "small.d64", "\"small.d64\" cannot be shown: smaller than 100000 bytes"},
                      NotShownCase{"FolderNamedLikeADisk", "old.d64s", "\"old.d64s\" cannot be shown: a directory"},
                      NotShownCase{"Gone", "gone.d64", "\"gone.d64\" cannot be shown: not found"}),
    [](const ::testing::TestParamInfo<NotShownCase>& info) { return std::string(info.param.name); });

TEST_F(WindowControllerTest, TogglesRenderTheListingInMemoryWithoutReloading) {
  SelectDisk("alpha.d64");
  // Repaint count after the first disk is shown.
  const int shownBefore = view.listingsShown;
  // The disk goes away; the toggles still draw the listing already loaded.
  const std::string copy = Disks().Root() + "alpha-copy.d64";
  // The copy is selected and then deleted, so any reload from disk would fail, while redraws from
  // memory still work.
  fs::copy_file(Disks().Root() + "alpha.d64", copy);
  SelectDisk("alpha-copy.d64");
  fs::remove(copy);
  controller.HandleWidgetEvent(W::Scale2xButton);
  controller.HandleWidgetEvent(W::UpperSetButton);
  // Three more listings: one for selecting the copy and one for each toggle. Clicking
  // UpperSetButton while it is already pressed still redraws.
  EXPECT_EQ(view.listingsShown, shownBefore + 3);
  // The 2x width of 456 is reached even though the file is gone.
  EXPECT_EQ(view.listing->Width(), 456);
}

TEST_F(WindowControllerTest, AboutShowsTheTitleAndText) {
  controller.HandleWidgetEvent(W::AboutButton);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].Title, "About Velmarine (VLMRN) v1.4 - 19 Jul 2018");
  // The message text is exactly AboutText(), shown as information.
  EXPECT_EQ(view.messages[0].Text, AboutText());
  EXPECT_EQ(view.messages[0].Type, WindowMessage::Kind::Information);
}

TEST(AboutText, StartsWithTheEntriesSentenceAndEndsWithTheArchiveHost) {
  const std::string text = AboutText();
  EXPECT_EQ(text.rfind("The tool will display ALL entries on the D64 file image, even deleted\n", 0), 0u);
  EXPECT_TRUE(text.ends_with("archive:\n" + std::string(WebLinks::kArchiveHost) + "\n"));
  // The export heading is underlined by a row of 36 dashes and followed by the first numbered
  // option.
  EXPECT_NE(text.find("\nExport Options:\n" + std::string(36, '-') + "\n1: Export"), std::string::npos);
  EXPECT_NE(text.find("'---'"), std::string::npos);
}

// A repeated click opens the page again, so links records duplicates, and no link click ends the
// program.
TEST_F(WindowControllerTest, LinkButtonsOpenTheirPagesEveryTime) {
  controller.HandleWidgetEvent(W::VisitMakerButton);
  controller.HandleWidgetEvent(W::VisitMakerButton);
  controller.HandleWidgetEvent(W::VisitArchiveButton);
  controller.HandleWidgetEvent(W::DonationButton);
  const std::vector<std::string> expected = {
      std::string(WebLinks::kMakerHomePage), std::string(WebLinks::kMakerHomePage),
      std::string(WebLinks::kArchiveHomePage), std::string(WebLinks::kDonationPage)};
  EXPECT_EQ(view.links, expected);
  EXPECT_FALSE(view.ended);
}

TEST_F(WindowControllerTest, ImportReplacesTheQueueAndAnUnreadableListIsReported) {
  SelectDisk("alpha.d64");
  controller.HandleWidgetEvent(W::FileBrowser, WidgetEventType::DoubleClick);
  const std::string list = Disks().Root() + "list.txt";
  // Lines end in CRLF; the small.d64 line cannot be queued and is reported after the import.
  std::ofstream(list, std::ios::binary) << Disks().Root() << "beta.D64\r\n" << Disks().Root() << "small.d64\r\n";
  view.openFileAnswer = list;
  // The queue already holds alpha.d64, so the import asks first; the result, beta.D64 alone, shows
  // the queue was replaced.
  controller.HandleWidgetEvent(W::ImportListButton);
  fs::remove(list);
  EXPECT_EQ(controller.Queue().Paths(), std::vector<std::string>{Disks().Root() + "beta.D64"});
  // After an import, the queue frame uses a different title form from the "(n)" form used after
  // double clicks.
  EXPECT_EQ(view.text[W::QueueFrame], "Current D64 files in process queue: 1");
  EXPECT_TRUE(view.enabled[W::ExportPdfButton]);
  // The queue held a disk: asked first. The line not taken is said afterwards.
  ASSERT_EQ(view.choices.size(), 1u);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].Type, WindowMessage::Kind::Information);

  // A list that cannot be read gives an error titled "Error" and leaves the queue as it was.
  view.openFileAnswer = Disks().Root() + "no-such-list.txt";
  controller.HandleWidgetEvent(W::ImportListButton);
  ASSERT_EQ(view.messages.size(), 2u);
  EXPECT_EQ(view.messages[1].Title, "Error");
  EXPECT_EQ(controller.Queue().Count(), 1u);

  // An empty answer is a cancelled dialog: no message and no change.
  view.openFileAnswer.clear();  // cancelled
  controller.HandleWidgetEvent(W::ImportListButton);
  EXPECT_EQ(view.messages.size(), 2u);
  EXPECT_EQ(controller.Queue().Count(), 1u);
}

// A list that names a disk more than once queues it once and says how many it passed over.
struct RepeatedLinesCase {
  const char* name;
  std::vector<const char*> lines;   // disks under the folder, one a line
  std::vector<const char*> queued;  // in order
  const char* message;              // "" for none
};

class ImportOfRepeatedLines : public WindowControllerTest, public ::testing::WithParamInterface<RepeatedLinesCase> {};

TEST_P(ImportOfRepeatedLines, QueuesEachDiskOnceAndSaysHowManyWerePassedOver) {
  const RepeatedLinesCase& c = GetParam();
  test::TempDir lists("import-repeats");
  {
    std::ofstream list(lists.File("list.txt"), std::ios::binary);
    // Each line is a full path ending in LF.
    for (const char* line : c.lines) list << Disks().Root() << line << "\n";
  }
  view.openFileAnswer = lists.File("list.txt");
  controller.HandleWidgetEvent(W::ImportListButton);
  std::vector<std::string> queued;
  for (const char* name : c.queued) queued.push_back(Disks().Root() + name);
  EXPECT_EQ(controller.Queue().Paths(), queued);
  // An empty message field means no message is expected.
  if (std::string(c.message).empty()) {
    EXPECT_TRUE(view.messages.empty());
  } else {
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].Type, WindowMessage::Kind::Information);
    EXPECT_EQ(view.messages[0].Text, c.message);
  }
}

// Repeats are counted per repeated line, not per disk: in "ThreeTimes", beta.D64 appears three
// times and counts as 2. The wording switches between singular and plural.
INSTANTIATE_TEST_SUITE_P(
    Lists, ImportOfRepeatedLines,
    ::testing::Values(RepeatedLinesCase{"EachOnce", {"alpha.d64", "beta.D64"}, {"alpha.d64", "beta.D64"}, ""},
                      RepeatedLinesCase{"OneTwice",
                                        {"alpha.d64", "beta.D64", "alpha.d64"},
                                        {"alpha.d64", "beta.D64"},
                                        "1 disk was queued already and was not queued again."},
                      RepeatedLinesCase{"ThreeTimes",
                                        {"beta.D64", "beta.D64", "alpha.d64", "beta.D64"},
                                        {"beta.D64", "alpha.d64"},
                                        "2 disks were queued already and were not queued again."}),
    [](const ::testing::TestParamInfo<RepeatedLinesCase>& info) { return std::string(info.param.name); });

// Three lines: alpha.d64 taken, small.d64 not taken, alpha.d64 repeated. The repeat is not counted
// among the lines not taken, so the count reads "1 of 3", and the repeat note is appended to the
// same message.
TEST_F(WindowControllerTest, ARepeatedLineAndALineNotTakenAreSaidInOneMessage) {
  test::TempDir lists("import-repeats-and-skips");
  std::ofstream(lists.File("list.txt"), std::ios::binary) << Disks().Root() << "alpha.d64\n"
                                                          << Disks().Root() << "small.d64\n"
                                                          << Disks().Root() << "alpha.d64\n";
  view.openFileAnswer = lists.File("list.txt");
  controller.HandleWidgetEvent(W::ImportListButton);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].Text, "1 of 3 lines of " + lists.File("list.txt") +
                                       " was not taken: 1 names a .d64 file that could not be queued. The details "
                                       "list the first of them with the reason. 1 disk was queued already and was "
                                       "not queued again.");
}

// An import over a queue that holds disks asks: Add to the queue, Replace it, or Cancel.
struct ImportAnswerCase {
  const char* name;
  std::size_t answer;               // 0 add, 1 replace, 2 cancel
  std::vector<const char*> queued;  // afterwards
  const char* message;              // "" for none
};

class ImportOverAQueue : public WindowControllerTest, public ::testing::WithParamInterface<ImportAnswerCase> {};

// The first import goes into an empty queue, so no question is asked; the double click on
// alpha.d64 then brings the queue to 2 before the second import.
TEST_P(ImportOverAQueue, AsksAddReplaceOrCancelAndDoesSo) {
  const ImportAnswerCase& c = GetParam();
  test::TempDir lists("import-over-a-queue");
  const std::string list = lists.File("ask.txt");
  std::ofstream(list, std::ios::binary) << Disks().Root() << "beta.D64\r\n";
  view.openFileAnswer = list;
  controller.HandleWidgetEvent(W::ImportListButton);  // an empty queue: nothing to ask
  EXPECT_TRUE(view.choices.empty());
  ASSERT_EQ(controller.Queue().Count(), 1u);

  SelectDisk("alpha.d64");
  controller.HandleWidgetEvent(W::FileBrowser, WidgetEventType::DoubleClick);
  // The list is rewritten so that it repeats beta.D64 and adds sub/gamma.d64.
  std::ofstream(list, std::ios::binary) << Disks().Root() << "beta.D64\r\n" << Disks().Root() << "sub/gamma.d64\r\n";
  view.choiceAnswer = c.answer;
  controller.HandleWidgetEvent(W::ImportListButton);
  ASSERT_EQ(view.choices.size(), 1u);
  const WindowChoice& choice = view.choices[0];
  // The question counts the disks already queued and names the list file.
  EXPECT_EQ(choice.Text, "The queue holds 2 disks. Add the disks of " + list + " to it, or replace them?");
  EXPECT_EQ(choice.Answers, (std::vector<std::string>{"Add to Queue", "Replace Queue", "Cancel"}));
  EXPECT_EQ(choice.DefaultAnswer, 0u);  // Enter adds: nothing queued is lost
  EXPECT_EQ(choice.EscapeAnswer, 2u);
  std::vector<std::string> queued;
  for (const char* name : c.queued) queued.push_back(Disks().Root() + name);
  EXPECT_EQ(controller.Queue().Paths(), queued);
  if (std::string(c.message).empty()) {
    EXPECT_TRUE(view.messages.empty());
  } else {
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].Text, c.message);
  }
}

// Add appends the new disks after the queue and reports beta.D64 as repeated. Replace starts from
// an empty queue, so beta.D64 is no repeat there. Cancel leaves the queue as it was.
INSTANTIATE_TEST_SUITE_P(Answers, ImportOverAQueue,
                         ::testing::Values(ImportAnswerCase{"Add",
                                                            0,
                                                            {"beta.D64", "alpha.d64", "sub/gamma.d64"},
                                                            "1 disk was queued already and was not queued again."},
                                           ImportAnswerCase{"Replace", 1, {"beta.D64", "sub/gamma.d64"}, ""},
                                           ImportAnswerCase{"Cancel", 2, {"beta.D64", "alpha.d64"}, ""}),
                         [](const ::testing::TestParamInfo<ImportAnswerCase>& info) {
                           return std::string(info.param.name);
                         });

// Three lines: beta.D64 taken, small.d64 a disk that cannot be queued, and "notes" not naming a
// disk at all, so 2 of 3 are not taken.
TEST_F(WindowControllerTest, ImportSaysHowManyLinesWereNotTakenAndWhyWithTheLinesInTheDetails) {
  const std::string list = Disks().Root() + "mixed.txt";
  std::ofstream(list, std::ios::binary) << Disks().Root() << "beta.D64\r\n"
                                        << Disks().Root() << "small.d64\r\nnotes\r\n";
  view.openFileAnswer = list;
  controller.HandleWidgetEvent(W::ImportListButton);
  fs::remove(list);
  EXPECT_EQ(controller.Queue().Count(), 1u);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].Title, "Info");
  EXPECT_EQ(view.messages[0].Type, WindowMessage::Kind::Information);
  EXPECT_EQ(view.messages[0].Text, "2 of 3 lines of " + list +
                                       " were not taken: 1 names a .d64 file that could not be queued, 1 names no "
                                       ".d64 file. The details list the first of them with the reason.");
  // Details number lines from 1 and start with the first line not taken, its path and the reason.
  EXPECT_EQ(view.messages[0].Details.rfind("line 2: " + Disks().Root() + "small.d64: ", 0), 0u)
      << view.messages[0].Details;
  EXPECT_NE(view.messages[0].Details.find("line 3: notes: "), std::string::npos) << view.messages[0].Details;
}

struct EscapeCase {
  const char* name;
  bool queued;
  bool answer;
  std::size_t questions;
  bool ended;
};

class EscapeInTheWindow : public WindowControllerTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeInTheWindow, EndsAtOnceWhenNothingIsQueuedAndAsksFirstWhenDisksAre) {
  const EscapeCase& c = GetParam();
  if (c.queued) {
    SelectDisk("alpha.d64");
    controller.HandleWidgetEvent(W::FileBrowser, WidgetEventType::DoubleClick);
  }
  // The fake's reply to the quit question; it is unused when the queue is empty and nothing is
  // asked.
  view.answer = c.answer;
  controller.HandleEscape();
  ASSERT_EQ(view.questions.size(), c.questions);
  EXPECT_EQ(view.ended, c.ended);
  if (c.questions == 1) {
    // Enter and Escape both answer "Quit".
    EXPECT_TRUE(view.questions[0].YesIsDefault);
    EXPECT_TRUE(view.questions[0].EscapeSaysYes);
    // The question counts the queued disks and warns that they are not kept.
    EXPECT_EQ(view.questions[0].Text, "Quit Velmarine? The 1 disk in the queue is not kept.");
    // Asking does not clear the queue, whatever the answer.
    EXPECT_EQ(controller.Queue().Count(), 1u);
  }
}

// With an empty queue, Escape ends at once without a question; with disks queued, the answer
// decides.
INSTANTIATE_TEST_SUITE_P(Answers, EscapeInTheWindow,
                         ::testing::Values(EscapeCase{"EmptyQueue", false, false, 0, true},
                                           EscapeCase{"QueuedAndQuit", true, true, 1, true},
                                           EscapeCase{"QueuedAndStay", true, false, 1, false}),
                         [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

// A close request or "Quit" that comes while long work runs.
struct EndDuringWorkCase {
  // The three kinds of long work that repaint as they go.
  enum class Work { ExportText, AddFolder, ImportList };
  const char* name;
  bool quitButton;  // else the window's close button
  Work work;
};

class EndDuringWork : public WindowControllerTest, public ::testing::WithParamInterface<EndDuringWorkCase> {};

TEST_P(EndDuringWork, CancelsTheWorkThenEndsTheProgramWithoutAMessage) {
  const EndDuringWorkCase& c = GetParam();
  using Work = EndDuringWorkCase::Work;
  // Export target that must never be written, since the export is cancelled before it finishes.
  const std::string out = Disks().Root() + "never.txt";
  test::TempDir lists("end-during-import");
  if (c.work == Work::ImportList) {
    // Three disks in the list, so the work is still going when the second one is reached.
    std::ofstream(lists.File("list.txt")) << Disks().Root() << "alpha.d64\n"
                                          << Disks().Root() << "beta.D64\n"
                                          << Disks().Root() << "sub/gamma.d64\n";
    view.openFileAnswer = lists.File("list.txt");
  }
  if (c.work == Work::ExportText) {
    // Three disks are queued by double clicks so that the export has more than two to go through.
    for (const char* disk : {"alpha.d64", "beta.D64", "sub/gamma.d64"}) {
      view.directory = Disks().Root();
      view.selected = disk;
      controller.HandleWidgetEvent(W::FileBrowser, WidgetEventType::DoubleClick);
    }
    view.saveFileAnswer = out;
  }
  // pumps counts the repaints the controller asks for during work, and onPump runs inside each
  // one.
  const int pumpsBefore = view.pumps;
  view.onPump = [&] {
    if (view.pumps != pumpsBefore + 2) return;  // while the second disk is in hand
    if (c.quitButton)
      controller.HandleWidgetEvent(W::QuitButton);
    else
      controller.HandleCloseRequest();
    // The request must not end the program inside the repaint; ending waits until the cancelled
    // work has unwound.
    EXPECT_FALSE(view.ended) << "ended before the work stopped";
  };
  // Clears the browser row; for the folder scan, an empty row means the whole folder.
  view.selected = "";
  if (c.work == Work::ExportText) {
    controller.HandleWidgetEvent(W::ExportTxtButton);
    // A cancelled export leaves no output file behind.
    EXPECT_FALSE(fs::exists(out));
  } else if (c.work == Work::ImportList) {
    controller.HandleWidgetEvent(W::ImportListButton);
    // Two disks were read before the request, and the third line was never reached.
    EXPECT_EQ(controller.Queue().Count(), 2u);  // the list's third disk was not read
  } else {
    view.directory = Disks().Root();
    view.selected = "";  // the whole disk folder: more than two disks
    controller.HandleWidgetEvent(W::AddDirButton);
    EXPECT_EQ(controller.Queue().Count(), 1u);  // the first disk; the scan stopped at the second
  }
  // The program ends after the work stops, with no message and no progress window left open.
  EXPECT_TRUE(view.ended) << view.pumps << " repaints";
  EXPECT_TRUE(view.messages.empty()) << view.messages.front().Text;
  EXPECT_FALSE(view.progressOpen);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, EndDuringWork,
    ::testing::Values(EndDuringWorkCase{"QuitDuringExport", true, EndDuringWorkCase::Work::ExportText},
                      EndDuringWorkCase{"CloseDuringExport", false, EndDuringWorkCase::Work::ExportText},
                      EndDuringWorkCase{"CloseDuringFolderScan", false, EndDuringWorkCase::Work::AddFolder},
                      EndDuringWorkCase{"QuitDuringImport", true, EndDuringWorkCase::Work::ImportList},
                      EndDuringWorkCase{"CloseDuringImport", false, EndDuringWorkCase::Work::ImportList}),
    [](const ::testing::TestParamInfo<EndDuringWorkCase>& info) { return std::string(info.param.name); });

TEST_F(WindowControllerTest, ADotDotRowCannotBeAddedAsAFolder) {
  view.directory = Disks().Root();
  view.selected = "sub";
  controller.HandleWidgetEvent(W::FileBrowser, WidgetEventType::Change);
  EXPECT_TRUE(view.enabled[W::AddDirButton]);
  // The ".." row turns AddDir off again after a folder row turned it on.
  view.selected = "..";
  controller.HandleWidgetEvent(W::FileBrowser, WidgetEventType::Change);
  EXPECT_FALSE(view.enabled[W::AddDirButton]);
}

TEST_F(WindowControllerTest, AFolderNamedLikeADiskCanBeAddedAndOneWithNoDiskSaysSo) {
  // A folder whose name ends like a disk is treated as a folder: AddDir on, nothing shown.
  SelectDisk("old.d64s");
  EXPECT_TRUE(view.enabled[W::AddDirButton]);
  EXPECT_FALSE(view.enabled[W::UpperSetButton]);  // nothing shown to draw another way
  controller.HandleWidgetEvent(W::AddDirButton);
  EXPECT_EQ(controller.Queue().Count(), 0u);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].Type, WindowMessage::Kind::Information);
  // The message gives the folder path with a trailing slash and ends with a full stop.
  EXPECT_EQ(view.messages[0].Text, "There is no disk to add in " + Disks().Root() + "old.d64s/.");
  // A disk file's row cannot be added as a folder.
  SelectDisk("alpha.d64");
  // A disk file's row turns AddDir off.
  EXPECT_FALSE(view.enabled[W::AddDirButton]);
}

TEST_F(WindowControllerTest, AFolderAddedAgainSaysItsDisksAreQueuedAlready) {
  SelectDisk("sub");
  controller.HandleWidgetEvent(W::AddDirButton);
  ASSERT_EQ(controller.Queue().Count(), 1u);
  EXPECT_TRUE(view.messages.empty());
  // The same folder is added a second time; nothing new is queued, and the repeat uses the same
  // wording as an import.
  SelectDisk("sub");
  controller.HandleWidgetEvent(W::AddDirButton);
  EXPECT_EQ(controller.Queue().Count(), 1u);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].Text, "1 disk was queued already and was not queued again.");
}

// A zip in the browser: a click on one of its disks shows it, a double click
// queues it, and "Add Selected Dir" on the zip's row queues its disks.
TEST_F(WindowControllerTest, AZipsDisksShowAndQueueAsAFoldersDo) {
  test::TempDir dir("window-zip");
  // The archive holds b.d64 before a.d64, so the order queued below follows the archive and not
  // the names.
  test::WriteArchive(dir.File("games.zip"), test::ArchiveKind::Zip,
                     {{"b.d64", test::D64Builder().DiskName("BEE").Files(2).Bytes()},
                      {"a.d64", test::D64Builder().DiskName("AY").Files(1).Bytes()}});
  const std::string zip = dir.File("games.zip");
  view.directory = dir.path() + "/";
  view.selected = "games.zip";
  controller.HandleWidgetEvent(W::FileBrowser, WidgetEventType::Change);
  // A zip row enables AddDir just as a folder row does.
  EXPECT_TRUE(view.enabled[W::AddDirButton]);

  // Paths inside the archive are the zip's path, a slash and the entry name.
  view.directory = zip + "/";  // opened like a folder
  view.selected = "b.d64";
  controller.HandleWidgetEvent(W::FileBrowser, WidgetEventType::Change);
  EXPECT_EQ(controller.App().CurrentDiskPath, zip + "/b.d64");
  EXPECT_EQ(view.text[W::ContentsFrame], "Directory Structure - \"b.d64\"");
  EXPECT_TRUE(view.enabled[W::UpperSetButton]);
  // selected is still b.d64, so the double click queues the disk just shown.
  controller.HandleWidgetEvent(W::FileBrowser, WidgetEventType::DoubleClick);
  EXPECT_EQ(controller.Queue().Paths(), std::vector<std::string>{zip + "/b.d64"});

  // Empties the queue so that the folder add below starts from nothing and raises no repeat
  // message.
  controller.HandleWidgetEvent(W::RemoveAllButton);
  view.directory = dir.path() + "/";
  view.selected = "games.zip";
  controller.HandleWidgetEvent(W::FileBrowser, WidgetEventType::Change);
  controller.HandleWidgetEvent(W::AddDirButton);
  EXPECT_EQ(controller.Queue().Paths(), (std::vector<std::string>{zip + "/b.d64", zip + "/a.d64"}));  // the zip's order
  EXPECT_TRUE(view.messages.empty());
}

TEST_F(WindowControllerTest, RemoveAllIsEnabledWheneverTheQueueHoldsDisks) {
  EXPECT_FALSE(view.enabled[W::RemoveAllButton]);
  SelectDisk("alpha.d64");
  controller.HandleWidgetEvent(W::FileBrowser, WidgetEventType::DoubleClick);
  SelectDisk("beta.D64");
  // Selecting another disk leaves no queue row chosen, yet RemoveAll stays on because the queue
  // holds a disk.
  EXPECT_EQ(view.queueRow, -1);
  EXPECT_TRUE(view.enabled[W::RemoveAllButton]);
  EXPECT_FALSE(view.enabled[W::RemoveCurrentButton]);
  controller.HandleWidgetEvent(W::RemoveAllButton);
  EXPECT_FALSE(view.enabled[W::RemoveAllButton]);
}

TEST_F(WindowControllerTest, AWheelStepScrollsThreeTextRowsAtEachScale) {
  // rowHeight follows the cell size: 8 at start, 16 after 2x, and 8 again after 1x.
  EXPECT_EQ(view.rowHeight, 8);
  SelectDisk("alpha.d64");
  controller.HandleWidgetEvent(W::Scale2xButton);
  EXPECT_EQ(view.rowHeight, 16);
  controller.HandleWidgetEvent(W::Scale1xButton);
  EXPECT_EQ(view.rowHeight, 8);
}

TEST_F(WindowControllerTest, ALinkWithoutAWebBrowserIsSaidInAMessage) {
  // The fake now reports that no browser could be started for a link.
  view.linksOpen = false;
  controller.HandleWidgetEvent(W::VisitMakerButton);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].Type, WindowMessage::Kind::Warning);
  EXPECT_EQ(view.messages[0].Title, "Warning");
  EXPECT_EQ(view.messages[0].Text,
            "No web browser could be started to open " + std::string(WebLinks::kMakerHomePage) + ".");
}

TEST_F(WindowControllerTest, AFolderTheBrowserCouldNotOpenIsSaid) {
  controller.HandleFolderNotOpened(Disks().Root() + "no-such-folder");
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].Type, WindowMessage::Kind::Warning);
  // The message starts with the path and "cannot be opened: ", followed by a reason from the
  // system, so only the start is compared.
  EXPECT_EQ(view.messages[0].Text.rfind("The folder " + Disks().Root() + "no-such-folder cannot be opened: ", 0), 0u)
      << view.messages[0].Text;
}

TEST_F(WindowControllerTest, AFolderTheScanCouldNotReadIsSaid) {
  test::TempDir dir{"window-unreadable"};
  fs::create_directories(dir.File("locked"));
  // Removes every permission so that reading the folder fails.
  fs::permissions(dir.File("locked"), fs::perms::none);
  // Skips when the user can still read the folder without permissions, as a superuser can.
  if (::access(dir.File("locked").c_str(), R_OK) == 0) GTEST_SKIP() << "folders stay readable to this user";
  view.directory = dir.path() + "/";
  view.selected = "locked";
  // AddDir is sent without a Change event, so the controller reads the row from the view itself.
  controller.HandleWidgetEvent(W::AddDirButton);
  // Permissions are restored before the assertions, so TempDir can remove the folder even if an
  // ASSERT returns early.
  fs::permissions(dir.File("locked"), fs::perms::owner_all);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].Type, WindowMessage::Kind::Warning);
  // Details give the folder path with a trailing slash, the system's text for EACCES and a
  // newline.
  EXPECT_EQ(view.messages[0].Details, dir.File("locked/") + ": " + std::strerror(EACCES) + "\n");
}

struct StartCase {
  const char* name;
  const char* argument;  // under the disk folder when it is a path
  const char* message;   // empty: none
};

class StartArgument : public WindowControllerTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartArgument, OpensTheBrowserOrSaysWhyAndStaysAtTheTopLevel) {
  const StartCase& c = GetParam();
  // An argument starting with '-' is passed as it is; any other argument is a name under the disk
  // folder.
  const std::string argument = c.argument[0] == '-' ? c.argument : Disks().Root() + c.argument;
  controller.OpenStartArgument(argument);
  if (c.message[0] == '\0') {
    EXPECT_TRUE(view.messages.empty());
    // A disk argument opens the browser at the disk's folder, here the root.
    EXPECT_EQ(view.browsedDirectory, Disks().Root());
    return;
  }
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].Type, WindowMessage::Kind::Error);
  // An option error stands alone, while a path error is appended to the path.
  EXPECT_EQ(view.messages[0].Text, c.argument[0] == '-' ? std::string(c.message) : argument + c.message);
  // A failed start argument leaves the browser where it was.
  EXPECT_EQ(view.browsedDirectory, "");
}

INSTANTIATE_TEST_SUITE_P(Arguments, StartArgument,
                         ::testing::Values(StartCase{"ADisk", "alpha.d64", ""},
                                           StartCase{"NoSuchPath", "nonexistent", ": no such file or folder."},
                                           StartCase{"UnknownOption", "--frobnicate",
                                                     "Unknown option --frobnicate. Usage: velmarine [PATH]"}),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST_F(WindowControllerTest, PathGivenAtStartOpensTheBrowser) {
  // A folder opens with a trailing slash and no item, and a file opens its folder with the file as
  // the item, with ".." resolved. A missing or empty path returns false.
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
  // Set after the controller is built, since the controller needs the view first.
  WindowController* controller = nullptr;
  int reentries = 0;
  // Each queue-row selection the controller makes calls back at once with a queue event and an
  // Escape, both of which should be dropped.
  void SelectQueueRow(int row) override {
    FakeWindowView::SelectQueueRow(row);
    ++reentries;
    controller->HandleWidgetEvent(WidgetId::QueueList);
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
  controller.HandleWidgetEvent(W::FileBrowser, WidgetEventType::Change);
  controller.HandleWidgetEvent(W::AddDirButton);  // selects queue row 0 itself
  EXPECT_GT(view.reentries, 0);
  // The Escape sent during the handler was dropped, so the program did not end.
  EXPECT_FALSE(view.ended);
  EXPECT_EQ(controller.Queue().Count(), 1u);
  // RemoveCurrent is on, which shows that row 0, selected by the add, stayed selected through the
  // dropped events.
  EXPECT_TRUE(view.enabled[W::RemoveCurrentButton]);
}

}  // namespace
}  // namespace velmarine
