#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/archive_builder.h"
#include "support/d64_builder.h"
#include "ui/file_browser.h"
#include "window/browser_places.h"

using namespace velmarine::ui;
using namespace velmarine::window;

namespace velmarine {
namespace {

namespace fs = std::filesystem;

constexpr int kWaitMs = 20000;

class FileBrowserRows : public ::testing::Test {
 protected:
  test::TempDir dir{"file-browser-rows"};
  FileBrowser browser{nullptr};

  void SetUp() override {
    browser.resize(295, 185);
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
  }
  int Rows() { return browser.model()->rowCount(browser.rootIndex()); }
  QString RowText(int row) { return browser.model()->index(row, 0, browser.rootIndex()).data().toString(); }
  // Opens a folder and waits (bounded) until its last row is there.
  void OpenAndWait(const std::string& folder, int rows) {
    browser.OpenFolder(QString::fromStdString(folder));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Rows() == rows; }, kWaitMs)) << Rows() << " rows of " << rows;
  }
};

// A folder of 20,000 disks: read away from the window's thread, its rows
// arrive in order a batch at a time, and the window takes events between
// the batches (it never waits for the whole folder).
TEST_F(FileBrowserRows, AFolderOfTwentyThousandDisksArrivesInBatchesWhileTheWindowTakesEvents) {
  constexpr int kDisks = 20000;
  for (int i = 0; i < kDisks; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "game%05d.d64", kDisks - 1 - i);
    std::ofstream(dir.File(name)) << "x";
  }
  std::vector<int> batches;
  QObject::connect(browser.model(), &QAbstractItemModel::rowsInserted,
                   [&](const QModelIndex&, int first, int last) { batches.push_back(last - first + 1); });
  int turnsWhileArriving = 0;
  QTimer turn;  // a timer's event between the batches, as a click's would be
  QObject::connect(&turn, &QTimer::timeout, [&] {
    if (Rows() > 0 && Rows() < kDisks + 1) ++turnsWhileArriving;
  });
  turn.start(0);
  OpenAndWait(dir.path(), kDisks + 1);
  turn.stop();
  EXPECT_GE(batches.size(), static_cast<std::size_t>(kDisks / FolderRows::kRowsPerTurn));
  EXPECT_LE(*std::max_element(batches.begin(), batches.end()), static_cast<int>(FolderRows::kRowsPerTurn));
  EXPECT_GE(turnsWhileArriving, 1) << "the window took no event while the rows arrived";
  // The order of the folder scan.
  const std::vector<BrowserRow> expected = ListFolderRows(dir.path());
  ASSERT_EQ(static_cast<int>(expected.size()), Rows());
  for (const int row : {0, 1, 2, 9999, kDisks})
    EXPECT_EQ(RowText(row).toStdString(), expected[static_cast<std::size_t>(row)].Name);
  EXPECT_EQ(RowText(1), "game00000.d64");
}

// The second press of a double click, given on rows that changed since its
// first press, is applied to nothing: it neither selects nor opens a row of
// the rows shown now.
TEST_F(FileBrowserRows, ADoubleClickBegunOnRowsThatChangedSinceIsDropped) {
  for (const char* folder : {"a", "b"}) {
    fs::create_directories(dir.File(folder));
    for (const char* disk : {"1.d64", "2.d64"})
      std::ofstream(dir.File(std::string(folder) + "/" + folder + disk)) << "x";
  }
  OpenAndWait(dir.File("a"), 3);
  const QPoint at = browser.visualRect(browser.model()->index(1, 0, browser.rootIndex())).center();
  QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, at);
  ASSERT_EQ(browser.SelectedText(), std::optional<std::string>("a1.d64"));

  OpenAndWait(dir.File("b"), 3);  // the view changes before the second press comes
  QSignalSpy changed(&browser, &FileBrowser::Changed);
  QSignalSpy doubleClicked(&browser, &FileBrowser::FileDoubleClicked);
  QMouseEvent second(QEvent::MouseButtonDblClick, at, browser.viewport()->mapToGlobal(at), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(browser.viewport(), &second);
  EXPECT_EQ(browser.SelectedText(), std::nullopt);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(doubleClicked.count(), 0);

  // A double click made on the rows shown now is taken.
  QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, at);
  QMouseEvent again(QEvent::MouseButtonDblClick, at, browser.viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(browser.viewport(), &again);
  EXPECT_EQ(browser.SelectedText(), std::optional<std::string>("b1.d64"));
  EXPECT_EQ(doubleClicked.count(), 1);
}

// Home and End select the first and the last row; ".." selects the folder left.
TEST_F(FileBrowserRows, HomeEndAndGoingUpSelectWhereTheUserIsLed) {
  for (const char* folder : {"games", "tools"}) fs::create_directories(dir.File(folder));
  for (const char* disk : {"a.d64", "b.d64", "c.d64"}) std::ofstream(dir.File(disk)) << "x";
  OpenAndWait(dir.path(), 6);
  QSignalSpy changed(&browser, &FileBrowser::Changed);
  QTest::keyClick(&browser, Qt::Key_End);
  EXPECT_EQ(browser.SelectedText(), std::optional<std::string>("c.d64"));
  QTest::keyClick(&browser, Qt::Key_Home);
  EXPECT_EQ(browser.SelectedText(), std::optional<std::string>(".."));
  EXPECT_EQ(changed.count(), 2);

  OpenAndWait(dir.File("tools"), 1);
  const QModelIndex up = browser.RowNamed("..");
  const QPoint at = browser.visualRect(up).center();
  QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, at);
  QMouseEvent second(QEvent::MouseButtonDblClick, at, browser.viewport()->mapToGlobal(at), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(browser.viewport(), &second);
  ASSERT_TRUE(QTest::qWaitFor([&] { return browser.SelectedText() == std::optional<std::string>("tools"); }, kWaitMs))
      << browser.Directory();
  EXPECT_EQ(browser.Directory(), dir.path() + "/");
}

// A zip shows among the folders and opens like one on a double click; ".."
// leads back to its folder with the zip selected.
TEST_F(FileBrowserRows, AZipOpensLikeAFolderOfItsDisks) {
  const std::vector<std::uint8_t> disk = test::D64Builder().Files(1).Bytes();
  test::WriteArchive(dir.File("games.zip"), test::ArchiveKind::Zip, {{"b.d64", disk}, {"Sub/a.d64", disk}});
  OpenAndWait(dir.path(), 2);
  ASSERT_EQ(RowText(1), "games.zip");
  const QPoint at = browser.visualRect(browser.RowNamed("games.zip")).center();
  QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, at);
  QMouseEvent second(QEvent::MouseButtonDblClick, at, browser.viewport()->mapToGlobal(at), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(browser.viewport(), &second);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Rows() == 3; }, kWaitMs));
  EXPECT_EQ(browser.Directory(), dir.File("games.zip") + "/");
  EXPECT_EQ(RowText(1), "b.d64");
  EXPECT_EQ(RowText(2), "Sub/a.d64");
  browser.setCurrentIndex(browser.RowNamed(".."));
  QTest::keyClick(&browser, Qt::Key_Return);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return browser.SelectedText() == std::optional<std::string>("games.zip"); }, kWaitMs));
  EXPECT_EQ(browser.Directory(), dir.path() + "/");
}

}  // namespace
}  // namespace velmarine
