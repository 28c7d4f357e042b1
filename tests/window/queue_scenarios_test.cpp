/*
 * Drives the window controller through a fake view with a user's actions: browser clicks and
 * double clicks, adding folders, importing path lists, picking and removing queue rows, and drops.
 * The actions run over one folder of disks that is built once and shared. Each table case runs its
 * steps on a fresh controller, then checks the queued paths, each row's text, the queue frame's
 * title, the export buttons and the messages said. Further tests cover an unreadable list, the
 * progress dialog's timing and cancel, and drops that mix folders, lists, repeated disks and
 * missing files.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fake_window_view.h"
#include "support/d64_builder.h"
#include "window/window_controller.h"

using namespace velmarine::window;

namespace velmarine {
namespace {

namespace fs = std::filesystem;
using W = WidgetId;

// A folder of disks for the queue's scenarios:
//   ten/t0.d64 ... ten/t9.d64     ten disks
//   tree/a.d64 b.d64 c.d64 and tree/deeper/d.d64
//   sizes/d99999.d64, sizes/d100000.d64   the import's size limit either side
//   three.txt, sizes.txt                 import lists (CR LF)
class QueueFolder {
 public:
  // Every disk and both lists are written here once; Folder() keeps the single instance that all
  // tests read.
  QueueFolder() {
    for (int i = 0; i < 10; ++i) Disk("ten/t" + std::to_string(i) + ".d64");
    for (const char* name : {"tree/a.d64", "tree/b.d64", "tree/c.d64", "tree/deeper/d.d64"}) Disk(name);
    fs::create_directories(dir_.File("sizes"));
    // One byte either side of the import's size limit; a case below expects the import to take
    // d100000.d64 and not d99999.d64.
    test::D64Builder().Size(99999).WriteTo(dir_.File("sizes/d99999.d64"));
    test::D64Builder().Size(100000).WriteTo(dir_.File("sizes/d100000.d64"));
    // Binary mode keeps each "\r\n" as written, so the lists really end their lines in CR LF; each
    // line is a whole path built from Root().
    std::ofstream(dir_.File("three.txt"), std::ios::binary) << Root() << "ten/t0.d64\r\n"
                                                            << Root() << "ten/t1.d64\r\n"
                                                            << Root() << "ten/t2.d64\r\n";
    std::ofstream(dir_.File("sizes.txt"), std::ios::binary) << Root() << "sizes/d99999.d64\r\n"
                                                            << Root() << "sizes/d100000.d64\r\n";
  }
  // Root ends in '/', so a relative name such as "ten/t0.d64" appended to it gives a whole path.
  std::string Root() const { return dir_.path() + "/"; }

 private:
  // The disk's folder is made first; the disk is named after the file's stem, e.g. "t3", and holds
  // two files.
  void Disk(const std::string& name) {
    fs::create_directories(fs::path(dir_.File(name)).parent_path());
    test::D64Builder().DiskName(fs::path(name).stem().string()).Files(2).WriteTo(dir_.File(name));
  }
  test::TempDir dir_{"queue-scenarios"};
};

// A function-local static, built on its first call and shared by every test in this file.
const QueueFolder& Folder() {
  static const QueueFolder folder;
  return folder;
}

// The user's actions, on paths under the folder.
struct User {
  test::FakeWindowView& view;
  WindowController& controller;

  static std::string Root() { return Folder().Root(); }
  // Sets the fake browser's folder and row, then sends a Change event, as a single click in the
  // browser does.
  void Select(const std::string& folder, const std::string& row) {
    view.directory = Root() + folder;
    view.selected = row;
    controller.HandleWidgetEvent(W::FileBrowser, WidgetEventType::Change);
  }
  // Sends the Change before the DoubleClick, so the controller has the row selected when the
  // double click arrives.
  void DoubleClick(const std::string& folder, const std::string& file) {
    Select(folder, file);
    controller.HandleWidgetEvent(W::FileBrowser, WidgetEventType::DoubleClick);
  }
  // The folder is selected as a row of the root, then the add-directory button scans the selected
  // folder.
  void AddDir(const std::string& folder) {
    Select("", folder);
    controller.HandleWidgetEvent(W::AddDirButton);
  }
  // The answer is set before the button is pressed, because the controller asks the view's
  // open-file dialog while handling the press.
  void Import(const std::string& list) {
    view.openFileAnswer = Root() + list;
    controller.HandleWidgetEvent(W::ImportListButton);
  }
  // Sets the queue list's selected row on the view, then sends the list's event so the controller
  // reads it.
  void PickRow(int row) {
    view.queueRow = row;
    controller.HandleWidgetEvent(W::QueueList);
  }
  void Click(W widget) { controller.HandleWidgetEvent(widget); }
};

// The disks of a folder in the order the browser lists them and the scan
// takes them: sub-folders first, then files, each in name order; a queued
// disk passed over.
std::vector<std::string> ScanOrder(const std::string& folder, const std::vector<std::string>& queued = {}) {
  // Only the tree folder, the one the cases scan, is listed: deeper/d.d64 comes first because
  // sub-folders precede files.
  std::vector<std::string> taken;
  if (folder == "tree") taken = {"tree/deeper/d.d64", "tree/a.d64", "tree/b.d64", "tree/c.d64"};
  // Removes the queued paths and keeps the rest in order; with {"tree/b.d64"} queued,
  // deeper/d.d64, a.d64 and c.d64 remain.
  std::erase_if(taken,
                [&](const std::string& path) { return std::find(queued.begin(), queued.end(), path) != queued.end(); });
  return taken;
}

// first is taken by value, so the caller's vector is left alone and the joined copy is returned.
std::vector<std::string> Join(std::vector<std::string> first, const std::vector<std::string>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

// FileParts rows show just the file name; WholePaths rows show the whole path, as after an import.
enum class Rows { FileParts, WholePaths };

struct QueueCase {
  const char* name;
  std::function<void(User&)> steps;
  // Expected paths are relative to the folder's root; the test prefixes Root() before comparing.
  std::function<std::vector<std::string>()> queued;  // paths under the folder, in order
  Rows rows;
  std::function<std::string(std::size_t count)> title;
};

void PrintTo(const QueueCase& c, std::ostream* os) { *os << c.name; }

// Counted(3) gives "D64 files in process queue (3)", the title after ordinary changes; Importing
// is the title after an import.
std::string Counted(std::size_t count) { return "D64 files in process queue (" + std::to_string(count) + ")"; }
std::string Importing(std::size_t count) { return "Current D64 files in process queue: " + std::to_string(count); }

const QueueCase kQueueCases[] = {
    {"DoubleClickTwiceQueuesOnce",
     [](User& u) {
       u.DoubleClick("ten/", "t0.d64");
       // The second double click on the same disk adds no row.
       u.DoubleClick("ten/", "t0.d64");
     },
     [] { return std::vector<std::string>{"ten/t0.d64"}; }, Rows::FileParts, Counted},
    {"TwoDoubleClickedDisksCountTwo",
     [](User& u) {
       u.DoubleClick("ten/", "t0.d64");
       u.DoubleClick("tree/", "b.d64");
     },
     [] {
       return std::vector<std::string>{"ten/t0.d64", "tree/b.d64"};
     },
     Rows::FileParts, Counted},
    {"AddDirPassesOverAQueuedDiskAndQueuesTheRest",
     [](User& u) {
       u.DoubleClick("tree/", "b.d64");
       // b.d64 is queued first, so the scan passes over it and queues the other three after it.
       u.AddDir("tree");
     },
     [] { return Join({"tree/b.d64"}, ScanOrder("tree", {"tree/b.d64"})); }, Rows::FileParts, Counted},
    {"AddingTheSameDirTwiceAddsNothingTheSecondTime",
     [](User& u) {
       u.AddDir("tree");
       u.AddDir("tree");
     },
     [] { return ScanOrder("tree"); }, Rows::FileParts, Counted},
    {"AddDirKeepsTheFilesQueuedBefore",
     [](User& u) {
       u.DoubleClick("ten/", "t5.d64");
       u.AddDir("tree");
     },
     [] { return Join({"ten/t5.d64"}, ScanOrder("tree")); }, Rows::FileParts, Counted},
    {"ImportReplacesAQueueOfTen",
     [](User& u) {
       u.AddDir("ten");
       // The import replaces all ten rows with the list's three, shown as whole paths under the
       // import's title.
       u.Import("three.txt");
     },
     [] {
       return std::vector<std::string>{"ten/t0.d64", "ten/t1.d64", "ten/t2.d64"};
     },
     Rows::WholePaths, Importing},
    {"RemovingAnImportedRowShowsTheRestAsFileParts",
     [](User& u) {
       u.AddDir("ten");
       u.Import("three.txt");
       u.PickRow(1);
       // Removing a row of an imported queue turns the remaining rows back into file names and the
       // title back to the counted form.
       u.Click(W::RemoveCurrentButton);
     },
     [] {
       return std::vector<std::string>{"ten/t0.d64", "ten/t2.d64"};
     },
     Rows::FileParts, Counted},
    {"ImportTakesA100000ByteDiskButNotA99999ByteOne", [](User& u) { u.Import("sizes.txt"); },
     [] { return std::vector<std::string>{"sizes/d100000.d64"}; }, Rows::WholePaths, Importing},
    {"RemoveCurrentAfterASingleClickElsewhereRemovesOnlyTheRow",
     [](User& u) {
       u.DoubleClick("ten/", "t0.d64");
       u.DoubleClick("ten/", "t1.d64");
       // The single click on t2.d64 changes nothing in the queue: only the picked row 0, t0.d64,
       // is removed, leaving t1.d64.
       u.Select("ten/", "t2.d64");
       u.PickRow(0);
       u.Click(W::RemoveCurrentButton);
     },
     [] { return std::vector<std::string>{"ten/t1.d64"}; }, Rows::FileParts, Counted},
    {"RemoveAllEmptiesTheQueue",
     [](User& u) {
       u.AddDir("ten");
       u.PickRow(3);
       // Remove All clears the queue whichever row is picked; the emptied queue's title carries no
       // count.
       u.Click(W::RemoveAllButton);
     },
     [] { return std::vector<std::string>{}; }, Rows::FileParts,
     [](std::size_t) { return std::string("D64 files in process queue"); }},
};

// Each test gets its own view and controller; Start runs before any user action.
class QueueControllerTest : public ::testing::Test {
 protected:
  test::FakeWindowView view;
  WindowController controller{view};
  User user{view, controller};
  void SetUp() override { controller.Start(); }
};

class QueueScenario : public QueueControllerTest, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(QueueScenario, QueuesRowsAndTitleAsTheRulesSay) {
  const QueueCase& c = GetParam();
  c.steps(user);
  std::vector<std::string> expected;
  for (const std::string& path : c.queued()) expected.push_back(User::Root() + path);
  ASSERT_EQ(controller.Queue().Paths(), expected);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // In the FileParts form the expected row is the path's file name, e.g. "t0.d64".
    const std::string row = c.rows == Rows::WholePaths ? expected[i] : fs::path(expected[i]).filename().string();
    EXPECT_EQ(controller.Queue().Row(i), row) << "row " << i;
  }
  EXPECT_EQ(view.text[W::QueueFrame], c.title(expected.size()));
  // The export buttons follow the queue from the event that changed it on.
  for (const W button : kExportButtons) EXPECT_EQ(view.enabled[button], !expected.empty()) << WidgetName(button);
  // Only lines of an import that were not taken, and disks queued already, are said.
  for (const WindowMessage& message : view.messages)
    EXPECT_TRUE(message.Text.find(" not taken: ") != std::string::npos ||
                message.Text.find(" queued already ") != std::string::npos)
        << message.Text;
}

INSTANTIATE_TEST_SUITE_P(Queue, QueueScenario, ::testing::ValuesIn(kQueueCases),
                         [](const ::testing::TestParamInfo<QueueCase>& info) { return std::string(info.param.name); });

TEST_F(QueueControllerTest, ExportButtonsAreEnabledOnTheFirstEventWithRowsAndDisabledWhenEmptied) {
  // Before any event the export buttons start disabled.
  for (const W button : kExportButtons) EXPECT_FALSE(view.enabled[button]);
  user.DoubleClick("ten/", "t0.d64");
  for (const W button : kExportButtons) EXPECT_TRUE(view.enabled[button]);
  user.PickRow(0);
  user.Click(W::RemoveCurrentButton);
  for (const W button : kExportButtons) EXPECT_FALSE(view.enabled[button]);
  // sizes.txt gives one disk that is taken, which is enough to enable the buttons again.
  user.Import("sizes.txt");
  for (const W button : kExportButtons) EXPECT_TRUE(view.enabled[button]);
}

TEST_F(QueueControllerTest, AnUnreadableListKeepsTheQueueAndSaysWhyInAnErrorMessage) {
  user.AddDir("ten");
  user.Import("no-such-list.txt");
  // The failed import leaves the ten disks queued before it in place.
  EXPECT_EQ(controller.Queue().Count(), 10u);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].Title, "Error");
  EXPECT_EQ(view.messages[0].Type, WindowMessage::Kind::Error);
  // The message ends in strerror(ENOENT), the system's text for a file that does not exist.
  EXPECT_EQ(view.messages[0].Text,
            "The list of paths could not be read: " + User::Root() + "no-such-list.txt: " + std::strerror(ENOENT));
  ASSERT_FALSE(view.fileRequests.empty());
  EXPECT_EQ(view.fileRequests[0].Title, "Import a path/filename list of .D64 images");
  EXPECT_EQ(view.fileRequests[0].Patterns, "Text (*.txt)|*.txt");
  EXPECT_EQ(view.fileRequests[0].DefaultFile, "");
}

TEST_F(QueueControllerTest, AFolderScanShowsItsProgressDialogOnlyOnceItHasRunHalfASecond) {
  const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  auto now = start;
  // The fake clock moves only when a progress report comes in, so the scan's time is set by the
  // test alone.
  controller.ProgressTiming().SetClock([&now] { return now; });
  // Report n sets the clock to n times 200 ms after start.
  view.onProgress = [&](std::size_t done) { now = start + done * std::chrono::milliseconds(200); };
  user.AddDir("ten");
  ASSERT_EQ(view.progress.size(), 1u);
  // Reports 0, 1 and 2 come at 0, 200 and 400 ms; report 3, at 600 ms, shows the dialog.
  EXPECT_EQ(view.progress[0].shownAfter, std::optional<std::size_t>(4));
  // The dialog is shown once, not again on later reports.
  EXPECT_EQ(view.progress[0].showings, 1);

  // A scan that takes no time shows none.
  view.onProgress = nullptr;
  // With onProgress cleared the clock stays where the first scan left it, so the second scan takes
  // no time.
  user.Click(W::RemoveAllButton);
  user.AddDir("ten");
  ASSERT_EQ(view.progress.size(), 2u);
  EXPECT_EQ(view.progress[1].showings, 0);
}

TEST_F(QueueControllerTest, AddingAFolderShowsProgressAndCancelKeepsTheDisksQueuedSoFar) {
  // The fake view cancels once three disks are done; the reports run 0 to 3 and the three queued
  // disks stay.
  view.cancelAfter = 3;
  user.AddDir("ten");
  EXPECT_EQ(controller.Queue().Count(), 3u);
  EXPECT_EQ(view.text[W::QueueFrame], "D64 files in process queue (3)");
  ASSERT_EQ(view.progress.size(), 1u);
  EXPECT_EQ(view.progress[0].title, "Adding disks to the queue");
  EXPECT_EQ(view.progress[0].total, 0u);  // not known beforehand
  EXPECT_EQ(view.progress[0].done, (std::vector<std::size_t>{0, 1, 2, 3}));
  // The last item reported is the third disk queued.
  EXPECT_EQ(view.progress[0].items.back(), controller.Queue().Path(2));
  EXPECT_FALSE(view.progressOpen);
  // The first queued disk is selected and shown, as after a full scan.
  EXPECT_EQ(view.queueRow, 0);
  EXPECT_EQ(controller.App().CurrentDiskPath, controller.Queue().Path(0));
}

TEST_F(QueueControllerTest, DroppedFoldersAreAddedAndDroppedDisksQueuedOnceOtherFilesPassedOver) {
  const std::string root = User::Root();
  // A folder, a text list, the same disk twice and a missing path: only the folder's disks and
  // t0.d64 once are queued, and no message is said.
  controller.HandleDrop(
      {root + "tree", root + "three.txt", root + "ten/t0.d64", root + "ten/t0.d64", root + "gone.d64"});
  std::vector<std::string> expected;
  for (const std::string& path : Join(ScanOrder("tree"), {"ten/t0.d64"})) expected.push_back(root + path);
  EXPECT_EQ(controller.Queue().Paths(), expected);
  EXPECT_EQ(view.text[W::QueueFrame], Counted(expected.size()));
  // The last disk queued is shown, as a double click shows it.
  EXPECT_EQ(controller.App().CurrentDiskPath, root + "ten/t0.d64");
  EXPECT_EQ(view.text[W::ContentsFrame], "Directory Structure - \"t0.d64\"");
  for (const W toggle : kViewToggles) EXPECT_TRUE(view.enabled[toggle]);
  EXPECT_FALSE(view.enabled[W::RemoveCurrentButton]);
  for (const W button : kExportButtons) EXPECT_TRUE(view.enabled[button]);

  EXPECT_TRUE(view.messages.empty());
  // A folder path ending in a separator is the folder; its disks are queued already, and that is said.
  controller.HandleDrop({root + "tree/"});
  EXPECT_EQ(controller.Queue().Paths(), expected);
  ASSERT_EQ(view.messages.size(), 1u);
  const std::size_t tree = ScanOrder("tree").size();
  // For tree's four disks this reads "4 disks were queued already and were not queued again."; the
  // singular words serve a count of one.
  EXPECT_EQ(view.messages[0].Text, std::to_string(tree) + (tree == 1 ? " disk was" : " disks were") +
                                       " queued already and " + (tree == 1 ? "was" : "were") + " not queued again.");
}

}  // namespace
}  // namespace velmarine
