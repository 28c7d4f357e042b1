#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "modal_script.h"
#include "support/cli_runner.h"
#include "support/d64_builder.h"
#include "ui/file_browser.h"
#include "ui/main_window.h"
#include "ui/progress_dialog.h"
#include "wait_for_cancel.h"

using namespace velmarine::queue;
using namespace velmarine::ui;
using namespace velmarine::window;

namespace velmarine {
namespace {

namespace fs = std::filesystem;
using W = WidgetId;
using test::ActiveModal;
using test::Later;
using test::ModalScript;

constexpr int kWaitMs = 10000;

// What a message box said.
struct SeenMessage {
  QString title;
  QString text;
  QString details;
};

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The PDF's bytes with its creation time blanked: two runs a second apart differ there only.
std::string WithoutCreationTime(std::string pdf) {
  return std::regex_replace(pdf, std::regex("/CreationDate \\(D:[0-9]{14}\\)"), "/CreationDate (D:00000000000000)");
}

// Steps for the dialogs an action opens. A file requester takes the path, a
// folder requester opens the folder; both are then accepted.
ModalScript::Step Answer(const std::string& path, bool folder) {
  return [path, folder] {
    auto* dialog = ActiveModal<QFileDialog>();
    if (dialog == nullptr) return false;
    test::AcceptRequester(dialog, path, folder);
    return true;
  };
}
ModalScript::Step SaveAs(const std::string& path) { return Answer(path, false); }
ModalScript::Step ChooseFolder(const std::string& path) { return Answer(path, true); }
// Qt's own question before a save requester replaces a file: Yes.
ModalScript::Step ConfirmReplace() {
  return [] {
    auto* box = ActiveModal<QMessageBox>();
    if (box == nullptr || !box->text().contains("already exists")) return false;
    Later([box] { box->button(QMessageBox::Yes)->click(); });
    return true;
  };
}
ModalScript::Step Read(SeenMessage& seen) {
  return [&seen] {
    auto* box = ActiveModal<QMessageBox>();
    if (box == nullptr || box->text().contains("already exists")) return false;
    seen = {box->windowTitle(), box->text(), box->detailedText()};
    Later([box] { box->accept(); });
    return true;
  };
}

class WindowExport : public ::testing::Test {
 protected:
  test::TempDir dir{"window-export-ui"};
  MainWindow window;

  void SetUp() override {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  FileBrowser* Browser() { return window.Browser(); }
  auto* QueueList() { return static_cast<QListView*>(window.Widget(W::QueueList)); }
  void Click(W id) { QTest::mouseClick(static_cast<QPushButton*>(window.Widget(id)), Qt::LeftButton); }
  QString Title(W id) { return static_cast<QGroupBox*>(window.Widget(id))->title(); }

  // "Add Selected Dir to Queue" on a folder, as the user does it.
  void AddFolder(const std::string& folder) {
    const fs::path path(folder);
    ASSERT_TRUE(window.Controller().OpenPath(path.parent_path().string()));
    QModelIndex row;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          row = Browser()->RowNamed(QString::fromStdString(path.filename().string()));
          return row.isValid();
        },
        kWaitMs));
    QTest::mouseClick(Browser()->viewport(), Qt::LeftButton, {}, Browser()->visualRect(row).center());
    ASSERT_TRUE(window.Widget(W::AddDirButton)->isEnabled());
    Click(W::AddDirButton);
  }
  void ClickQueueRow(int row) {
    QTest::mouseClick(QueueList()->viewport(), Qt::LeftButton, {},
                      QueueList()->visualRect(QueueList()->model()->index(row, 0)).center());
  }

  // Clicks the button and answers the dialogs it opens; fails when a step never came.
  void ClickWith(W button, std::deque<ModalScript::Step> steps) {
    ModalScript script(std::move(steps));
    Click(button);
    EXPECT_TRUE(script.Done()) << "a dialog did not show";
  }

  // A folder of disks made here: listings short and long, a hidden text, odd names.
  std::string BuiltDisks() {
    const std::string folder = dir.File("disks");
    fs::create_directories(folder + "/inner");
    test::D64Builder().DiskName("FIRST").HiddenText("HIDDEN").Files(3).WriteTo(folder + "/first.d64");
    test::D64Builder().DiskName("TALL ONE").Files(144).WriteTo(folder + "/tall.d64");
    test::D64Builder().DiskName("A;B,C").Entry(1, 0, 0x82, "SEMI;COLON", 7).WriteTo(folder + "/semi;colon.d64");
    test::D64Builder().DiskName("EMPTY").WriteTo(folder + "/inner/empty.D64");
    for (int i = 0; i < 6; ++i)
      test::D64Builder()
          .DiskName("DISK " + std::to_string(i))
          .Files(20 + i)
          .WriteTo(folder + "/d" + std::to_string(i) + ".d64");
    return folder;
  }

  // Holds the work when it reaches disk `done`, with its progress dialog
  // shown, until the dialog's Cancel is taken (or fails the test after
  // kWaitMs): the steps that press Cancel then run whatever the machine's speed.
  bool held = false;  // the work has reached the disk it is held at
  void HoldTheWorkForCancelAt(std::size_t done) {
    // The dialog shows only there, so its Cancel cannot come earlier.
    window.Controller().ProgressTiming().SetDelay(std::chrono::milliseconds::max());
    window.SetProgressHook([this, done](std::size_t at) {
      if (at != done) return;
      held = true;
      window.Controller().ProgressTiming().SetDelay(std::chrono::milliseconds(0));
      EXPECT_TRUE(test::WaitForCancel(window, kWaitMs)) << "Cancel was not pressed while the work was held";
    });
  }

  // A list of count disks, for long exports: links to one disk under names of their own.
  std::string LongList(int count) {
    const std::string disk = test::D64Builder().DiskName("LONG").Files(40).WriteTo(dir.File("long.d64"));
    fs::create_directories(dir.File("many"));
    const std::string list = dir.File("long.txt");
    std::ofstream out(list, std::ios::binary);
    for (int i = 0; i < count; ++i) {
      const std::string name = dir.File("many/long" + std::to_string(i) + ".d64");
      fs::create_hard_link(disk, name);
      out << name << "\r\n";
    }
    return list;
  }
};

class WindowExportSameAsTool : public WindowExport, public ::testing::WithParamInterface<const char*> {};

TEST_P(WindowExportSameAsTool, FourExportsWriteTheToolsBytesAndSaySo) {
  std::string folder;
  if (std::string(GetParam()) == "Corpus") {
    if (test::CorpusDir().empty()) GTEST_SKIP() << "no corpus at " << VELMARINE_CORPUS_DIR;
    folder = fs::canonical(test::CorpusDir() + "/d64").string();  // as the browser shows it
  } else {
    folder = BuiltDisks();
  }
  AddFolder(folder);
  const int queued = QueueList()->model()->rowCount();
  ASSERT_GT(queued, 0);
  ClickQueueRow(0);  // shows a disk, so that the view toggles work
  Click(W::LowerSetButton);
  Click(W::BlackWhiteButton);
  Click(W::Scale2xButton);
  static_cast<QComboBox*>(window.Widget(W::SeparatorCombo))->setCurrentIndex(1);  // comma

  const std::string out = dir.File("window");
  fs::create_directories(out + "/png");
  SeenMessage png, txt, csv, pdf;
  ClickWith(W::ExportPngButton, {ChooseFolder(out + "/png"), Read(png)});
  ClickWith(W::ExportTxtButton, {SaveAs(out + "/all.txt"), Read(txt)});
  ClickWith(W::ExportCsvButton, {SaveAs(out + "/all.csv"), Read(csv)});
  ClickWith(W::ExportPdfButton, {SaveAs(out + "/all.pdf"), Read(pdf)});

  const std::string n = std::to_string(queued);
  EXPECT_EQ(png.title, "Info");
  EXPECT_EQ(png.text.toStdString(), n + " .PNG files were exported to " + out + "/png/");
  EXPECT_EQ(txt.text.toStdString(), n + " entries were exported to " + out + "/all.txt as a single TXT (regular) file");
  EXPECT_EQ(csv.text.toStdString(), n + " entries were exported to " + out + "/all.csv as a single CSV file");
  EXPECT_EQ(pdf.text.toStdString(), n + " entries were exported to " + out + "/all.pdf as a single PDF file");
  // The PDF draws at 1X and gives the view back at 2X.
  EXPECT_FALSE(static_cast<QPushButton*>(window.Widget(W::Scale1xButton))->isChecked());
  EXPECT_TRUE(static_cast<QPushButton*>(window.Widget(W::Scale2xButton))->isChecked());

  const std::string cli = dir.File("cli");
  const test::CliResult result = test::RunCli("export --png '" + cli + "/png' --txt '" + cli + "/all.txt' --csv '" +
                                              cli + "/all.csv' --separator comma --pdf '" + cli +
                                              "/all.pdf' --charset lower --colours bw --scale 2 '" + folder + "'");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(test::ReadFileBytes(out + "/all.txt"), test::ReadFileBytes(cli + "/all.txt"));
  EXPECT_EQ(test::ReadFileBytes(out + "/all.csv"), test::ReadFileBytes(cli + "/all.csv"));
  EXPECT_EQ(WithoutCreationTime(test::ReadFileBytes(out + "/all.pdf")),
            WithoutCreationTime(test::ReadFileBytes(cli + "/all.pdf")));
  ASSERT_EQ(FilesIn(out + "/png"), FilesIn(cli + "/png"));
  EXPECT_EQ(FilesIn(out + "/png").size(), static_cast<std::size_t>(queued));
  for (const std::string& name : FilesIn(cli + "/png"))
    EXPECT_EQ(test::ReadFileBytes(out + "/png/" + name), test::ReadFileBytes(cli + "/png/" + name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Disks, WindowExportSameAsTool, ::testing::Values("BuiltDisks", "Corpus"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(WindowExport, ImportAndCancelMidwayKeepTheEarlierFileAndDiscardOtherInput) {
  const std::string list = LongList(3000);
  ModalScript import({[&] {
    auto* dialog = ActiveModal<QFileDialog>();
    if (dialog == nullptr) return false;
    EXPECT_EQ(dialog->windowTitle(), "Import a path/filename list of .D64 images");
    EXPECT_EQ(dialog->nameFilters(), QStringList{"Text (*.txt)"});
    test::AcceptRequester(dialog, list);
    return true;
  }});
  Click(W::ImportListButton);
  ASSERT_TRUE(import.Done());
  ASSERT_EQ(QueueList()->model()->rowCount(), 3000);
  EXPECT_EQ(Title(W::QueueFrame), "Current D64 files in process queue: 3000");

  const std::string out = dir.File("kept.txt");
  std::ofstream(out, std::ios::binary) << "the earlier export";
  HoldTheWorkForCancelAt(100);
  SeenMessage message;
  QString shownCount;
  ClickWith(W::ExportTxtButton, {SaveAs(out), ConfirmReplace(),
                                 [&] {
                                   ProgressDialog* progress = window.Progress();
                                   if (progress == nullptr || !progress->isVisible()) return false;
                                   // A click on the window meanwhile is dropped; the dialog's Cancel is taken.
                                   QTest::mouseClick(static_cast<QPushButton*>(window.Widget(W::RemoveAllButton)),
                                                     Qt::LeftButton);
                                   shownCount = progress->findChildren<QLabel*>().front()->text();
                                   QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
                                   return true;
                                 },
                                 Read(message)});

  EXPECT_EQ(message.title, "Info");
  EXPECT_TRUE(std::regex_match(message.text.toStdString(),
                               std::regex("The export was cancelled after 100 of 3000 disks\\.\nNothing was written "
                                          "to .*kept\\.txt; the earlier file of that name is kept\\.")))
      << message.text.toStdString();
  EXPECT_TRUE(shownCount.endsWith(" of 3000 disks")) << shownCount.toStdString();
  EXPECT_EQ(test::ReadFileBytes(out), "the earlier export");
  for (const std::string& name : FilesIn(dir.path()))
    EXPECT_EQ(name.find(".vlmrn-"), std::string::npos) << name << " left behind";
  EXPECT_EQ(QueueList()->model()->rowCount(), 3000);
  EXPECT_EQ(window.Progress(), nullptr);
  EXPECT_FALSE(window.EndRequested());
}

TEST_F(WindowExport, CancelledPngExportKeepsThePicturesWrittenAndCountsThem) {
  const std::string list = LongList(400);
  ClickWith(W::ImportListButton, {SaveAs(list)});
  ASSERT_EQ(QueueList()->model()->rowCount(), 400);
  const std::string out = dir.File("png");
  fs::create_directories(out);
  HoldTheWorkForCancelAt(10);
  SeenMessage message;
  ClickWith(W::ExportPngButton, {ChooseFolder(out),
                                 [&] {
                                   ProgressDialog* progress = window.Progress();
                                   // Pressed once the work is held, so that pictures were written before.
                                   if (progress == nullptr || !progress->isVisible() || !held) return false;
                                   QTest::keyClick(progress, Qt::Key_Escape);  // Escape cancels too
                                   return true;
                                 },
                                 Read(message)});
  const std::size_t files = FilesIn(out).size();
  std::smatch match;
  const std::string text = message.text.toStdString();
  ASSERT_TRUE(std::regex_match(text, match,
                               std::regex("The export was cancelled after ([0-9]+) of 400 disks\\.\n([0-9]+) \\.PNG "
                                          "files? (was|were) written to .*/png/\\.")))
      << text;
  EXPECT_EQ(match[1].str(), "10") << "held at the eleventh disk";
  EXPECT_EQ(std::stoul(match[2].str()), files);
  EXPECT_EQ(files, 10u) << text;
  EXPECT_FALSE(window.EndRequested());
}

struct RequesterCase {
  const char* name;
  W button;
};

class EscapeInARequester : public WindowExport, public ::testing::WithParamInterface<RequesterCase> {};

TEST_P(EscapeInARequester, ClosesOnlyTheRequesterAndDoesNothing) {
  const std::string disk = test::D64Builder().Files(3).WriteTo(dir.File("one.d64"));
  window.Controller().HandleDrop({disk});
  ASSERT_EQ(QueueList()->model()->rowCount(), 1);
  const auto before = FilesIn(dir.path());
  QString requesterTitle;
  ClickWith(GetParam().button, {[&] {
              auto* dialog = ActiveModal<QFileDialog>();
              if (dialog == nullptr) return false;
              requesterTitle = dialog->windowTitle();
              QTest::keyClick(dialog, Qt::Key_Escape);
              return true;
            }});
  EXPECT_FALSE(requesterTitle.isEmpty());
  EXPECT_EQ(FilesIn(dir.path()), before);
  EXPECT_EQ(QueueList()->model()->rowCount(), 1);
  EXPECT_EQ(ActiveModal<QWidget>(), nullptr);  // no message followed
  EXPECT_FALSE(window.EndRequested());
  EXPECT_TRUE(window.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Requesters, EscapeInARequester,
    ::testing::Values(RequesterCase{"Txt", W::ExportTxtButton}, RequesterCase{"Csv", W::ExportCsvButton},
                      RequesterCase{"Pdf", W::ExportPdfButton}, RequesterCase{"Png", W::ExportPngButton},
                      RequesterCase{"Import", W::ImportListButton}),
    [](const ::testing::TestParamInfo<RequesterCase>& info) { return std::string(info.param.name); });

TEST_F(WindowExport, DroppedFolderAndDiskAreQueued) {
  const std::string folder = BuiltDisks();
  const std::string extra = test::D64Builder().Files(2).WriteTo(dir.File("extra.d64"));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder)), QUrl::fromLocalFile(QString::fromStdString(extra)),
                QUrl("https://example.org/x.d64")});
  const QPoint at = window.Widget(W::QueueList)->geometry().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);

  EXPECT_EQ(QueueList()->model()->rowCount(), 11);  // ten in the folder, and the disk
  EXPECT_EQ(QueueList()->model()->index(10, 0).data().toString(), "extra.d64");
  EXPECT_EQ(Title(W::QueueFrame), "D64 files in process queue (11)");
  EXPECT_EQ(Title(W::ContentsFrame), "Directory Structure - \"extra.d64\"");
  for (const W button : kExportButtons) EXPECT_TRUE(window.Widget(button)->isEnabled()) << WidgetName(button);
}

TEST_F(WindowExport, ALongQueueShowsAndScrollsToItsEnd) {
  ProcessQueue& queue = window.Controller().App().Queue;
  for (int i = 0; i < 200000; ++i)
    queue.Add("/c64/disk" + std::to_string(i) + ".d64", "disk" + std::to_string(i) + ".d64");
  window.QueueChanged();
  EXPECT_EQ(QueueList()->model()->rowCount(), 200000);
  QueueList()->scrollToBottom();
  QApplication::processEvents();
  const QModelIndex last = QueueList()->model()->index(199999, 0);
  const QRect shown = QueueList()->visualRect(last);
  EXPECT_TRUE(QueueList()->viewport()->rect().contains(shown)) << shown.y();
  EXPECT_EQ(QueueList()->indexAt(shown.center()), last);
  EXPECT_EQ(last.data().toString(), "disk199999.d64");
}

}  // namespace
}  // namespace velmarine
