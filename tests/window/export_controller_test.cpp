#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "export/pdf_export.h"
#include "export/png_export.h"
#include "export/text_export.h"
#include "fake_window_view.h"
#include "support/cli_runner.h"
#include "support/d64_builder.h"
#include "window/export_messages.h"
#include "window/window_controller.h"

using namespace velmarine::app;
using namespace velmarine::exporting;
using namespace velmarine::render;
using namespace velmarine::window;

namespace velmarine {
namespace {

namespace fs = std::filesystem;
using W = WidgetId;

struct ExportCase {
  const char* name;
  ExportKind kind;
  W button;
  const char* defaultFile;  // empty: the folder requester
  const char* doneText;     // the message for three disks, "{out}" standing for the output
  const char* twoDoneText;  // the same for two disks written
};

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

const ExportCase kExportCases[] = {
    {"Txt", ExportKind::Txt, W::ExportTxtButton, "D64CollectionContents.txt",
     "3 entries were exported to {out} as a single TXT (regular) file",
     "2 entries were exported to {out} as a single TXT (regular) file"},
    {"Csv", ExportKind::Csv, W::ExportCsvButton, "D64CollectionContents.csv",
     "3 entries were exported to {out} as a single CSV file", "2 entries were exported to {out} as a single CSV file"},
    {"Pdf", ExportKind::Pdf, W::ExportPdfButton, "D64CollectionContents.pdf",
     "3 entries were exported to {out} as a single PDF file", "2 entries were exported to {out} as a single PDF file"},
    {"Png", ExportKind::Png, W::ExportPngButton, "", "3 .PNG files were exported to {out}",
     "2 .PNG files were exported to {out}"},
};

std::string Replace(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Three queued disks; each export's button driven through the controller.
class ExportButton : public ::testing::TestWithParam<ExportCase> {
 protected:
  test::TempDir dir{"window-export"};
  test::FakeWindowView view;
  WindowController controller{view};
  std::vector<std::string> disks;

  void SetUp() override {
    controller.Start();
    fs::create_directories(dir.File("disks"));
    fs::create_directories(dir.File("out"));
    for (const char* name : {"one.d64", "two.d64", "three.d64"})
      disks.push_back(test::D64Builder().DiskName(name).Files(30).WriteTo(dir.File(std::string("disks/") + name)));
    for (const std::string& disk : disks) {
      view.directory = dir.File("disks/");
      view.selected = fs::path(disk).filename().string();
      controller.HandleWidgetEvent(W::FileBrowser, WidgetEventType::DoubleClick);
    }
    ASSERT_EQ(controller.Queue().Count(), 3u);
  }

  bool Png() const { return GetParam().kind == ExportKind::Png; }
  // The file (or for PNG the folder, as the requester gives it) the user picks.
  std::string Output() const { return Png() ? dir.File("out") : dir.File("out/collection"); }
  void Answer(const std::string& output) {
    view.saveFileAnswer = Png() ? "" : output;
    view.directoryAnswer = Png() ? output : "";
  }
  std::string Shown() const { return Png() ? Output() + "/" : Output(); }
};

TEST_P(ExportButton, AsksWhereWritesWhatTheCoreWritesAndSaysSo) {
  const ExportCase& c = GetParam();
  Answer(Output());
  view.separator = 2;  // tab, read by the CSV export
  controller.HandleWidgetEvent(c.button);

  if (Png()) {
    EXPECT_EQ(view.directoryRequests, std::vector<std::string>{"Please choose your path"});
  } else {
    ASSERT_EQ(view.fileRequests.size(), 1u);
    EXPECT_EQ(view.fileRequests[0].Title, "Please choose a path and filename");
    EXPECT_EQ(view.fileRequests[0].DefaultFile, c.defaultFile);
  }
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].Title, "Info");
  EXPECT_EQ(view.messages[0].Type, WindowMessage::Kind::Information);
  EXPECT_EQ(view.messages[0].Text, Replace(c.doneText, "{out}", Shown()));

  // The progress went disk by disk and closed again.
  ASSERT_EQ(view.progress.size(), 1u);
  EXPECT_EQ(view.progress[0].title, "Exporting");
  EXPECT_EQ(view.progress[0].total, 3u);
  EXPECT_EQ(view.progress[0].done, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(view.progress[0].items, disks);
  EXPECT_FALSE(view.progressOpen);
  // The last disk stays shown.
  EXPECT_EQ(controller.App().CurrentDiskPath, disks.back());
  EXPECT_EQ(view.text[W::ContentsFrame], "Directory Structure - \"three.d64\"");

  // The same bytes as the core's export of the same disks.
  Application app;
  const std::string reference = dir.File("reference");
  fs::create_directories(reference);
  switch (c.kind) {
    case ExportKind::Txt: ASSERT_TRUE(ExportTxt(disks, reference + "/r").Complete()); break;
    case ExportKind::Csv: ASSERT_TRUE(ExportCsv(disks, reference + "/r", '\t').Complete()); break;
    case ExportKind::Png: ASSERT_TRUE(ExportPngImages(app.View, disks, reference).Complete()); break;
    case ExportKind::Pdf: return;  // its creation time differs; the window's tests compare it with the tool's
  }
  if (Png()) {
    EXPECT_EQ(FilesIn(Output()), FilesIn(reference));
    for (const std::string& name : FilesIn(reference))
      EXPECT_EQ(test::ReadFileBytes(Output() + "/" + name), test::ReadFileBytes(reference + "/" + name)) << name;
  } else {
    EXPECT_EQ(test::ReadFileBytes(Output()), test::ReadFileBytes(reference + "/r"));
  }
}

TEST_P(ExportButton, CancelInTheRequesterWritesNothingAndSaysNothing) {
  Answer("");
  controller.HandleWidgetEvent(GetParam().button);
  EXPECT_TRUE(view.messages.empty());
  EXPECT_TRUE(view.progress.empty());
  EXPECT_TRUE(FilesIn(dir.File("out")).empty());
}

TEST_P(ExportButton, CancelMidwayStopsAfterTheDiskInHand) {
  if (!Png()) std::ofstream(Output(), std::ios::binary) << "the earlier export";
  Answer(Output());
  view.cancelAfter = 2;
  controller.HandleWidgetEvent(GetParam().button);

  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].Title, "Info");
  if (Png()) {
    EXPECT_EQ(view.messages[0].Text,
              "The export was cancelled after 2 of 3 disks.\n2 .PNG files were written to " + Shown() + ".");
    EXPECT_EQ(FilesIn(Output()), (std::set<std::string>{"one.d64.png", "two.d64.png"}));
  } else {
    EXPECT_EQ(view.messages[0].Text, "The export was cancelled after 2 of 3 disks.\nNothing was written to " +
                                         Output() + "; the earlier file of that name is kept.");
    EXPECT_EQ(test::ReadFileBytes(Output()), "the earlier export");
    EXPECT_EQ(FilesIn(dir.File("out")), std::set<std::string>{"collection"});
  }
  EXPECT_FALSE(view.progressOpen);
  EXPECT_FALSE(controller.App().View.PdfScaleLock);
}

// The clock stands still between reports and moves by `step` for each disk
// begun: the dialog shows at the first repaint half a second after the start.
TEST_P(ExportButton, TheProgressDialogShowsOnceTheWorkHasRunHalfASecond) {
  struct Case {
    int stepMs;
    std::optional<std::size_t> shownAfter;  // disks reported when it showed; none: it never did
  } cases[] = {{0, std::nullopt}, {249, std::nullopt}, {250, 3}, {300, 3}, {500, 2}, {600, 2}};
  const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  auto now = start;
  controller.ProgressTiming().SetClock([&now] { return now; });
  for (const Case& c : cases) {
    view.progress.clear();
    view.onProgress = [&](std::size_t done) { now = start + done * std::chrono::milliseconds(c.stepMs); };
    now = start;
    Answer(Output());
    controller.HandleWidgetEvent(GetParam().button);
    ASSERT_EQ(view.progress.size(), 1u) << c.stepMs;
    EXPECT_EQ(view.progress[0].done.size(), 3u) << c.stepMs;
    EXPECT_EQ(view.progress[0].shownAfter, c.shownAfter) << c.stepMs << " ms a disk";
    EXPECT_LE(view.progress[0].showings, 1) << c.stepMs;
  }
}

TEST_P(ExportButton, ASkippedDiskIsNamedBesideTheMessageAndOnlyTheDisksWrittenAreCounted) {
  fs::remove(disks[1]);
  Answer(Output());
  controller.HandleWidgetEvent(GetParam().button);
  ASSERT_EQ(view.messages.size(), 1u);
  const WindowMessage& message = view.messages[0];
  EXPECT_EQ(message.Title, "Warning");
  EXPECT_EQ(message.Type, WindowMessage::Kind::Warning);
  EXPECT_EQ(message.Text, Replace(GetParam().twoDoneText, "{out}", Shown()) + "\n1 disk was skipped: not found.");
  EXPECT_EQ(message.Details, "Skipped disks:\n" + disks[1] + ": not found\n");
}

TEST_P(ExportButton, AnOutputThatCannotBeWrittenIsAnError) {
  Answer(dir.File("missing-folder/collection"));
  controller.HandleWidgetEvent(GetParam().button);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].Title, "Error");
  EXPECT_EQ(view.messages[0].Type, WindowMessage::Kind::Error);
  EXPECT_EQ(view.messages[0].Text.rfind("The export failed: ", 0), 0u) << view.messages[0].Text;
  EXPECT_EQ(view.messages[0].Text.find("exported to"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.File("missing-folder")));
}

INSTANTIATE_TEST_SUITE_P(Exports, ExportButton, ::testing::ValuesIn(kExportCases),
                         [](const ::testing::TestParamInfo<ExportCase>& info) { return std::string(info.param.name); });

TEST(PdfExportButton, ShowsEachSheetWithoutPausingAndThenTheUsersViewAgain) {
  test::TempDir dir{"window-export-pdf"};
  test::FakeWindowView view;
  WindowController controller{view};
  controller.Start();
  // Five tall listings take two sheets.
  for (int i = 0; i < 5; ++i) {
    const std::string name = "tall" + std::to_string(i) + ".d64";
    test::D64Builder().Files(144).WriteTo(dir.File(name));
    view.directory = dir.path() + "/";
    view.selected = name;
    controller.HandleWidgetEvent(W::FileBrowser, WidgetEventType::DoubleClick);
  }
  controller.HandleWidgetEvent(W::Scale2xButton);
  ASSERT_TRUE(view.pressed[W::Scale2xButton]);
  view.saveFileAnswer = dir.File("sheets.pdf");
  controller.HandleWidgetEvent(W::ExportPdfButton);

  EXPECT_GE(view.pumps, 5);  // a repaint before each disk
  // The sheets were drawn at 1X; the view stayed 2X, its listing drawn so.
  EXPECT_FALSE(view.pressed[W::Scale1xButton]);
  EXPECT_TRUE(view.pressed[W::Scale2xButton]);
  EXPECT_EQ(controller.App().View.Scale, ViewScale::X2);
  EXPECT_EQ(view.rowHeight, 16);
  ASSERT_NE(view.listing, nullptr);
  EXPECT_EQ(view.listing->Width(), 456);
  EXPECT_FALSE(controller.App().View.PdfScaleLock);
  EXPECT_TRUE(fs::exists(dir.File("sheets.pdf")));
  // 1X and 2X work afterwards.
  controller.HandleWidgetEvent(W::Scale1xButton);
  EXPECT_EQ(controller.App().ListingBitmap.Width(), 228);
  controller.HandleWidgetEvent(W::Scale2xButton);
  EXPECT_EQ(controller.App().ListingBitmap.Width(), 456);
}

// Each requester opens in the folder last chosen for its kind of file since the start.
TEST(FileRequesters, OpenInTheFolderLastUsedForTheirKind) {
  test::TempDir dir{"window-requester-folders"};
  for (const char* folder : {"txt", "png", "lists"}) fs::create_directories(dir.File(folder));
  test::FakeWindowView view;
  WindowController controller{view};
  controller.Start();
  test::D64Builder().Files(2).WriteTo(dir.File("one.d64"));
  view.directory = dir.path() + "/";
  view.selected = "one.d64";
  controller.HandleWidgetEvent(W::FileBrowser, WidgetEventType::DoubleClick);

  view.saveFileAnswer = dir.File("txt/mine.txt");
  controller.HandleWidgetEvent(W::ExportTxtButton);
  controller.HandleWidgetEvent(W::ExportTxtButton);
  view.saveFileAnswer.clear();  // cancelled: the folder stays
  controller.HandleWidgetEvent(W::ExportCsvButton);
  controller.HandleWidgetEvent(W::ExportTxtButton);
  ASSERT_EQ(view.fileRequests.size(), 4u);
  EXPECT_EQ(view.fileRequests[0].DefaultFile, "D64CollectionContents.txt");
  EXPECT_EQ(view.fileRequests[1].DefaultFile, dir.File("txt/D64CollectionContents.txt"));
  EXPECT_EQ(view.fileRequests[2].DefaultFile, "D64CollectionContents.csv");  // another kind
  EXPECT_EQ(view.fileRequests[3].DefaultFile, dir.File("txt/D64CollectionContents.txt"));

  view.directoryAnswer = dir.File("png");
  controller.HandleWidgetEvent(W::ExportPngButton);
  controller.HandleWidgetEvent(W::ExportPngButton);
  EXPECT_EQ(view.directoryStarts, (std::vector<std::string>{"", dir.File("png")}));

  std::ofstream(dir.File("lists/list.txt")) << dir.File("one.d64") << "\n";
  view.openFileAnswer = dir.File("lists/list.txt");
  controller.HandleWidgetEvent(W::ImportListButton);
  controller.HandleWidgetEvent(W::ImportListButton);
  ASSERT_EQ(view.fileRequests.size(), 6u);
  EXPECT_EQ(view.fileRequests[4].DefaultFile, "");
  EXPECT_EQ(view.fileRequests[5].DefaultFile, dir.File("lists"));
}

// The message of an export, for reports the exports give.
struct MessageCase {
  const char* name;
  ExportKind kind;
  ExportReport report;
  std::size_t handled;
  const char* title;
  WindowMessage::Kind type;
  const char* text;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

ExportReport Report(int queued, std::vector<std::string> written, std::vector<ExportReport::Skipped> skipped = {},
                    std::vector<ExportReport::Failed> failed = {}, std::string error = {}) {
  ExportReport report;
  report.QueuedDisks = queued;
  // PNG: one disk a picture; one output file: every disk neither skipped nor on a sheet that failed.
  const bool pictures = !written.empty() && written[0].ends_with(".png");
  std::size_t disksWritten = written.size();
  if (!pictures && !written.empty()) {
    disksWritten = static_cast<std::size_t>(queued) - skipped.size();
    for (const ExportReport::Failed& output : failed) disksWritten -= output.DiskPaths.size();
  }
  for (std::size_t i = 0; i < disksWritten; ++i) report.WrittenDisks.Add(i);
  report.WrittenFiles = written;
  report.SkippedDisks = std::move(skipped);
  report.FailedOutputs = std::move(failed);
  report.Error = std::move(error);
  return report;
}

ExportReport WithReadError(ExportReport report) {
  report.ReadErrors.push_back({"/bad.g64", "18/4: data block checksum error (23, READ ERROR)"});
  return report;
}

ExportReport Cancelled(ExportReport report) {
  report.Cancelled = true;
  report.Error = "the export was cancelled";
  return report;
}

const MessageCase kMessageCases[] = {
    {"TxtDone", ExportKind::Txt, Report(2, {"/o"}), 2, "Info", WindowMessage::Kind::Information,
     "2 entries were exported to /o as a single TXT (regular) file"},
    {"OneEntryWas", ExportKind::Txt, Report(1, {"/o"}), 1, "Info", WindowMessage::Kind::Information,
     "1 entry was exported to /o as a single TXT (regular) file"},
    {"CountsTheDisksWrittenAndNamesTheSkippedByReason", ExportKind::Csv,
     Report(4, {"/o"}, {{"/a.d64", "not found"}, {"/b.d64", "smaller than 100000 bytes"}, {"/c.d64", "not found"}}), 4,
     "Warning", WindowMessage::Kind::Warning,
     "1 entry was exported to /o as a single CSV file\n"
     "3 disks were skipped: not found (2), smaller than 100000 bytes (1)."},
    {"PngFilesThatCouldNotBeWritten", ExportKind::Png,
     Report(3, {"/d/a.png"}, {},
            {{{"/b.d64"}, "/d/b.png", "No space left on device", 0},
             {{"/c.d64"}, "/d/c.png", "No space left on device", 0}}),
     3, "Warning", WindowMessage::Kind::Warning, "1 .PNG file was exported to /d/\n2 .PNG files could not be written."},
    {"PdfSheetThatCouldNotBeWritten", ExportKind::Pdf,
     Report(5, {"/o"}, {}, {{{"/a.d64", "/b.d64"}, "/temp0.png", "cannot embed", 0}}), 5, "Warning",
     WindowMessage::Kind::Warning,
     "3 entries were exported to /o as a single PDF file\n1 sheet of the PDF could not be written."},
    {"OutputNotWrittenIsAnError", ExportKind::Pdf, Report(5, {}, {}, {}, "cannot write /o: Permission denied"), 5,
     "Error", WindowMessage::Kind::Error,
     "The export failed: cannot write /o: Permission denied.\nNothing was written to /o."},
    {"NoDiskLoadedSaysNothingWasWrittenOnce", ExportKind::Txt,
     Report(1, {}, {{"/a.d64", "not found"}}, {}, "no disk could be loaded, so nothing was written"), 1, "Error",
     WindowMessage::Kind::Error,
     "The export failed: no disk could be loaded.\nNothing was written to /o.\n1 disk was skipped: not found."},
    {"NoPngWrittenIsAnError", ExportKind::Png, Report(1, {}, {{"/a.d64", "not found"}}), 1, "Error",
     WindowMessage::Kind::Error,
     "The export failed: no disk could be loaded.\n0 .PNG files were written to /d/.\n1 disk was skipped: not found."},
    {"ADiskReadInPartIsAWarning", ExportKind::Txt, WithReadError(Report(2, {"/o"})), 2, "Warning",
     WindowMessage::Kind::Warning,
     "2 entries were exported to /o as a single TXT (regular) file\n"
     "1 disk was exported as far as its directory could be read (a read error; see the details)."},
    {"CancelledText", ExportKind::Txt, Cancelled(Report(9, {})), 4, "Info", WindowMessage::Kind::Information,
     "The export was cancelled after 4 of 9 disks.\nNothing was written to /o."},
    {"CancelledPngCountsThePicturesKept", ExportKind::Png, Cancelled(Report(9, {"/d/a.png"})), 1, "Info",
     WindowMessage::Kind::Information, "The export was cancelled after 1 of 9 disks.\n1 .PNG file was written to /d/."},
};

class ExportMessageTable : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ExportMessageTable, SaysWhatHappened) {
  const MessageCase& c = GetParam();
  const WindowMessage message = ExportMessage(c.kind, c.report, c.kind == ExportKind::Png ? "/d/" : "/o", c.handled);
  EXPECT_EQ(message.Title, c.title);
  EXPECT_EQ(message.Type, c.type);
  EXPECT_EQ(message.Text, c.text);
  EXPECT_EQ(message.Details.empty(),
            c.report.SkippedDisks.empty() && c.report.FailedOutputs.empty() && c.report.ReadErrors.empty());
  for (const ExportReport::ReadError& read : c.report.ReadErrors)
    EXPECT_NE(message.Details.find(read.DiskPath + ": read error at " + read.Error), std::string::npos)
        << message.Details;
}

INSTANTIATE_TEST_SUITE_P(Reports, ExportMessageTable, ::testing::ValuesIn(kMessageCases),
                         [](const ::testing::TestParamInfo<MessageCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(ExportMessageDetails, ListAtMostAThousandDisks) {
  ExportReport report = Report(5000, {"/o"});
  for (int i = 0; i < 2500; ++i) report.SkippedDisks.push_back({"/d" + std::to_string(i) + ".d64", "not found"});
  const WindowMessage message = ExportMessage(ExportKind::Txt, report, "/o", 5000);
  EXPECT_NE(message.Details.find("/d999.d64: not found\n... and 1500 more\n"), std::string::npos);
  EXPECT_EQ(message.Details.find("/d1000.d64"), std::string::npos);
}

TEST(ExportMessageDetails, NameTheLinksAPngExportReplaced) {
  ExportReport report = Report(1, {"/out/s.d64.png"});
  report.ReplacedLinks.push_back("/out/s.d64.png");
  const WindowMessage message = ExportMessage(ExportKind::Png, report, "/out", 1);
  EXPECT_NE(message.Details.find("Symbolic links replaced (the files they named are left alone):\n/out/s.d64.png\n"),
            std::string::npos)
      << message.Details;
}

}  // namespace
}  // namespace velmarine
