// The window under a real window manager (openbox) on Xvfb, driven by real
// input from the X server (xdotool): what a user's mouse does, not Qt's
// synthetic events, which pass by Qt's own rules on modal windows.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "modal_script.h"
#include "support/archive_builder.h"
#include "support/d64_builder.h"
#include "support/file_blocks.h"
#include "ui/file_browser.h"
#include "ui/listing_image_view.h"
#include "ui/main_window.h"
#include "ui/progress_dialog.h"
#include "ui/viewer_window.h"

using namespace velmarine::text;
using namespace velmarine::ui;
using namespace velmarine::window;

namespace velmarine {
namespace {

namespace fs = std::filesystem;
using W = WidgetId;

constexpr int kWaitMs = 5000;

// Runs xdotool with these arguments and waits (bounded) for it to end.
void XdoTool(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral("xdotool"), arguments);
  ASSERT_TRUE(tool.waitForFinished(kWaitMs)) << "xdotool did not end";
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

// A real click of the X server's pointer at a point of the screen.
void ClickAt(QPoint global) {
  // Without --sync, which waits forever when the pointer is there already; the server keeps their order.
  XdoTool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

void SaveShot(const QRect& frame, const std::string& name) {
  const fs::path dir = fs::path(VELMARINE_TEST_OUTPUT_DIR) / "ui";
  fs::create_directories(dir);
  QGuiApplication::primaryScreen()
      ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
      .save(QString::fromStdString((dir / (name + ".png")).string()));
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A window the window manager has framed, with a queue of many disks: one
// disk image and hard links to it under other names, so that a queue of
// thousands costs no disk space.
class WindowUnderWindowManager : public ::testing::Test {
 protected:
  static constexpr int kDisks = 3000;
  static constexpr std::size_t kHeldAt = 3;  // the disk the export is held at when the user ends the program

  test::TempDir dir{"window-manager"};
  MainWindow window;
  bool ended = false;
  QElapsedTimer sinceRequest;  // from the user's click
  qint64 endedAfterMs = -1;

  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server (run under Xvfb)";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "needs xdotool";
    const std::string disks = dir.File("disks");
    fs::create_directories(disks);
    const std::string first = test::D64Builder().DiskName("HELD").Files(30).WriteTo(disks + "/disk00000.d64");
    for (int i = 1; i < kDisks; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/disk%05d.d64", i);
      fs::create_hard_link(first, disks + name);
    }
    fs::create_directories(dir.File("out"));
    window.SetEndAction([this] {
      ended = true;
      if (sinceRequest.isValid()) endedAfterMs = sinceRequest.elapsed();
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The window manager has framed the window (a title bar with its close button).
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry().top() < window.geometry().top(); }, kWaitMs))
        << "no window manager frames the window";
    window.Controller().HandleDrop({disks});
    ASSERT_EQ(window.Controller().Queue().Count(), static_cast<std::size_t>(kDisks));
    window.Controller().ProgressTiming().SetDelay(std::chrono::milliseconds(0));
  }

  // Holds the export at its disk kHeldAt: the user's request is made there
  // (request), and the work goes on once the window has taken it (bounded).
  void HoldExportFor(std::function<void()> request) {
    window.SetProgressHook([this, request = std::move(request)](std::size_t done) {
      if (done != kHeldAt || sinceRequest.isValid()) return;
      ProgressDialog* progress = window.Progress();
      ASSERT_TRUE(QTest::qWaitFor(
          [&] {
            window.Controller().RepaintDuringWork();
            return progress != nullptr && progress->isVisible();
          },
          kWaitMs))
          << "the progress dialog did not show";
      QElapsedTimer painted;  // let the dialog paint before its shot
      painted.start();
      while (painted.elapsed() < 300) {
        window.Controller().RepaintDuringWork();
        QThread::msleep(10);
      }
      SaveShot(window.frameGeometry().united(progress->frameGeometry()), "export-held-" + std::to_string(kHeldAt));
      sinceRequest.start();
      request();
      while (!window.Controller().EndPending() && sinceRequest.elapsed() < kWaitMs) {
        window.Controller().RepaintDuringWork();
        QThread::msleep(5);
      }
      EXPECT_TRUE(window.Controller().EndPending()) << "the window did not take the request";
      EXPECT_FALSE(ended) << "ended before the work stopped";
    });
  }

  void ExpectEndedInTime() {
    EXPECT_TRUE(ended) << "the program did not end";
    EXPECT_TRUE(window.EndRequested());
    EXPECT_FALSE(window.isVisible());
    EXPECT_GE(endedAfterMs, 0);
    EXPECT_LT(endedAfterMs, 1000) << "the program ended " << endedAfterMs << " ms after the request";
  }
};

TEST_F(WindowUnderWindowManager, QuitDuringAPdfExportEndsTheProgramAndKeepsTheEarlierFile) {
  const std::string out = dir.File("out/collection.pdf");
  std::ofstream(out, std::ios::binary) << "an earlier file";
  test::ModalScript script({[&] {
    auto* dialog = test::ActiveModal<QFileDialog>();
    if (dialog == nullptr) return false;
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    test::AcceptRequester(dialog, out);
    return true;
  }});
  HoldExportFor([&] {
    QWidget* quit = window.Widget(W::QuitButton);
    ClickAt(quit->mapToGlobal(quit->rect().center()));
  });
  QTest::mouseClick(static_cast<QPushButton*>(window.Widget(W::ExportPdfButton)), Qt::LeftButton);
  EXPECT_TRUE(script.Done());
  ExpectEndedInTime();
  EXPECT_EQ(Contents(out), "an earlier file");
  EXPECT_EQ(FilesIn(dir.File("out")), std::vector<std::string>{"collection.pdf"}) << "a temporary file is left";
}

TEST_F(WindowUnderWindowManager, TheCloseButtonDuringAPngExportEndsTheProgram) {
  const std::string out = dir.File("out");
  std::ofstream(out + "/disk00001.png", std::ios::binary) << "an earlier file";
  test::ModalScript script({[&] {
    auto* dialog = test::ActiveModal<QFileDialog>();
    if (dialog == nullptr) return false;
    test::AcceptRequester(dialog, out, true);
    return true;
  }});
  HoldExportFor([&] {
    // The close button at the right end of the title bar the window manager drew.
    const QRect frame = window.frameGeometry();
    const QRect inside = window.geometry();
    const int titleHeight = inside.top() - frame.top();
    const int border = frame.right() - inside.right();
    SaveShot(QRect(frame.topLeft(), QSize(frame.width(), titleHeight)), "window-manager-title-bar");
    ClickAt({frame.right() - border - titleHeight / 2, frame.top() + titleHeight / 2});
  });
  QTest::mouseClick(static_cast<QPushButton*>(window.Widget(W::ExportPngButton)), Qt::LeftButton);
  EXPECT_TRUE(script.Done());
  ExpectEndedInTime();
  EXPECT_EQ(Contents(out + "/disk00001.png"), "an earlier file");
  // The pictures written before the request, and no temporary file.
  const std::vector<std::string> files = FilesIn(out);
  EXPECT_LE(files.size(), kHeldAt + 2);
  for (const std::string& name : files) EXPECT_TRUE(name.ends_with(".png")) << name;
}

// A folder of 20,000 disks opened by a real double click, and clicked in while
// its rows arrive: the window takes each click on the rows it shows, queues
// nothing no one asked for, and lists the whole folder in order.
TEST(WindowWithABigFolder, TakesClicksWhileTheRowsArrive) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server (run under Xvfb)";
  if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "needs xdotool";
  constexpr int kDisks = 20000;
  test::TempDir dir("window-big-folder");
  fs::create_directories(dir.File("big"));
  for (int i = 0; i < kDisks; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/game%05d.d64", i);
    std::ofstream(dir.File("big") + name) << "x";
  }
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(window.Controller().OpenPath(dir.path()));
  FileBrowser* browser = window.Browser();
  ASSERT_TRUE(QTest::qWaitFor([&] { return browser->RowNamed("big").isValid(); }, kWaitMs));
  const auto rowPoint = [&](const QModelIndex& index) {
    return browser->viewport()->mapToGlobal(browser->visualRect(index).center());
  };
  // The double click opens the folder; a click follows at once, on the rows as they come.
  const QPoint big = rowPoint(browser->RowNamed("big"));
  XdoTool({"mousemove", QString::number(big.x()), QString::number(big.y()), "click", "--repeat", "2", "--delay", "80",
           "1"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return browser->Directory() == dir.File("big") + "/"; }, kWaitMs));
  ClickAt(big);  // the row at this place now, whichever has arrived
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return browser->model()->rowCount(browser->rootIndex()) == kDisks + 1; }, kWaitMs * 4));
  const QModelIndex third = browser->model()->index(3, 0, browser->rootIndex());
  ClickAt(rowPoint(third));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return browser->SelectedText() == std::optional<std::string>("game00002.d64"); }, kWaitMs));
  EXPECT_EQ(window.Controller().Queue().Count(), 0u);
  // The disk clicked cannot be shown (one byte), and the title says so.
  EXPECT_TRUE(static_cast<QGroupBox*>(window.Widget(W::ContentsFrame))->title().startsWith("\"game00002.d64\""));
  XdoTool({"key", "End"});
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return browser->SelectedText() == std::optional<std::string>("game19999.d64"); }, kWaitMs));
  QTest::qWait(200);  // painted
  SaveShot(window.frameGeometry(), "big-folder-end");
}

// A zip opened in the browser by a real double click; one disk of it queued by
// a double click, then the rest with "Add Selected Dir to Queue" on its row.
TEST(WindowWithAZip, OpensItInTheBrowserAndQueuesItsDisks) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server (run under Xvfb)";
  if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "needs xdotool";
  test::TempDir dir("window-zip");
  test::WriteArchive(dir.File("games.zip"), test::ArchiveKind::Zip,
                     {{"b.d64", test::D64Builder().DiskName("BEE").Files(12).Bytes()},
                      {"a.d64", test::D64Builder().DiskName("AY").Files(3).Bytes()}});
  const std::string zip = dir.File("games.zip");
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(window.Controller().OpenPath(dir.path()));
  FileBrowser* browser = window.Browser();
  const auto doubleClickRow = [&](const QString& name) {
    QModelIndex index;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          index = browser->RowNamed(name);
          return index.isValid();
        },
        kWaitMs))
        << name.toStdString();
    const QPoint at = browser->viewport()->mapToGlobal(browser->visualRect(index).center());
    XdoTool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "--repeat", "2", "--delay", "80",
             "1"});
  };
  doubleClickRow("games.zip");
  ASSERT_TRUE(QTest::qWaitFor([&] { return browser->Directory() == zip + "/"; }, kWaitMs));
  doubleClickRow("b.d64");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Controller().Queue().Count() == 1; }, kWaitMs));
  EXPECT_EQ(window.Controller().Queue().Path(0), zip + "/b.d64");
  EXPECT_EQ(window.Controller().App().CurrentDiskPath, zip + "/b.d64");
  doubleClickRow("..");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return browser->SelectedText() == std::optional<std::string>("games.zip"); }, kWaitMs));
  QWidget* add = window.Widget(W::AddDirButton);
  ASSERT_TRUE(add->isEnabled());
  ClickAt(add->mapToGlobal(add->rect().center()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Controller().Queue().Count() == 2; }, kWaitMs));
  EXPECT_EQ(window.Controller().Queue().Path(1), zip + "/a.d64");
  QTest::qWait(200);
  SaveShot(window.frameGeometry(), "zip-queued");
}

// A listing row double-clicked with the X server's pointer opens the file
// in the viewer beside the main window; a real click on "Hex" switches the
// view, and Escape pressed there closes the viewer and nothing else.
TEST(WindowViewer, ARealDoubleClickOnARowOpensTheViewerAndEscapeClosesItOnly) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server (run under Xvfb)";
  if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "needs xdotool";
  test::TempDir dir("window-viewer");
  test::D64Builder builder;
  builder.DiskName("VIEWER").Files(3);
  test::PutOneBlockFile(builder, 1, 1, test::HelloBasicProgram());
  const std::string disk = builder.WriteTo(dir.File("viewer.d64"));
  MainWindow window;
  bool ended = false;
  window.SetEndAction([&] { ended = true; });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry().top() < window.geometry().top(); }, kWaitMs))
      << "no window manager frames the window";
  ASSERT_TRUE(window.Controller().OpenPath(disk));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Controller().App().CurrentDiskPath == disk; }, kWaitMs));
  QTest::qWait(100);  // painted

  // The second entry's row: the header is row 0.
  const QPoint row = window.ImageView()->mapToGlobal(QPoint(60, 4 + 2 * 8 + 4));
  XdoTool({"mousemove", QString::number(row.x()), QString::number(row.y()), "click", "--repeat", "2", "--delay", "80",
           "1"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Viewer() != nullptr && window.Viewer()->isVisible(); }, kWaitMs))
      << "the viewer did not open";
  ViewerWindow* viewer = window.Viewer();
  EXPECT_EQ(window.Controller().SelectedEntry(), 1);
  EXPECT_EQ(viewer->windowTitle(), "\"FILE2\" - File Viewer");
  EXPECT_TRUE(viewer->ViewButton(FileView::Basic)->isChecked());
  // Beside the main window, not over its listing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->frameGeometry().top() < viewer->geometry().top(); }, kWaitMs));
  const QRect listing(window.Widget(W::ViewScrollArea)->mapToGlobal(QPoint(0, 0)),
                      window.Widget(W::ViewScrollArea)->size());
  // The window manager may show it where it likes first and move it to
  // where it was asked to go after: wait for that move, a bounded time.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !viewer->frameGeometry().intersects(listing); }, kWaitMs))
      << "the viewer stays over the listing";

  // Once the window manager has placed and focused it, "Hex" is clicked where
  // the X server has the viewer's window, whatever Qt knows of its place yet.
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->isActiveWindow(); }, kWaitMs)) << "the viewer has no focus";
  QPushButton* hex = viewer->ViewButton(FileView::Hex);
  const QPoint inViewer = hex->mapTo(viewer, hex->rect().center());
  XdoTool({"mousemove", "--window", QString::number(viewer->winId()), QString::number(inViewer.x()),
           QString::number(inViewer.y()), "click", "1"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return hex->isChecked(); }, kWaitMs)) << "the click on Hex did not reach it";
  EXPECT_FALSE(viewer->ViewButton(FileView::Basic)->isChecked());
  QTest::qWait(200);  // painted
  SaveShot(window.frameGeometry().united(viewer->frameGeometry()), "viewer-beside-window");

  ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->isActiveWindow(); }, kWaitMs)) << "the viewer has no focus";
  XdoTool({"key", "Escape"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->isHidden(); }, kWaitMs)) << "Escape did not close the viewer";
  QTest::qWait(200);  // anything else Escape might do would have happened by now
  EXPECT_FALSE(ended) << "Escape in the viewer ended the program";
  EXPECT_TRUE(window.isVisible());
}

// Real clicks: a double click opens a file of the first disk, then a click on
// the second disk's queue row shows that disk, and the viewer, which would
// show a file of a disk no longer shown, closes.
TEST(WindowViewer, ARealClickOnAnotherQueueRowClosesTheViewer) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server (run under Xvfb)";
  if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "needs xdotool";
  test::TempDir dir("window-viewer-other-disk");
  test::D64Builder builder;
  builder.DiskName("VIEWER").Files(3);
  test::PutOneBlockFile(builder, 1, 1, test::HelloBasicProgram());
  const std::string first = builder.WriteTo(dir.File("first.d64"));
  const std::string second = test::D64Builder().DiskName("OTHER").Files(2).WriteTo(dir.File("second.d64"));
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry().top() < window.geometry().top(); }, kWaitMs))
      << "no window manager frames the window";
  window.Controller().HandleDrop({first, second});
  ASSERT_EQ(window.Controller().Queue().Count(), 2U);
  auto* queue = static_cast<QListView*>(window.Widget(W::QueueList));
  const auto rowAt = [&](int row) {
    return queue->viewport()->mapToGlobal(queue->visualRect(queue->model()->index(row, 0)).center());
  };
  ClickAt(rowAt(0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Controller().App().CurrentDiskPath == first; }, kWaitMs))
      << "the click on the first row did not show its disk";
  QTest::qWait(100);  // painted

  const QPoint entry = window.ImageView()->mapToGlobal(QPoint(60, 4 + 2 * 8 + 4));
  XdoTool({"mousemove", QString::number(entry.x()), QString::number(entry.y()), "click", "--repeat", "2", "--delay",
           "80", "1"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Viewer() != nullptr && window.Viewer()->isVisible(); }, kWaitMs))
      << "the viewer did not open";
  ViewerWindow* viewer = window.Viewer();
  ASSERT_TRUE(viewer->Controller().HasFile());
  EXPECT_EQ(viewer->Controller().File().DiskPath, first);

  // A point of the second row the viewer does not cover, once the window manager has placed it.
  const auto uncovered = [&]() -> std::optional<QPoint> {
    const QRect row = queue->visualRect(queue->model()->index(1, 0));
    for (int x = row.left() + 2; x < row.right(); x += 4) {
      const QPoint at = queue->viewport()->mapToGlobal(QPoint(x, row.center().y()));
      if (!viewer->frameGeometry().contains(at)) return at;
    }
    return std::nullopt;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return uncovered().has_value(); }, kWaitMs)) << "the viewer covers the row";
  ClickAt(*uncovered());
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Controller().App().CurrentDiskPath == second; }, kWaitMs))
      << "the click on the second row did not show its disk";
  EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->isHidden(); }, kWaitMs))
      << "the viewer still shows a file of the disk no longer shown";
  EXPECT_FALSE(viewer->Controller().HasFile());
  EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace velmarine
