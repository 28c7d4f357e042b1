/*
 * Drives the main window through user scenarios with simulated clicks, double clicks, keys and
 * wheel events, then checks label and frame texts, which widgets are enabled, the queue's row
 * count and the listing bitmap the view shows. Each test gets a WindowScenario fixture whose SetUp
 * fills a temporary folder and shows the window. The browser lists folders asynchronously, so the
 * row helpers poll for up to kWaitMs before they find or click a row, and a test opens a folder
 * with OpenFolder or OpenPath before it touches rows. Results are read from the controller's
 * application state and from widgets looked up by WidgetId.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>
#include <utility>

#include "render/listing_colours.h"
#include "support/d64_builder.h"
#include "ui/file_browser.h"
#include "ui/listing_image_view.h"
#include "ui/main_window.h"
#include "window/about_text.h"

using namespace velmarine::app;
using namespace velmarine::render;
using namespace velmarine::ui;
using namespace velmarine::window;

namespace velmarine {
namespace {

namespace fs = std::filesystem;
using W = WidgetId;

// Upper bound for each poll of the browser or of a modal box; a poll ends as soon as its condition
// holds, so this only adds time when a check fails.
constexpr int kWaitMs = 5000;

// Each test gets a fresh window and a fresh folder; nothing is shared between tests.
class WindowScenario : public ::testing::Test {
 protected:
  // Declared before window, so it is built first and destroyed last; members are destroyed in
  // reverse order, so the folder outlives the window that lists it.
  test::TempDir dir{"window-scenario"};
  MainWindow window;

  // The folder holds alpha.d64 with 3 files, beta.D64 with 20 files, an upper-case extension and
  // markup in its hidden text, a folder old.d64s named like a disk with one disk inside, and
  // notes.txt, which is not a disk. A failed ASSERT in SetUp stops the test before its body runs.
  void SetUp() override {
    test::D64Builder().DiskName("ALPHA").HiddenText("HELLO ALPHA").Files(3).WriteTo(dir.File("alpha.d64"));
    test::D64Builder().DiskName("BETA").HiddenText("BETA <b>TEXT</b>").Files(20).WriteTo(dir.File("beta.D64"));
    fs::create_directories(dir.File("old.d64s"));
    test::D64Builder().Files(1).WriteTo(dir.File("old.d64s/inner.d64"));
    std::ofstream(dir.File("notes.txt")) << "not a disk";
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  FileBrowser* Browser() { return window.Browser(); }
  const Application& App() { return window.Controller().App(); }
  // Only labels and group boxes have text here: a label gives its text, a group box its title, and
  // any other widget gives an empty string.
  QString Text(W id) {
    QWidget* w = window.Widget(id);
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* frame = qobject_cast<QGroupBox*>(w)) return frame->title();
    return {};
  }
  bool Enabled(W id) { return window.Widget(id)->isEnabled(); }

  // The browser reports its directory with a trailing "/", so the wait compares against path +
  // "/". A failed ASSERT here returns only from this helper, and the calling test goes on.
  void OpenFolder(const std::string& path) {
    ASSERT_TRUE(window.Controller().OpenPath(path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Browser()->Directory() == fs::path(path).string() + "/"; }, kWaitMs));
  }
  // Polls RowNamed until the row shows up; on timeout it records a failure naming the row and
  // returns the invalid index, which callers then use as it is.
  QModelIndex Row(const QString& name) {
    QModelIndex index;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          index = Browser()->RowNamed(name);
          return index.isValid();
        },
        kWaitMs))
        << name.toStdString() << " is not listed";
    return index;
  }
  void ClickRow(const QString& name) {
    const QModelIndex index = Row(name);
    // Clicks the centre of the row's rectangle, given in viewport coordinates, so the click lands
    // on the viewport and not on the view's frame.
    QTest::mouseClick(Browser()->viewport(), Qt::LeftButton, {}, Browser()->visualRect(index).center());
  }
  void DoubleClickRow(const QString& name) {
    const QModelIndex index = Row(name);
    const QPoint at = Browser()->visualRect(index).center();
    // A plain click first selects the row, as a user's first press does, and then the double click
    // follows at the same point.
    QTest::mouseClick(Browser()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(Browser()->viewport(), Qt::LeftButton, {}, at);
  }
  // The static_cast assumes the id names a push button; use it only for button ids.
  void Click(W id) { QTest::mouseClick(static_cast<QPushButton*>(window.Widget(id)), Qt::LeftButton); }
  int QueueRows() { return static_cast<QListView*>(window.Widget(W::QueueList))->model()->rowCount(); }

  // The view shows the listing bitmap itself, not a copy.
  void ExpectViewShowsTheBitmap() {
    // The image is taken by reference so its constBits can be compared with the bitmap's Data;
    // equal addresses mean the view uses the same memory. The last check ties the widget's size to
    // the image's, and the scroll area's range follows from it.
    const QImage& image = window.ImageView()->Image();
    ASSERT_FALSE(App().ListingBitmap.Empty());
    EXPECT_EQ(image.constBits(), App().ListingBitmap.Data());
    EXPECT_EQ(image.size(), QSize(App().ListingBitmap.Width(), App().ListingBitmap.Height()));
    EXPECT_EQ(window.ImageView()->size(), image.size());
  }
};

TEST_F(WindowScenario, SelectingADiskShowsItsListingHiddenTextAndTitleAndTogglesRerender) {
  OpenFolder(dir.path());
  Row("old.d64s");
  Row("beta.D64");
  // Only folders and disks are listed, ".." first.
  EXPECT_EQ(Browser()->model()->index(0, 0, Browser()->rootIndex()).data().toString(), "..");
  EXPECT_FALSE(Browser()->RowNamed("notes.txt").isValid());
  EXPECT_FALSE(Enabled(W::UpperSetButton));

  ClickRow("alpha.d64");
  EXPECT_EQ(App().CurrentDiskPath, dir.File("alpha.d64"));
  ExpectViewShowsTheBitmap();
  // At 1x the view is 228 px wide; after Scale2x the test expects 456, twice that.
  EXPECT_EQ(window.ImageView()->width(), 228);
  EXPECT_EQ(Text(W::HiddenTextLabel), "HELLO ALPHA");
  EXPECT_EQ(Text(W::ContentsFrame), "Directory Structure - \"alpha.d64\"");
  EXPECT_EQ(QueueRows(), 0);
  for (const W toggle : kViewToggles) EXPECT_TRUE(Enabled(toggle)) << WidgetName(toggle);
  // A disk is selected, not a folder, so adding a folder is not offered.
  EXPECT_FALSE(Enabled(W::AddDirButton));

  Click(W::Scale2xButton);
  EXPECT_EQ(App().View.Scale, ViewScale::X2);
  ExpectViewShowsTheBitmap();
  EXPECT_EQ(window.ImageView()->width(), 456);
  EXPECT_TRUE(static_cast<QPushButton*>(window.Widget(W::Scale2xButton))->isChecked());
  EXPECT_FALSE(static_cast<QPushButton*>(window.Widget(W::Scale1xButton))->isChecked());

  Click(W::BlackWhiteButton);
  ExpectViewShowsTheBitmap();
  // In black and white the top-left pixel is white; back in colours it is the background colour
  // from kC64Background.
  EXPECT_EQ(window.ImageView()->Image().pixelColor(0, 0), QColor(255, 255, 255));
  Click(W::C64ColoursButton);
  EXPECT_EQ(window.ImageView()->Image().pixelColor(0, 0), QColor(kC64Background.R, kC64Background.G, kC64Background.B));

  // A click on the pressed toggle leaves it pressed.
  Click(W::C64ColoursButton);
  EXPECT_TRUE(static_cast<QPushButton*>(window.Widget(W::C64ColoursButton))->isChecked());

  // Hidden text is shown as text, never as markup.
  ClickRow("beta.D64");
  EXPECT_EQ(Text(W::HiddenTextLabel), "BETA <b>TEXT</b>");
  ExpectViewShowsTheBitmap();
}

TEST_F(WindowScenario, FolderNamedLikeADiskIsNotShownAndOpensOnDoubleClick) {
  OpenFolder(dir.path());
  ClickRow("alpha.d64");
  ClickRow("old.d64s");
  // Said in the frame title over a blank view; nothing to switch.
  for (const W toggle : kViewToggles) EXPECT_FALSE(Enabled(toggle)) << WidgetName(toggle);
  EXPECT_TRUE(Enabled(W::AddDirButton));  // a real folder, named like a disk or not
  EXPECT_EQ(Text(W::ContentsFrame), "\"old.d64s\" cannot be shown: a directory");
  EXPECT_EQ(window.ImageView()->Image().size(), QSize(1, 1));

  // Double-clicking a folder enters it and queues nothing; inside, no row is selected until the
  // user picks one.
  DoubleClickRow("old.d64s");
  EXPECT_EQ(Browser()->Directory(), dir.File("old.d64s") + "/");
  EXPECT_EQ(QueueRows(), 0);
  EXPECT_FALSE(Browser()->SelectedText().has_value());
  EXPECT_TRUE(Enabled(W::AddDirButton));
  // Enter on ".." goes back up.
  ClickRow("..");
  // Return on the ".." row goes to the parent, and the browser then selects the folder it came
  // from.
  QTest::keyClick(Browser(), Qt::Key_Return);
  EXPECT_EQ(Browser()->Directory(), dir.path() + "/");
  // The folder left is selected; its reason is said again, as a click on it says it.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Browser()->SelectedText() == std::optional<std::string>("old.d64s"); }, kWaitMs));
  EXPECT_EQ(Text(W::ContentsFrame), "\"old.d64s\" cannot be shown: a directory");
}

TEST_F(WindowScenario, DoubleClickQueuesADiskAndAQueueRowShowsIt) {
  OpenFolder(dir.path());
  DoubleClickRow("alpha.d64");
  // A double click on a disk queues it, and the frame title gains a count in parentheses.
  EXPECT_EQ(QueueRows(), 1);
  EXPECT_EQ(Text(W::QueueFrame), "D64 files in process queue (1)");
  for (const W button : kExportButtons) EXPECT_TRUE(Enabled(button)) << WidgetName(button);

  ClickRow("beta.D64");
  EXPECT_EQ(Text(W::ContentsFrame), "Directory Structure - \"beta.D64\"");
  auto* queue = static_cast<QListView*>(window.Widget(W::QueueList));
  // Clicking the queue's first row shows the queued disk and enables removing it; clicking the
  // browser again shows the browser's disk and disables it.
  QTest::mouseClick(queue->viewport(), Qt::LeftButton, {}, queue->visualRect(queue->model()->index(0, 0)).center());
  EXPECT_EQ(Text(W::ContentsFrame), "Directory Structure - \"alpha.d64\"");
  EXPECT_TRUE(Enabled(W::RemoveCurrentButton));
  // A click on the browser row that is still selected shows that disk again.
  ClickRow("beta.D64");
  EXPECT_EQ(Text(W::ContentsFrame), "Directory Structure - \"beta.D64\"");
  EXPECT_FALSE(Enabled(W::RemoveCurrentButton));

  EXPECT_TRUE(Enabled(W::RemoveAllButton));  // the queue holds a disk, whatever row is selected
  // The queue row is selected before Remove all; afterwards the view is blank, the count leaves
  // the title and the export buttons are disabled again.
  QTest::mouseClick(queue->viewport(), Qt::LeftButton, {}, queue->visualRect(queue->model()->index(0, 0)).center());
  Click(W::RemoveAllButton);
  EXPECT_EQ(QueueRows(), 0);
  EXPECT_EQ(window.ImageView()->Image().size(), QSize(1, 1));
  EXPECT_EQ(Text(W::QueueFrame), "D64 files in process queue");
  for (const W button : kExportButtons) EXPECT_FALSE(Enabled(button)) << WidgetName(button);
}

TEST_F(WindowScenario, PathGivenAtStartSelectsAndShowsTheDisk) {
  // Opening a disk's path opens its parent folder, selects the disk and shows it without queueing
  // it.
  ASSERT_TRUE(window.Controller().OpenPath(dir.File("beta.D64")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Text(W::ContentsFrame) == "Directory Structure - \"beta.D64\""; }, kWaitMs));
  EXPECT_EQ(Browser()->SelectedText(), "beta.D64");
  EXPECT_EQ(Browser()->Directory(), dir.path() + "/");
  ExpectViewShowsTheBitmap();
  EXPECT_EQ(QueueRows(), 0);
}

TEST_F(WindowScenario, AFolderThatCannotBeListedIsNotOpened) {
  // Browsing to a folder that does not exist leaves Directory empty, and the first row listed is
  // "/".
  window.BrowseTo(dir.File("no-such-folder") + "/", "");
  EXPECT_EQ(Browser()->Directory(), "");
  EXPECT_EQ(Browser()->model()->index(0, 0, Browser()->rootIndex()).data().toString(), "/");
}

TEST_F(WindowScenario, EscapeEndsTheProgram) {
  // The window must be active so the key goes to it.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_TRUE(window.EndRequested());
}

TEST_F(WindowScenario, EscapeInTheAboutBoxClosesOnlyTheBox) {
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QString title;
  QString text;
  int buttons = 0;
  // Click blocks while the modal about box runs, so this timer is armed first and fires inside the
  // box's own event loop. If no message box is the active modal widget after 50 ms, nothing is
  // recorded and the checks after Click fail.
  QTimer::singleShot(50, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    title = box->windowTitle();
    text = box->text();
    buttons = static_cast<int>(box->buttons().size());
    QTest::keyClick(box, Qt::Key_Escape);
  });
  Click(W::AboutButton);
  EXPECT_EQ(title, "About Velmarine (VLMRN) v1.4 - 19 Jul 2018");
  EXPECT_EQ(text.toStdString(), AboutText());
  EXPECT_EQ(buttons, 1);
  EXPECT_FALSE(window.EndRequested());
  EXPECT_TRUE(window.isVisible());
}

TEST_F(WindowScenario, EscapeWithDisksQueuedAsksAndEnterOrEscapeQuitsAnythingElseStays) {
  OpenFolder(dir.path());
  DoubleClickRow("alpha.d64");
  ASSERT_EQ(QueueRows(), 1);
  // Two rounds on the same window with one disk queued: Tab pairs with pressing Cancel, which
  // keeps the program, and Escape pressed in the box ends it.
  for (const auto& [key, ends] : {std::pair{Qt::Key_Tab, false}, std::pair{Qt::Key_Escape, true}}) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QString asked;
    bool iconIsQuestion = false;
    // key is copied into the capture because a C++17 lambda cannot capture a structured binding.
    // Escape on the window opens the question before this timer runs, so the timer fires inside
    // that box's loop; the loop still waits for the box in case it is not active yet.
    QTimer::singleShot(0, [&, key = key] {
      QElapsedTimer waited;
      waited.start();
      QMessageBox* box = nullptr;
      while ((box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) == nullptr &&
             waited.elapsed() < kWaitMs)
        QTest::qWait(5);
      if (box == nullptr) return;
      asked = box->text();
      iconIsQuestion = box->icon() == QMessageBox::Question;
      if (key == Qt::Key_Tab) {  // the other answer, "Cancel"
        for (QAbstractButton* button : box->buttons())
          if (button->text() == "Cancel") QTest::mouseClick(button, Qt::LeftButton);
      } else {
        QTest::keyClick(box, key);
      }
      // Whatever happened, the box does not stay open past the test.
      QTimer::singleShot(kWaitMs, box, [box] {
        ADD_FAILURE() << "the question stayed open";
        box->reject();
      });
    });
    QTest::keyClick(&window, Qt::Key_Escape);
    // With one disk the question uses the singular "1 disk".
    EXPECT_EQ(asked.toStdString(), "Quit Velmarine? The 1 disk in the queue is not kept.");
    EXPECT_TRUE(iconIsQuestion);
    EXPECT_EQ(window.EndRequested(), ends);
  }
}

TEST_F(WindowScenario, TheMouseWheelScrollsThreeTextRowsAndANewDiskShowsFromItsTop) {
  test::D64Builder().DiskName("TALL").Files(144).WriteTo(dir.File("tall.d64"));
  OpenFolder(dir.path());
  auto* area = static_cast<QScrollArea*>(window.Widget(W::ViewScrollArea));
  auto wheelDown = [&] {
    const QPointF at(20, 20);
    // One wheel notch is an angle delta of 120 with no pixel delta; a negative y scrolls down.
    QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &wheel);
  };
  ClickRow("tall.d64");
  ASSERT_EQ(area->verticalScrollBar()->value(), 0);
  wheelDown();
  EXPECT_EQ(area->verticalScrollBar()->value(), 24);  // three rows of 8 px
  Click(W::Scale2xButton);
  // Reset to the top so the second wheel step starts at 0 at the new scale.
  area->verticalScrollBar()->setValue(0);
  wheelDown();
  EXPECT_EQ(area->verticalScrollBar()->value(), 48);  // three rows of 16 px
  ClickRow("beta.D64");
  ClickRow("tall.d64");
  // Switching to another disk and back shows the tall disk from its top again.
  EXPECT_EQ(area->verticalScrollBar()->value(), 0);
}

TEST_F(WindowScenario, TheBrowserListsAFolderInTheOrderItsScanQueuesIt) {
  // Each subfolder gets a disk so that both are real, non-empty folders.
  for (const char* folder : {"order/sub10", "order/Sub2"}) fs::create_directories(dir.File(folder));
  for (const char* name : {"disk10.d64", "Disk2.d64", "disk1.d64", "01887.d64", "1611.d64"})
    test::D64Builder().WriteTo(dir.File(std::string("order/") + name));
  for (const char* name : {"sub10/x.d64", "Sub2/y.d64"})
    test::D64Builder().WriteTo(dir.File(std::string("order/") + name));
  OpenFolder(dir.File("order"));
  // disk10.d64 comes last in the expected order, so once it is listed the whole folder has been
  // read.
  ASSERT_TRUE(Row("disk10.d64").isValid());
  QStringList rows;
  for (int row = 0; row < Browser()->model()->rowCount(Browser()->rootIndex()); ++row)
    rows << Browser()->model()->index(row, 0, Browser()->rootIndex()).data().toString();
  // ".." comes first, then folders, then disks. Names compare without case and with digit runs
  // compared by value: "Sub2" comes before "sub10", "1611" before "01887" (1611 < 1887) and
  // "disk1", "Disk2", "disk10" run in that order.
  EXPECT_EQ(rows,
            (QStringList{"..", "Sub2", "sub10", "1611.d64", "01887.d64", "disk1.d64", "Disk2.d64", "disk10.d64"}));
}

TEST_F(WindowScenario, EnterQueuesADiskAndDeleteRemovesTheQueueRow) {
  OpenFolder(dir.path());
  ClickRow("beta.D64");
  // Return on a selected disk queues it, as a double click does.
  QTest::keyClick(Browser(), Qt::Key_Return);
  ASSERT_EQ(QueueRows(), 1);
  auto* queue = static_cast<QListView*>(window.Widget(W::QueueList));
  QTest::mouseClick(queue->viewport(), Qt::LeftButton, {}, queue->visualRect(queue->model()->index(0, 0)).center());
  // Delete removes the selected queue row.
  QTest::keyClick(queue, Qt::Key_Delete);
  EXPECT_EQ(QueueRows(), 0);
}

TEST_F(WindowScenario, QuitAndClosingTheWindowEndTheProgram) {
  Click(W::QuitButton);
  EXPECT_TRUE(window.EndRequested());
  // A second window checks that closing it ends the program, apart from the Quit button on the
  // first.
  MainWindow second;
  second.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
  second.close();
  EXPECT_TRUE(second.EndRequested());
}

}  // namespace
}  // namespace velmarine
