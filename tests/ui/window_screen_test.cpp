/*
 * Screen-level checks that read real pixels back from the X server. One test compares the listing
 * on screen, pixel by pixel, with a bitmap rendered apart from the window by RenderListing in all
 * eight view settings. The others walk through an export with its progress dialog, a collector's
 * session of queueing, importing, quitting and exporting, the find dialog and the viewer, saving
 * screenshots under the test output folder. Every test skips unless the Qt platform is xcb, and
 * the tests that need the sample disks skip when there are none. Modal dialogs are answered by
 * ModalScript steps built before the click that opens them; each step returns false until its
 * dialog is up and true once it has handled it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "disk/disk_loader.h"
#include "modal_script.h"
#include "render/glyph_images.h"
#include "render/listing_renderer.h"
#include "support/cli_runner.h"
#include "support/d64_builder.h"
#include "ui/file_browser.h"
#include "ui/find_dialog.h"
#include "ui/listing_image_view.h"
#include "ui/main_window.h"
#include "ui/progress_dialog.h"
#include "ui/viewer_window.h"
#include "wait_for_cancel.h"

using namespace velmarine::disk;
using namespace velmarine::render;
using namespace velmarine::text;
using namespace velmarine::ui;
using namespace velmarine::window;

namespace velmarine {
namespace {

namespace fs = std::filesystem;
using W = WidgetId;

// One of the eight view settings, as three independent switches.
struct Setting {
  bool lowerCase;
  bool blackWhite;
  bool doubleSize;
  // For example lowerCase, blackWhite and doubleSize all true give "lower-bw-2x"; the name labels
  // traces and screenshot files.
  std::string Name() const {
    return std::string(lowerCase ? "lower" : "upper") + (blackWhite ? "-bw" : "-c64") + (doubleSize ? "-2x" : "-1x");
  }
};

// Builds all 2 × 2 × 2 = 8 combinations, from upper-c64-1x first to lower-bw-2x last, with the
// scale changing fastest.
std::vector<Setting> AllSettings() {
  std::vector<Setting> settings;
  for (const bool lower : {false, true})
    for (const bool bw : {false, true})
      for (const bool twice : {false, true}) settings.push_back({lower, bw, twice});
  return settings;
}

// The listing as RenderListing draws it, made here apart from the window.
Picture ExpectedBitmap(const std::string& disk, const Setting& setting) {
  // Loads the disk on its own, so a load fault in the window cannot hide here. A failed load is
  // recorded and rendering still runs. Settings start from their defaults and only the flags that
  // are set are switched on.
  DiskLoader loader;
  DirectoryListing listing;
  EXPECT_EQ(loader.LoadDisk(disk, listing), LoadOutcome::Loaded);
  ViewSettings view;
  if (setting.lowerCase) view.UseLowerCaseSet();
  if (setting.blackWhite) view.UseBlackWhite();
  if (setting.doubleSize) view.UseScale2x();
  GlyphImages glyphs = LoadGlyphImages();
  Picture bitmap;
  RenderListing(disk, listing, view, glyphs, bitmap);
  return bitmap;
}

// What the X server shows of the listing now, compared with the bitmap
// pixel for pixel; the number of differing pixels.
int CompareVisiblePart(MainWindow& window, const Picture& expected, int* compared) {
  // visibleRegion gives the part of the view inside the scroll area's viewport, in the view's own
  // coordinates. Screen 0 is grabbed at its global position and converted to RGB888 so the
  // channels compare directly. Expected pixels are read at visible.x() + x and visible.y() + y, so
  // a scrolled view lines up with the bitmap. compared accumulates the number of pixels checked
  // over several calls.
  auto* area = static_cast<QScrollArea*>(window.Widget(W::ViewScrollArea));
  QWidget* view = window.Widget(W::ViewImage);
  const QRect visible = view->visibleRegion().boundingRect();  // in the view's coordinates
  const QPoint origin = view->mapToGlobal(visible.topLeft());
  const QImage shot = QGuiApplication::primaryScreen()
                          ->grabWindow(0, origin.x(), origin.y(), visible.width(), visible.height())
                          .toImage()
                          .convertToFormat(QImage::Format_RGB888);
  EXPECT_EQ(shot.size(), visible.size());
  int differing = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const Rgb want = expected.Pixel(visible.x() + x, visible.y() + y);
      const QColor got = shot.pixelColor(x, y);
      if (got.red() != want.R || got.green() != want.G || got.blue() != want.B) ++differing;
    }
  }
  *compared += shot.width() * shot.height();
  (void)area;
  return differing;
}

void Click(MainWindow& window, W id) {
  QTest::mouseClick(static_cast<QPushButton*>(window.Widget(id)), Qt::LeftButton);
}

// frameGeometry includes the window frame, so the shot shows the whole window as it appears on
// screen; it is saved as <name>.png under ui in the output folder, which is created first.
void SaveWindowShot(MainWindow& window, const std::string& name) {
  const fs::path dir = fs::path(VELMARINE_TEST_OUTPUT_DIR) / "ui";
  fs::create_directories(dir);
  const QRect frame = window.frameGeometry();
  QGuiApplication::primaryScreen()
      ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
      .save(QString::fromStdString((dir / (name + ".png")).string()));
}

// Same as SaveWindowShot, for any top-level widget such as a dialog.
void SaveWidgetShot(QWidget& widget, const std::string& name) {
  const fs::path dir = fs::path(VELMARINE_TEST_OUTPUT_DIR) / "ui";
  fs::create_directories(dir);
  const QRect frame = widget.frameGeometry();
  QGuiApplication::primaryScreen()
      ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
      .save(QString::fromStdString((dir / (name + ".png")).string()));
}

// Always a generated disk with 40 files and hidden text, plus a directory-art disk from the sample
// disks when they are present.
std::vector<std::string> Disks(const test::TempDir& dir) {
  std::vector<std::string> disks;
  disks.push_back(test::D64Builder()
                      .DiskName("SCREEN TEST")
                      .DiskId("ST 2A")
                      .HiddenText("SHOWN BESIDE THE LISTING")
                      .Files(40)
                      .WriteTo(dir.File("screen-test.d64")));
  const std::string art = test::CorpusDir() + "/d64/hammurabi-dirart.d64";
  if (!test::CorpusDir().empty() && fs::exists(art)) disks.push_back(art);
  return disks;
}

TEST(WindowScreen, TheListingOnScreenIsRenderListingsBitmapInEveryViewSetting) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server (run under Xvfb)";
  test::TempDir dir("window-screen");
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  // Waiting for the frame title with this disk's name ensures the disk is loaded before its
  // settings are changed.
  for (const std::string& disk : Disks(dir)) {
    ASSERT_TRUE(window.Controller().OpenPath(disk));
    const QString title =
        QString::fromStdString("Directory Structure - \"" + fs::path(disk).filename().string() + "\"");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return static_cast<QGroupBox*>(window.Widget(W::ContentsFrame))->title() == title; }, 5000));

    for (const Setting& setting : AllSettings()) {
      SCOPED_TRACE(fs::path(disk).filename().string() + " " + setting.Name());
      // All three toggles are clicked every round, so each setting is set outright whatever the
      // previous round left.
      Click(window, setting.lowerCase ? W::LowerSetButton : W::UpperSetButton);
      Click(window, setting.blackWhite ? W::BlackWhiteButton : W::C64ColoursButton);
      Click(window, setting.doubleSize ? W::Scale2xButton : W::Scale1xButton);
      auto* area = static_cast<QScrollArea*>(window.Widget(W::ViewScrollArea));
      area->verticalScrollBar()->setValue(0);
      // The grab reads the X server, so the test waits for the repaint to reach it.
      QTest::qWait(150);  // let the X server show the new picture

      const Picture expected = ExpectedBitmap(disk, setting);
      // Sizes must match before pixels are compared; otherwise the comparison would read outside
      // the bitmap.
      ASSERT_EQ(window.ImageView()->Image().size(), QSize(expected.Width(), expected.Height()));
      int compared = 0;
      EXPECT_EQ(CompareVisiblePart(window, expected, &compared), 0);
      SaveWindowShot(window, fs::path(disk).stem().string() + "-" + setting.Name());
      // A listing taller than the viewport is checked a second time scrolled to the bottom, so its
      // top and end are both compared.
      if (area->verticalScrollBar()->maximum() > 0) {  // the rest, scrolled to the end
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QTest::qWait(150);
        EXPECT_EQ(CompareVisiblePart(window, expected, &compared), 0);
      }
      // Together the grabs must cover at least the full width times 400 rows, or the whole height
      // if it is shorter. A 1000 px tall listing, for example, must have 400 or more of its rows
      // compared.
      EXPECT_GE(compared, expected.Width() * std::min(expected.Height(), 400));
    }
  }
}

// The window with the corpus queued, and the progress dialog of a PDF export
// of it (held at its fourth disk until Cancel, so the dialog shows), cancelled.
TEST(WindowScreen, AQueueOfTheCorpusAndTheProgressDialogOfItsExport) {
  // The export is held at its fourth disk until Cancel is pressed, so the dialog shows; a
  // cancelled PDF export writes no file.
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server (run under Xvfb)";
  if (test::CorpusDir().empty()) GTEST_SKIP() << "no corpus at " << VELMARINE_CORPUS_DIR;
  test::TempDir dir("window-screen-queue");
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const std::string corpus = fs::canonical(test::CorpusDir() + "/d64").string();
  // Dropping the folder queues every disk in it; the count must equal the sample disks' count.
  window.Controller().HandleDrop({corpus});
  auto* queue = static_cast<QListView*>(window.Widget(W::QueueList));
  const int disks = queue->model()->rowCount();
  ASSERT_EQ(static_cast<std::size_t>(disks), test::CorpusDisks().size());
  EXPECT_EQ(static_cast<QGroupBox*>(window.Widget(W::QueueFrame))->title().toStdString(),
            "D64 files in process queue (" + std::to_string(disks) + ")");
  // Selects the sixth queue row so the screenshot shows a queued disk in the view.
  const QModelIndex row = queue->model()->index(5, 0);
  QTest::mouseClick(queue->viewport(), Qt::LeftButton, {}, queue->visualRect(row).center());
  QTest::qWait(200);
  SaveWindowShot(window, "queue-of-the-corpus");

  // No delay before the progress dialog appears, so it shows even for a short run.
  window.Controller().ProgressTiming().SetDelay(std::chrono::milliseconds(0));
  // When the third disk is done, the export waits until Cancel has been pressed, so the dialog
  // stays open long enough to be seen and grabbed.
  window.SetProgressHook([&](std::size_t done) {
    if (done == 3) {
      EXPECT_TRUE(test::WaitForCancel(window, test::ModalScript::kStepWaitMs)) << "Cancel was not pressed";
    }
  });
  QElapsedTimer shown;
  QElapsedTimer boxShown;
  bool grabbed = false;
  QString message;
  test::ModalScript script({[&] {
                              auto* dialog = test::ActiveModal<QFileDialog>();
                              if (dialog == nullptr) return false;
                              // The first step names the PDF in the file dialog.
                              test::AcceptRequester(dialog, dir.File("corpus.pdf"));
                              return true;
                            },
                            [&] {
                              ProgressDialog* progress = window.Progress();
                              if (progress == nullptr || !progress->isVisible()) return false;
                              if (!shown.isValid()) shown.start();
                              // The dialog must have been up for 700 ms before the shot, so it has
                              // painted.
                              if (shown.elapsed() < 700) return false;  // let it paint a few times
                              SaveWindowShot(window, "export-progress-dialog");
                              grabbed = true;
                              QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
                              return true;
                            },
                            [&] {
                              auto* box = test::ActiveModal<QMessageBox>();
                              if (box == nullptr) return false;
                              if (!boxShown.isValid()) boxShown.start();
                              if (boxShown.elapsed() < 300) return false;
                              message = box->text();
                              SaveWindowShot(window, "export-cancelled-message");
                              // The box is accepted later, after the step has returned true,
                              // rather than from inside the step.
                              test::Later([box] { box->accept(); });
                              return true;
                            }});
  Click(window, W::ExportPdfButton);
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(grabbed);
  EXPECT_TRUE(message.startsWith("The export was cancelled after ")) << message.toStdString();
  // The cancelled export must leave no PDF behind.
  EXPECT_FALSE(fs::exists(dir.File("corpus.pdf")));
}

// A message box or question seen on screen.
struct SeenBox {
  // Filled by AnswerBox for the test to check after the script is done.
  QString text;
  QString details;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Waits for a message box, saves a shot of it, notes it, and presses the button named answer (or Escape).
test::ModalScript::Step AnswerBox(MainWindow& window, const std::string& shot, SeenBox& seen, const QString& answer) {
  // window and seen are captured by reference, so both must outlive the script. The "answered"
  // property marks a box already handled, so a box still active for a moment is not answered
  // twice. The answer is the button whose text matches exactly; with no match, Escape is pressed.
  // Both run later through QPointer guards, so a box deleted meanwhile is not touched.
  return [&window, shot, &seen, answer] {
    auto* box = test::ActiveModal<QMessageBox>();
    // A box answered already may still be the active one for a moment.
    if (box == nullptr || !box->isVisible() || box->property("answered").toBool()) return false;
    box->setProperty("answered", true);
    QTest::qWait(200);  // painted
    seen.text = box->text();
    seen.details = box->detailedText();
    seen.icon = box->icon();
    SaveWindowShot(window, shot);
    QAbstractButton* target = nullptr;
    for (QAbstractButton* button : box->buttons())
      if (button->text() == answer) target = button;
    test::Later([box = QPointer<QMessageBox>(box), target = QPointer<QAbstractButton>(target)] {
      if (!target.isNull())
        target->click();
      else if (!box.isNull())
        QTest::keyClick(box, Qt::Key_Escape);
    });
    return true;
  };
}

test::ModalScript::Step ChooseInDialog(const std::string& path) {
  // Accepts path in whichever file dialog is active, telling AcceptRequester whether the dialog
  // chooses a folder.
  return [path] {
    auto* dialog = test::ActiveModal<QFileDialog>();
    if (dialog == nullptr) return false;
    test::AcceptRequester(dialog, path, dialog->fileMode() == QFileDialog::Directory);
    return true;
  };
}

// Polls for up to 5 s until the browser lists name, recording a failure and returning the invalid
// index if it never does.
QModelIndex BrowserRow(MainWindow& window, const QString& name) {
  QModelIndex index;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        index = window.Browser()->RowNamed(name);
        return index.isValid();
      },
      5000))
      << name.toStdString() << " is not listed";
  return index;
}

// A collector's way through the window: a disk viewed and queued, its folder
// added (every disk, in name order), a list imported over it, Escape, and a
// PNG export with a disk gone meanwhile.
TEST(WindowScreen, ACollectorsSessionAsksBeforeLosingWorkAndCountsWhatWasWritten) {
  // Twelve disks, disk1.d64 to disk12.d64, go into a folder, plus one disk outside it that is
  // later deleted.
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server (run under Xvfb)";
  test::TempDir dir("window-screen-session");
  const std::string folder = dir.File("collection");
  fs::create_directories(folder);
  std::vector<std::string> names;
  for (int i = 1; i <= 12; ++i) names.push_back("disk" + std::to_string(i) + ".d64");
  for (const std::string& name : names)
    test::D64Builder().DiskName(name.substr(0, name.size() - 4)).Files(8).WriteTo(folder + "/" + name);
  const std::string gone = test::D64Builder().DiskName("GONE").Files(3).WriteTo(dir.File("gone.d64"));
  const std::string list = dir.File("list.txt");
  // Five CRLF-ended lines: two disks of the folder, the disk later deleted, a path that does not
  // exist and a line that is no path. Only the first three can be queued.
  std::ofstream(list, std::ios::binary) << folder << "/disk1.d64\r\n"
                                        << folder << "/disk2.d64\r\n"
                                        << gone << "\r\n"
                                        << dir.File("missing.d64") << "\r\nnotes\r\n";

  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  FileBrowser* browser = window.Browser();
  // View a disk, then double click it.
  ASSERT_TRUE(window.Controller().OpenPath(folder));
  const QModelIndex disk5 = BrowserRow(window, "disk5.d64");
  QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->visualRect(disk5).center());
  // A click views disk5, and the double click queues it.
  QTest::mouseDClick(browser->viewport(), Qt::LeftButton, {}, browser->visualRect(disk5).center());
  auto* queue = static_cast<QListView*>(window.Widget(W::QueueList));
  ASSERT_EQ(queue->model()->rowCount(), 1);
  // Add its folder: every disk, the one queued already passed over.
  ASSERT_TRUE(window.Controller().OpenPath(dir.path()));
  const QModelIndex collection = BrowserRow(window, "collection");
  QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->visualRect(collection).center());
  // Adding the folder keeps disk5 first and appends the other eleven in the order of names, disk1
  // to disk12, without adding disk5 again.
  Click(window, W::AddDirButton);
  std::vector<std::string> rows;
  for (int row = 0; row < queue->model()->rowCount(); ++row)
    rows.push_back(queue->model()->index(row, 0).data().toString().toStdString());
  std::vector<std::string> expected = {"disk5.d64"};
  for (const std::string& name : names)
    if (name != "disk5.d64") expected.push_back(name);
  EXPECT_EQ(rows, expected);
  QTest::qWait(200);
  SaveWindowShot(window, "session-folder-added");

  // Import a list over it: asked first; the lines not taken are said.
  SeenBox replace, notTaken;
  {
    // Three steps: pick the list in the file dialog, answer the question with "Replace Queue",
    // then acknowledge the report of lines not taken.
    test::ModalScript script({ChooseInDialog(list),
                              AnswerBox(window, "session-import-question", replace, "Replace Queue"),
                              AnswerBox(window, "session-import-lines-not-taken", notTaken, "OK")});
    Click(window, W::ImportListButton);
    EXPECT_TRUE(script.Done());
  }
  EXPECT_EQ(replace.text.toStdString(),
            "The queue holds 12 disks. Add the disks of " + list + " to it, or replace them?");
  EXPECT_EQ(replace.icon, QMessageBox::Question);
  EXPECT_EQ(notTaken.icon, QMessageBox::Information);
  // Two of the five lines were not taken (the missing path and "notes"), and the details name
  // missing.d64; the queue keeps the three disks that were taken.
  EXPECT_TRUE(notTaken.text.startsWith("2 of 5 lines of ")) << notTaken.text.toStdString();
  EXPECT_TRUE(notTaken.details.contains("missing.d64")) << notTaken.details.toStdString();
  EXPECT_EQ(queue->model()->rowCount(), 3);

  // Escape asks; "Cancel" keeps the program.
  SeenBox quit;
  {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Cancel on the quit question keeps the program; the question uses the plural for 3 disks.
    test::ModalScript script({AnswerBox(window, "session-escape-question", quit, "Cancel")});
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(script.Done());
  }
  EXPECT_EQ(quit.text.toStdString(), "Quit Velmarine? The 3 disks in the queue are not kept.");
  EXPECT_FALSE(window.EndRequested());

  // A disk gone meanwhile is skipped; the message counts the pictures written.
  fs::remove(gone);
  const std::string png = dir.File("png");
  fs::create_directories(png);
  SeenBox exported;
  {
    test::ModalScript script({ChooseInDialog(png), AnswerBox(window, "session-png-export-message", exported, "OK")});
    Click(window, W::ExportPngButton);
    EXPECT_TRUE(script.Done());
  }
  // The export writes two pictures and skips the deleted disk, so the message is a warning that
  // gives both counts.
  EXPECT_EQ(exported.icon, QMessageBox::Warning);
  EXPECT_EQ(exported.text.toStdString(), "2 .PNG files were exported to " + png + "/\n1 disk was skipped: not found.");
  EXPECT_FALSE(window.EndRequested());
}

// Ctrl+F over a catalogue of the corpus made by velmarine-cli (found where
// the tool keeps it, under $XDG_DATA_HOME): a pattern typed, its rows, Enter
// on one shows that disk in the main window, Escape closes the dialog only.
TEST(WindowScreen, TheFindDialogOverACatalogueOfTheCorpus) {
  // Runs the command-line tool to write a catalogue of the sample disks to
  // dir/velmarine/catalog.sqlite.
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server (run under Xvfb)";
  if (test::CorpusDir().empty()) GTEST_SKIP() << "no corpus at " << VELMARINE_CORPUS_DIR;
  test::TempDir dir("window-screen-find");
  const std::string corpus = fs::canonical(test::CorpusDir() + "/d64").string();
  const test::CliResult update =
      test::RunCli({{"catalog", "update", "--db", dir.File("velmarine/catalog.sqlite"), corpus}});
  ASSERT_EQ(update.status, 0) << update.err;
  const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
  // Pointing XDG_DATA_HOME at the temporary folder makes the window find that catalogue; the old
  // value is restored at the end.
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.path()));

  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Ctrl+F needs the active window, so the window is activated first.
  QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
  FindDialog* find = window.Find();
  ASSERT_NE(find, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(find));
  EXPECT_EQ(find->Source()->text().toStdString(),
            "Searching the catalogue " + dir.File("velmarine/catalog.sqlite") + ".");
  QTest::keyClicks(find->PatternField(), "B*");
  // The rows come from the search thread once the last key's search is done.
  ASSERT_TRUE(find->Controller().WaitForSearches(std::chrono::seconds(20)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return find->Status()->text().endsWith(" entries."); }, 5000))
      << find->Status()->text().toStdString();
  const int rows = find->Rows()->model()->rowCount();
  // The table shows one row per entry the controller found, and at least five entries match "B*".
  EXPECT_EQ(rows, static_cast<int>(find->Controller().Found().size()));
  EXPECT_GE(rows, 5);
  EXPECT_EQ(find->Status()->text().toStdString(), std::to_string(rows) + " entries.");
  // Disk, entry, blocks, type and state; a long path elided in the middle, so the disk's name shows.
  EXPECT_EQ(find->Rows()->model()->headerData(2, Qt::Horizontal).toString(), "Blocks");
  EXPECT_FALSE(find->Rows()->model()->index(0, 2).data().toString().isEmpty());
  EXPECT_EQ(find->Rows()->textElideMode(), Qt::ElideMiddle);
  EXPECT_EQ(find->QueueShownButton()->text(), "Queue these disks");
  QTest::qWait(200);
  SaveWidgetShot(*find, "find-dialog");

  // Down into the list, then Enter on the third row.
  find->Rows()->setFocus();
  // The third row is made current with the list focused, and its disk's path is noted before
  // Enter.
  find->Rows()->setCurrentIndex(find->Rows()->model()->index(2, 0));
  const std::string chosen = find->Controller().Found()[2].Path;
  QTest::keyClick(find->Rows(), Qt::Key_Return);
  const QString title =
      QString::fromStdString("Directory Structure - \"" + fs::path(chosen).filename().string() + "\"");
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return static_cast<QGroupBox*>(window.Widget(W::ContentsFrame))->title() == title; }, 5000))
      << static_cast<QGroupBox*>(window.Widget(W::ContentsFrame))->title().toStdString();
  // Enter opens the chosen disk in the main window, whose title and current path then name it.
  EXPECT_EQ(window.Controller().App().CurrentDiskPath, chosen);
  // The entry found is marked, and in view.
  const QRect band = window.ImageView()->MarkedBand();
  EXPECT_FALSE(band.isEmpty());
  // The marked band is the found entry in the listing; its centre must lie in the visible part.
  EXPECT_TRUE(window.ImageView()->visibleRegion().boundingRect().contains(band.center()));
  QTest::qWait(200);
  SaveWindowShot(window, "find-chosen-disk");
  const QRect both = window.frameGeometry().united(find->frameGeometry());
  QGuiApplication::primaryScreen()
      ->grabWindow(0, both.x(), both.y(), both.width(), both.height())
      .save(QString::fromStdString((fs::path(VELMARINE_TEST_OUTPUT_DIR) / "ui" / "find-beside-window.png").string()));
  QWidget* listing = window.Widget(W::ViewScrollArea);
  const QRect shown(listing->mapToGlobal(QPoint(0, 0)), listing->size());
  // The dialog is placed so it does not cover the listing area of the main window.
  EXPECT_FALSE(find->frameGeometry().intersects(shown)) << "the dialog covers the listing";

  // Escape in the pattern field hides only the dialog, and the main window stays open.
  QTest::keyClick(find->PatternField(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !find->isVisible(); }, 5000));
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.EndRequested());
  if (dataHome.isNull())
    qunsetenv("XDG_DATA_HOME");
  else
    qputenv("XDG_DATA_HOME", dataHome);
}

// The viewer on three files of the sample disks, each chosen with Home and
// Down and opened with Enter, in the view auto chooses: a BASIC loader whose
// last link points at its own end, a BASIC game, and a SEQ file of PETSCII
// graphics (the game's level). Their screenshots are kept to be looked at
// (viewer-<disk>-<slot>.png beside the main window's).
TEST(WindowScreen, TheViewerOnFilesOfTheCorpus) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server (run under Xvfb)";
  if (test::CorpusDir().empty()) GTEST_SKIP() << "no corpus at " << VELMARINE_CORPUS_DIR;
  // Disk is a sample disk's name, Downs the number of Down presses after Home, and First the view
  // the viewer opens in.
  struct Shown {
    std::string Disk;
    int Downs;
    FileView First;
  };
  // Three files: the first entry of two disks and the sixteenth entry (15 Down presses) of
  // basic50-2.
  for (const Shown& shown : {Shown{"lorenz-disk1", 0, FileView::Basic}, Shown{"basic50-2", 0, FileView::Basic},
                             Shown{"basic50-2", 15, FileView::Text}}) {
    SCOPED_TRACE(shown.Disk + " " + std::to_string(shown.Downs));
    const std::string disk = fs::canonical(test::CorpusDir() + "/d64/" + shown.Disk + ".d64").string();
    // A new window for each file, destroyed at the end of its round.
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.Controller().OpenPath(disk));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Controller().App().CurrentDiskPath == disk; }, 5000));
    window.ImageView()->setFocus();
    // Home goes to the first entry, each Down moves one entry, and Return opens the viewer on it.
    QTest::keyClick(window.ImageView(), Qt::Key_Home);
    for (int i = 0; i < shown.Downs; ++i) QTest::keyClick(window.ImageView(), Qt::Key_Down);
    QTest::keyClick(window.ImageView(), Qt::Key_Return);
    ViewerWindow* viewer = window.Viewer();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    EXPECT_TRUE(viewer->ViewButton(shown.First)->isChecked());
    EXPECT_TRUE(viewer->Fact(4)->isHidden()) << "read whole";
    QTest::qWait(200);
    const QRect both = window.frameGeometry().united(viewer->frameGeometry());
    // The main window and the viewer are grabbed together as viewer-<disk>-<downs>.png.
    QGuiApplication::primaryScreen()
        ->grabWindow(0, both.x(), both.y(), both.width(), both.height())
        .save(QString::fromStdString((fs::path(VELMARINE_TEST_OUTPUT_DIR) / "ui" /
                                      ("viewer-" + shown.Disk + "-" + std::to_string(shown.Downs) + ".png"))
                                         .string()));
  }
}

}  // namespace
}  // namespace velmarine
