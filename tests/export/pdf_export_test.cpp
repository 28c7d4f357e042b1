/*
 * Tests the PDF export end to end. Each test builds disk images in a temporary folder, passes them
 * with the application's view, a PdfDocument and the caption font to ExportPdf, and then reads the
 * file back with command-line tools: qpdf for structure and page count, pdftotext for the printed
 * notes, and pdfimages for the sheet pictures, whose pixels are checked at known positions. The
 * fixture owns the folder, the Application whose View is exported, and a TakenDisks recorder whose
 * Progress callbacks log the disks the export loaded. Failure cases check the report's error text,
 * that the output folder holds only the expected files, and that PdfScaleLock is cleared
 * afterwards.
 */
#include "export/pdf_export.h"
#include "app/application.h"
#include "pdf/document.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "export/sheet_image.h"
#include "export/taken_disks.h"
#include "support/cli_runner.h"
#include "support/d64_builder.h"
#include "support/file_size_limit.h"
#include "support/png_file.h"

using namespace velmarine::app;
using namespace velmarine::disk;
using namespace velmarine::exporting;
using namespace velmarine::io;
using namespace velmarine::pdf;
using namespace velmarine::render;

namespace velmarine {
namespace {

namespace fs = std::filesystem;

// Sheet pixels are compared exactly against these colours: a listing's frame is black and the
// margin around it is white.
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// ---- Reading back what the export wrote ----

std::string OutputDir() {
  // This is a fixed folder under the build's test output, created on every call, so copies kept
  // here outlive the per-test temporary folder.
  const std::string dir = VELMARINE_TEST_OUTPUT_DIR "/pdf-export/";
  fs::create_directories(dir);
  return dir;
}

std::string Quoted(const std::string& path) {
  std::string out = "'";
  // Wraps the path in single quotes for the shell and turns each embedded quote into '\'' (close,
  // escaped quote, reopen), so a'b becomes 'a'\''b'.
  for (const char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

using test::CommandResult;
using test::RunCommand;

::testing::AssertionResult PassesQpdfCheck(const std::string& pdf) {
  // qpdf exits with 0 only when the file's structure checks out; otherwise its output goes into
  // the failure message.
  const CommandResult r = RunCommand("qpdf --check " + Quoted(pdf));
  if (r.status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "qpdf --check " << pdf << " (" << r.status << "):\n" << r.output;
}

int PageCount(const std::string& pdf) {
  const CommandResult r = RunCommand("qpdf --show-npages " + Quoted(pdf));
  // Returns -1 when qpdf fails, so std::stoi is never applied to an error message and the
  // page-count comparison fails plainly.
  return r.status == 0 ? std::stoi(r.output) : -1;
}

std::string PageText(const std::string& pdf, int page) {
  const std::string p = std::to_string(page);
  // Giving the same page to -f and -l extracts only that page, and "-" sends the text to standard
  // output, which the command result captures.
  return RunCommand("pdftotext -f " + p + " -l " + p + " " + Quoted(pdf) + " -").output;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // Streaming rdbuf copies the whole file, opened in binary so the bytes are not translated.
  bytes << in.rdbuf();
  return bytes.str();
}

// Keeps a copy of a PDF under the test output for a person to look at.
void Keep(const std::string& pdf, const std::string& name) {
  // overwrite_existing lets a rerun replace the previous copy instead of throwing.
  fs::copy_file(pdf, OutputDir() + name, fs::copy_options::overwrite_existing);
}

std::set<std::string> FilesIn(const std::string& dir) {
  std::set<std::string> names;
  // Only bare names are collected, so tests can compare against name sets without the folder
  // prefix.
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The sheets as they are in the PDF, one a page: its images read back with pdfimages.
std::vector<Picture> SheetsIn(const std::string& pdf) {
  const std::string folder = pdf + ".sheets";
  // Clearing the folder first keeps PNGs left from an earlier run from being counted as sheets.
  fs::remove_all(folder);
  fs::create_directories(folder);
  // pdfimages numbers its files prefix-000.png, prefix-001.png and so on in order, so the loop
  // below reads them until the first number that is missing.
  const CommandResult extracted = RunCommand("pdfimages -png " + Quoted(pdf) + " " + Quoted(folder + "/sheet"));
  EXPECT_EQ(extracted.status, 0) << extracted.output;
  std::vector<Picture> sheets;
  for (std::size_t i = 0;; ++i) {
    char suffix[32];  // room for any std::size_t, so the build sees no truncation
    std::snprintf(suffix, sizeof suffix, "-%03zu.png", i);
    if (!fs::exists(folder + "/sheet" + suffix)) break;
    const test::PngFile png = test::ReadPngFile(folder + "/sheet" + suffix);
    EXPECT_TRUE(png.Error.empty()) << png.Error;
    sheets.push_back(png.Image);
  }
  // The folder sits beside the PDF, so it is removed to keep the FilesIn checks on the output
  // folder exact.
  fs::remove_all(folder);
  return sheets;
}

CaptionFont& Font() {
  // Static, so the font is loaded on the first call and shared by every later call in the run.
  static Result<CaptionFont> font = CaptionFont::LoadRegular8();
  if (!font) ADD_FAILURE() << "no caption font installed";
  return *font;
}

// Whether a framed listing of the given width starts at (x, y) on the sheet.
bool ListingAt(const Picture& sheet, int x, int y, int width) {
  // Checks the top-left and top-right frame corners, the left edge 20 rows down, and a white pixel
  // just above the top edge, so the listing starts exactly at y. For example, (0, 15, 228) tests
  // (0,15), (227,15), (0,35) and (5,14).
  return sheet.Pixel(x, y) == kBlack && sheet.Pixel(x + width - 1, y) == kBlack && sheet.Pixel(x, y + 20) == kBlack &&
         sheet.Pixel(x + 5, y - 1) == kWhite;
}

bool HasDarkPixel(const Picture& picture, int x, int y, int width, int height) {
  // Only the red channel is tested, and any value below 128 counts as dark; the scan stops at the
  // first hit.
  for (int j = y; j < y + height; ++j)
    for (int i = x; i < x + width; ++i)
      if (picture.Pixel(i, j).R < 128) return true;
  return false;
}

// The height a disk's listing has at 1X.
int ListingHeightOf(const std::string& disk) {
  // A fresh Application keeps the fixture's app_ untouched; the listing is rendered at the default
  // view scale, which these tests treat as 1X.
  Application app;
  EXPECT_EQ(app.LoadDiskAt(disk), LoadOutcome::Loaded);
  app.RenderListing();
  return app.ListingBitmap.Height();
}

// Each test gets its own temporary folder, application, recorder and document writer.
class PdfExportTest : public ::testing::Test {
 protected:
  // Disks whose 1X listings come out between 341 and 567 pixels high, so the
  // cut rule makes them exactly 340 high.
  std::vector<std::string> TallDisks(int count) {
    std::vector<std::string> disks;
    for (int i = 0; i < count; ++i)
      disks.push_back(test::D64Builder()
                          .DiskName("TALL " + std::to_string(i))
                          .Files(41)
                          .WriteTo(dir_.File("tall" + std::to_string(i) + ".d64")));
    // Only the first disk is measured; the others are built the same way, with 41 files and a disk
    // name that differs only in its number.
    const int height = ListingHeightOf(disks.front());
    EXPECT_GT(height, 340);
    EXPECT_LT(height, 568);
    return disks;
  }

  std::string ShortDisk(const std::string& name) {
    // Three files give a listing that the tests expect to keep its full 228-pixel width and its
    // natural height.
    return test::D64Builder().DiskName("SHORT").Files(3).WriteTo(dir_.File(name));
  }

  std::string OutDir() {
    const std::string out = dir_.File("out");
    fs::create_directories(out);
    return out;
  }

  // Declared first, so the folder is created before the members below and removed after them.
  test::TempDir dir_{"pdf-export"};
  Application app_;         // its view is the one exported; it loads the references
  test::TakenDisks taken_;  // the disks the export took, as a window hears of them
  PdfDocument pdf_;
};

TEST_F(PdfExportTest, OneShortListingGivesOnePageWithTheNotesAndTheSheet) {
  const std::string disk = ShortDisk("Short Disk.d64");
  const std::string out = OutDir();
  const std::string pdfPath = out + "/one-short-listing.pdf";
  const ExportReport result = ExportPdf(app_.View, pdf_, Font(), {disk}, pdfPath);
  Keep(pdfPath, "one-short-listing.pdf");

  // Complete() is checked first; the counts that follow are only meaningful for a finished export.
  ASSERT_TRUE(result.Complete()) << result.Error;
  EXPECT_EQ(result.QueuedDisks, 1);
  EXPECT_EQ(result.WrittenDisks.PathsIn({disk}), std::vector<std::string>{disk});
  EXPECT_EQ(result.Pages, 1);
  ASSERT_TRUE(PassesQpdfCheck(pdfPath));
  EXPECT_EQ(PageCount(pdfPath), 1);

  const std::string text = PageText(pdfPath, 1);
  EXPECT_NE(text.find("A4 format - Please print this out with NO PAGE SCALING/SHRINK TO FIT PAGE enabled"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[ Created by VLMRN v1.4 - 19 Jul 2018 - Brindlecomb ]"), std::string::npos) << text;
  const std::string info = RunCommand("pdfinfo " + Quoted(pdfPath)).output;
  EXPECT_NE(info.find("Creator:         Velmarine (VLMRN) v1.4 - 19 Jul 2018 by Brindlecomb"), std::string::npos)
      << info;

  // The sheet at 12 / 18 mm, 270 mm high, its width from its proportions:
  // 160.94 x 270 mm is 456.21 x 765.35 points, 9 mm (25.51 points) above the page's bottom.
  // The notes start 1 and 2 mm right of the 1 cm margin, their baselines 11.6 and 15.1 mm down.
  const std::string bytes = ReadFile(pdfPath);
  // The raw bytes are searched, so this only matches where the page's content operators are stored
  // as plain text, with two decimals as shown.
  EXPECT_NE(bytes.find("BT /F1 10.00 Tf ET\n"
                       "BT 31.19 809.12 Td ( A4 format - Please print this out with NO PAGE SCALING/SHRINK TO FIT "
                       "PAGE enabled) Tj ET\n"
                       "BT 34.02 799.20 Td ([ Created by VLMRN v1.4 - 19 Jul 2018 - Brindlecomb ]) Tj ET\n"
                       "q 456.21 0 0 765.35 34.02 25.51 cm /I1 Do Q\n"),
            std::string::npos);
  // The document must ask viewers to show one page at a time.
  EXPECT_NE(bytes.find("/PageLayout /SinglePage"), std::string::npos);

  const std::vector<Picture> sheets = SheetsIn(pdfPath);
  ASSERT_EQ(sheets.size(), 1u);
  const Picture& sheet = sheets[0];
  // The 456.21 by 765.35 point image comes back as 456 by 765 pixels, one pixel per point.
  EXPECT_EQ(sheet.Width(), 456);
  EXPECT_EQ(sheet.Height(), 765);
  const int height = ListingHeightOf(disk);
  // The listing starts 15 rows down, leaving rows 1 to 14 for its caption, which is checked below.
  EXPECT_TRUE(ListingAt(sheet, 0, 15, 228));
  // The frame's last row is 15 + height - 1, and the row after it must be white, so the short
  // listing keeps its natural height.
  EXPECT_EQ(sheet.Pixel(0, 15 + height - 1), kBlack);
  EXPECT_EQ(sheet.Pixel(10, 15 + height), kWhite);
  // x = 228 is the first column past a 228-wide listing.
  EXPECT_EQ(sheet.Pixel(228, 20), kWhite);
  EXPECT_TRUE(HasDarkPixel(sheet, 10, 1, 100, 14));  // the caption
  // Only the PDF is left in the folder: no temporary sheet files remain.
  EXPECT_EQ(FilesIn(out), std::set<std::string>{"one-short-listing.pdf"});
}

TEST_F(PdfExportTest, FourTallListingsFillOneSheetAndTheFifthStartsAPage) {
  const std::vector<std::string> disks = TallDisks(5);
  const std::string out = OutDir();
  const std::string fourPath = out + "/four-tall-listings.pdf";
  const ExportReport fourResult =
      ExportPdf(app_.View, pdf_, Font(), std::vector<std::string>(disks.begin(), disks.begin() + 4), fourPath);
  ASSERT_TRUE(fourResult.Complete()) << fourResult.Error;
  EXPECT_EQ(fourResult.Pages, 1);
  EXPECT_TRUE(PassesQpdfCheck(fourPath));
  EXPECT_EQ(PageCount(fourPath), 1);
  const std::vector<Picture> four = SheetsIn(fourPath);
  ASSERT_EQ(four.size(), 1u);
  // Under the cut rule each row above 340 takes one pixel off the width; a 400-row listing, for
  // example, comes out 228 - 60 = 168 wide.
  const int width = 228 - (ListingHeightOf(disks[0]) - 340);
  // Two columns at x 0 and 230 (228 wide plus a 2-pixel gap) and two rows at y 15 and 370 (15 +
  // 340 + 15).
  for (const auto& [x, y] : {std::pair{0, 15}, {0, 370}, {230, 15}, {230, 370}})
    EXPECT_TRUE(ListingAt(four[0], x, y, width)) << x << "," << y;

  const std::string fivePath = out + "/five-tall-listings.pdf";
  const ExportReport result = ExportPdf(app_.View, pdf_, Font(), disks, fivePath);
  Keep(fourPath, "four-tall-listings.pdf");
  Keep(fivePath, "five-tall-listings.pdf");
  ASSERT_TRUE(result.Complete()) << result.Error;
  EXPECT_EQ(result.WrittenDisks.PathsIn(disks), disks);
  EXPECT_EQ(result.Pages, 2);
  ASSERT_TRUE(PassesQpdfCheck(fivePath));
  EXPECT_EQ(PageCount(fivePath), 2);
  EXPECT_NE(PageText(fivePath, 1).find("Please print this out"), std::string::npos);
  // The printing notes appear only on the first page.
  EXPECT_EQ(PageText(fivePath, 2).find("Please print this out"), std::string::npos);

  const std::vector<Picture> five = SheetsIn(fivePath);
  ASSERT_EQ(five.size(), 2u);
  // The first sheet of the five-disk export must be pixel for pixel the four-disk sheet, so adding
  // a fifth disk does not disturb a full sheet.
  EXPECT_EQ(five[0], four[0]);
  EXPECT_TRUE(ListingAt(five[1], 0, 15, width));
  // Row 375 lies 20 rows below the cut listing; white there means nothing was placed under it.
  EXPECT_EQ(five[1].Pixel(5, 15 + 340 + 20), kWhite);  // alone on its sheet
  EXPECT_EQ(FilesIn(out), (std::set<std::string>{"four-tall-listings.pdf", "five-tall-listings.pdf"}));
}

TEST_F(PdfExportTest, SheetsGoToTheWriterInMemoryAndNoFileButTheDocumentAppears) {
  // Nine tall listings: two full sheets and the last, each a picture of its own.
  const std::vector<std::string> disks = TallDisks(9);
  const std::string out = OutDir();
  ExportProgress progress;
  std::size_t mostFiles = 0;  // beside the document being streamed, while the sheets are made
  // BeforeDisk runs before each disk is taken, so this keeps the largest number of folder entries
  // seen during the export.
  progress.BeforeDisk = [&](std::size_t, const std::string&) { mostFiles = std::max(mostFiles, FilesIn(out).size()); };
  const ExportReport result = ExportPdf(app_.View, pdf_, Font(), disks, out + "/nine.pdf", progress);
  ASSERT_TRUE(result.Complete()) << result.Error;
  EXPECT_LE(mostFiles, 1u) << "only the document's own temporary file may be there";
  const std::vector<Picture> sheets = SheetsIn(out + "/nine.pdf");
  ASSERT_EQ(sheets.size(), 3u);
  // Comparing the first and last sheets catches a writer that embeds one sheet image again and
  // again.
  EXPECT_NE(sheets[0], sheets[2]) << "each sheet is its own picture, not the first read again";
  EXPECT_EQ(FilesIn(out), std::set<std::string>{"nine.pdf"});
  EXPECT_TRUE(PassesQpdfCheck(out + "/nine.pdf"));
  EXPECT_EQ(PageCount(out + "/nine.pdf"), 3);
}

TEST_F(PdfExportTest, UserFilesNamedLikeTemporarySheetsAreLeftAlone) {
  const std::vector<std::string> disks = TallDisks(5);
  const std::string out = OutDir();
  // Files named like temporary sheets, plus a directory named temp1.png below, must all survive
  // the export.
  for (const char* name : {"temp0.png", "temp.png"}) std::ofstream(out + "/" + name) << "the user's own " << name;
  fs::create_directory(out + "/temp1.png");

  const ExportReport result = ExportPdf(app_.View, pdf_, Font(), disks, out + "/sleeves.pdf");
  ASSERT_TRUE(result.Complete()) << result.Error;
  EXPECT_EQ(ReadFile(out + "/temp0.png"), "the user's own temp0.png");
  EXPECT_EQ(ReadFile(out + "/temp.png"), "the user's own temp.png");
  EXPECT_EQ(SheetsIn(out + "/sleeves.pdf").size(), 2u);
  // Every user entry is still there, and the PDF is the only addition.
  EXPECT_EQ(FilesIn(out), (std::set<std::string>{"temp0.png", "temp.png", "temp1.png", "sleeves.pdf"}));
  EXPECT_TRUE(PassesQpdfCheck(out + "/sleeves.pdf"));
  EXPECT_EQ(PageCount(out + "/sleeves.pdf"), 2);
}

TEST_F(PdfExportTest, ListingsTallerThan567PixelsShrinkInProportion) {
  // 104 entries in thirteen directory sectors: a 1X listing of 854 pixels,
  // which the cut rule would leave no width.
  test::D64Builder builder;
  // 104 files fill thirteen directory sectors, as the comment above says.
  builder.DiskName("TALL").Files(104);
  const std::string full = builder.WriteTo(dir_.File("tall.d64"));
  const int height = ListingHeightOf(full);
  ASSERT_GT(height, 567);
  const std::string pdfPath = OutputDir() + "taller-than-567.pdf";
  const ExportReport result = ExportPdf(app_.View, pdf_, Font(), {full, ShortDisk("after.d64")}, pdfPath);
  ASSERT_TRUE(result.Complete()) << result.Error;
  const std::vector<Picture> sheets = SheetsIn(pdfPath);
  ASSERT_EQ(sheets.size(), 1u);
  const Picture& sheet = sheets[0];
  // For a listing of 854 rows, 228 * 340 / 854 is 90.77, which rounds to 91 pixels wide and 340
  // high.
  const int width = FittedListingSize(228, height).Width;
  EXPECT_EQ(width, static_cast<int>(std::lround(228.0 * 340 / height)));
  EXPECT_TRUE(ListingAt(sheet, 0, 15, width));
  // The column just right of the shrunk listing must be white.
  EXPECT_EQ(sheet.Pixel(width, 100), kWhite);
  // The shrunk listing is 340 rows high, so its last row is 15 + 339.
  EXPECT_EQ(sheet.Pixel(0, 15 + 339), kBlack);
  // The short disk follows in the same column at 15 + 340 + 15 = 370, at full width.
  EXPECT_TRUE(ListingAt(sheet, 0, 15 + 340 + 15, 228));  // the next one below it
  EXPECT_TRUE(PassesQpdfCheck(pdfPath));
}

TEST_F(PdfExportTest, DeclinedDisksAreSkippedAndReportedNotDrawnWithTheirPredecessor) {
  const std::string first = ShortDisk("first.d64");
  const std::string missing = dir_.File("missing.d64");
  const std::string tiny = dir_.File("tiny.d64");
  // A nine-byte file, which loading reports as too small.
  std::ofstream(tiny) << "too small";
  const std::string last = test::D64Builder().DiskName("LAST").Files(10).WriteTo(dir_.File("last.d64"));

  const std::string pdfPath = OutputDir() + "declined-disks.pdf";
  const ExportReport result =
      ExportPdf(app_.View, pdf_, Font(), {first, missing, tiny, last}, pdfPath, taken_.Progress());
  EXPECT_TRUE(result.Error.empty()) << result.Error;
  // An empty Error together with an incomplete report means disks were skipped but the export
  // itself finished.
  EXPECT_FALSE(result.Complete());
  EXPECT_EQ(result.QueuedDisks, 4);
  EXPECT_EQ(result.WrittenDisks.PathsIn({first, missing, tiny, last}), (std::vector<std::string>{first, last}));
  ASSERT_EQ(result.SkippedDisks.size(), 2u);
  EXPECT_EQ(result.SkippedDisks[0].DiskPath, missing);
  EXPECT_EQ(result.SkippedDisks[0].Reason, DescribeOutcome(LoadOutcome::NotFound));
  EXPECT_EQ(result.SkippedDisks[1].DiskPath, tiny);
  EXPECT_EQ(result.SkippedDisks[1].Reason, DescribeOutcome(LoadOutcome::TooSmall));
  // The recorder heard only of the two disks that loaded, the last of them being the last listing
  // drawn.
  EXPECT_EQ(taken_.Paths, (std::vector<std::string>{first, last}));
  EXPECT_EQ(taken_.LastListingPath, last);

  // Two listings on the sheet, one under the other, and nothing after them.
  const std::vector<Picture> sheets = SheetsIn(pdfPath);
  ASSERT_EQ(sheets.size(), 1u);
  const Picture& sheet = sheets[0];
  // The second listing follows the first's natural height with a 15-row gap.
  const int secondY = 15 + ListingHeightOf(first) + 15;
  EXPECT_TRUE(ListingAt(sheet, 0, 15, 228));
  EXPECT_TRUE(ListingAt(sheet, 0, secondY, 228));
  const int afterY = secondY + ListingHeightOf(last);
  // Nothing dark may appear below the second listing or anywhere in the right column (x 229 to
  // 455).
  EXPECT_FALSE(HasDarkPixel(sheet, 0, afterY + 1, 456, 765 - afterY - 1));
  EXPECT_FALSE(HasDarkPixel(sheet, 229, 0, 227, 765));
  EXPECT_TRUE(PassesQpdfCheck(pdfPath));
}

TEST_F(PdfExportTest, AnExportThatLoadedNoDiskWritesNoFile) {
  const std::string out = OutDir();
  std::ofstream(out + "/kept.pdf", std::ios::binary) << "earlier document";
  const ExportReport result = ExportPdf(app_.View, pdf_, Font(), {dir_.File("gone.d64")}, out + "/kept.pdf");
  // When every disk is skipped, a file already at the output path keeps its bytes and no other
  // file appears.
  EXPECT_EQ(result.Error, "no disk could be loaded, so nothing was written");
  EXPECT_EQ(result.SkippedDisks.size(), 1u);
  EXPECT_TRUE(result.WrittenFiles.empty());
  EXPECT_EQ(test::ReadFileBytes(out + "/kept.pdf"), "earlier document");
  EXPECT_EQ(FilesIn(out), std::set<std::string>{"kept.pdf"});
  EXPECT_FALSE(app_.View.PdfScaleLock);
}

TEST_F(PdfExportTest, AnOutputThatIsOneOfTheDisksIsRefusedBeforeAnyWork) {
  const std::string disk = ShortDisk("v.d64");
  const std::string before = test::ReadFileBytes(disk);
  // The output path is the disk itself, so the export refuses before loading anything, leaves the
  // disk's bytes unchanged and notifies no window.
  const ExportReport result = ExportPdf(app_.View, pdf_, Font(), {disk}, disk, taken_.Progress());
  EXPECT_EQ(result.Error, "cannot write " + disk + ": it is one of the disks to export");
  EXPECT_TRUE(taken_.Paths.empty());
  EXPECT_EQ(test::ReadFileBytes(disk), before);
}

TEST_F(PdfExportTest, RendersAt1xWhateverTheViewsScaleAndLeavesTheViewAlone) {
  // Even with a 2X, black-and-white view the sheet must hold a 228-wide listing, and the view's
  // scale must come back unchanged.
  app_.View.UseScale2x();
  app_.View.UseBlackWhite();
  const ViewSettings before = app_.View;
  const ExportReport result = ExportPdf(app_.View, pdf_, Font(), {ShortDisk("bw.d64")}, dir_.File("bw.pdf"));
  ASSERT_TRUE(result.Complete()) << result.Error;
  EXPECT_EQ(app_.View.Scale, before.Scale);
  EXPECT_FALSE(app_.View.PdfScaleLock);
  const std::vector<Picture> sheets = SheetsIn(dir_.File("bw.pdf"));
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_TRUE(ListingAt(sheets[0], 0, 15, 228));
  EXPECT_EQ(sheets[0].Pixel(228, 20), kWhite);
  // Just inside the frame's top-left corner, black-and-white mode paints a white background.
  EXPECT_EQ(sheets[0].Pixel(1, 16), kWhite);  // black-and-white background inside the frame
}

TEST_F(PdfExportTest, AnOutputThatCannotBeWrittenFailsBeforeAnySheetIsMade) {
  const std::string out = OutDir();
  // A directory where the file should go makes creation fail with EISDIR before any disk is
  // loaded.
  fs::create_directory(out + "/taken.pdf");  // a directory where the file should go
  const ExportReport result = ExportPdf(app_.View, pdf_, Font(), TallDisks(5), out + "/taken.pdf", taken_.Progress());
  EXPECT_EQ(result.Error, "cannot create " + out + "/taken.pdf: " + std::strerror(EISDIR));
  EXPECT_TRUE(taken_.Paths.empty()) << "no disk was loaded";
  EXPECT_EQ(FilesIn(out), std::set<std::string>{"taken.pdf"});
  EXPECT_TRUE(fs::is_directory(out + "/taken.pdf"));
}

TEST_F(PdfExportTest, AFolderItMayNotWriteFailsBeforeAnySheetIsMade) {
  const std::string out = OutDir();
  ::chmod(out.c_str(), 0555);
  // Some users, root for example, can still write to a 0555 folder, so the test restores
  // permissions and skips itself.
  if (::access(out.c_str(), W_OK) == 0) {
    ::chmod(out.c_str(), 0755);
    GTEST_SKIP() << "read-only folders stay writable to this user";
  }
  const ExportReport result = ExportPdf(app_.View, pdf_, Font(), TallDisks(5), out + "/out.pdf");
  ::chmod(out.c_str(), 0755);
  EXPECT_EQ(result.Error, "cannot create " + out + "/out.pdf: " + std::strerror(EACCES));
  EXPECT_TRUE(FilesIn(out).empty());
}

TEST_F(PdfExportTest, AFullDeviceStopsTheExportAtTheFirstSheet) {
  const std::string out = OutDir();
  std::ofstream(out + "/kept.pdf", std::ios::binary) << "earlier document";
  // Four tall listings a sheet. Two full sheets are encoded while the next
  // one is composed; the first is put aside for the file when the third is
  // full too, so its failure shows when the thirteenth disk begins the fourth sheet.
  const std::vector<std::string> disks = TallDisks(17);
  ExportReport result;
  // Under a 1000-byte file size limit, writing more fails with EFBIG.
  test::WithFileSizeLimit(
      1000, [&] { result = ExportPdf(app_.View, pdf_, Font(), disks, out + "/kept.pdf", taken_.Progress()); });
  ASSERT_EQ(result.FailedOutputs.size(), 1u);
  // Sheet number 0 is the first sheet, the one whose write failed.
  EXPECT_EQ(result.FailedOutputs[0].SheetNumber, 0);
  EXPECT_NE(result.Error.find("the export stopped: "), std::string::npos) << result.Error;
  EXPECT_NE(result.Error.find(std::strerror(EFBIG)), std::string::npos) << result.Error;
  ASSERT_FALSE(taken_.Positions.empty());
  // Index 12 is the thirteenth disk; no later index may have been reported.
  EXPECT_EQ(taken_.Positions.back(), 12u) << "the thirteenth disk began the fourth sheet; no disk after it was taken";
  // The earlier document at the output path must come through the failure intact.
  EXPECT_EQ(test::ReadFileBytes(out + "/kept.pdf"), "earlier document");
  EXPECT_EQ(FilesIn(out), std::set<std::string>{"kept.pdf"});
  EXPECT_FALSE(app_.View.PdfScaleLock);
}

TEST_F(PdfExportTest, AFileNameTheWriterRejectsFailsBeforeAnyWork) {
  const std::string out = OutDir();
  // A '?' in the name is rejected by the writer's own check, and the report must carry its
  // message.
  const ExportReport result = ExportPdf(app_.View, pdf_, Font(), {ShortDisk("a.d64")}, out + "/what?.pdf");
  EXPECT_NE(result.Error.find(PdfDocument::CheckFileName("what?.pdf").Error), std::string::npos) << result.Error;
  EXPECT_FALSE(result.Complete());
  EXPECT_TRUE(FilesIn(out).empty());
}

TEST_F(PdfExportTest, AMissingOutputDirectoryFailsBeforeAnyWork) {
  bool started = false;
  ExportProgress progress;
  progress.BeforeDisk = [&](std::size_t, const std::string&) { started = true; };
  const ExportReport result =
      ExportPdf(app_.View, pdf_, Font(), {ShortDisk("a.d64")}, dir_.File("no/such/dir/out.pdf"), progress);
  EXPECT_FALSE(result.Error.empty());
  EXPECT_FALSE(started);
  EXPECT_FALSE(fs::exists(dir_.File("no")));
  EXPECT_FALSE(app_.View.PdfScaleLock);
  // An empty disk list with an empty output path must also return an error.
  EXPECT_FALSE(ExportPdf(app_.View, pdf_, Font(), {}, "").Error.empty());
}

TEST_F(PdfExportTest, AFolderGoneDuringTheExportFailsTheDocumentAndLeavesNothing) {
  // The output folder disappears after the first four disks: the PDF cannot be written.
  const std::vector<std::string> disks = TallDisks(5);
  const std::string out = OutDir();
  ExportProgress progress;
  progress.BeforeDisk = [&](std::size_t index, const std::string&) {
    // The folder is removed before the fifth disk (index 4); the test expects it to be gone
    // afterwards.
    if (index == 4) fs::remove(out);
  };
  const ExportReport result = ExportPdf(app_.View, pdf_, Font(), disks, out + "/gone.pdf", progress);
  EXPECT_FALSE(result.Complete());
  EXPECT_NE(result.Error.find(out + "/gone.pdf"), std::string::npos) << result.Error;
  EXPECT_TRUE(result.WrittenFiles.empty());
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(app_.View.PdfScaleLock);
}

TEST_F(PdfExportTest, AnExportCutShortLeavesNoFileAndUnlocksTheScale) {
  // Cut short while the first full sheet is on its way to the document.
  const std::vector<std::string> disks = TallDisks(9);
  const std::string out = OutDir();
  ExportProgress progress;
  progress.BeforeDisk = [](std::size_t index, const std::string&) {
    // An exception thrown from the callback must pass out of ExportPdf, yet leave no file and
    // clear the scale lock.
    if (index == 8) throw std::runtime_error("stopped");
  };
  EXPECT_THROW(ExportPdf(app_.View, pdf_, Font(), disks, out + "/stopped.pdf", progress), std::runtime_error);
  EXPECT_TRUE(FilesIn(out).empty());
  EXPECT_FALSE(app_.View.PdfScaleLock);
}

TEST(PdfExportCorpus, ExportsEveryCorpusDisk) {
  const std::vector<std::string> disks = test::CorpusDisks();
  if (disks.empty()) GTEST_SKIP() << "no corpus at " << VELMARINE_CORPUS_DIR;
  std::vector<std::string> sorted = disks;
  // Sorting the paths keeps the page order the same from run to run.
  std::sort(sorted.begin(), sorted.end());
  Application app;
  PdfDocument pdf;
  const std::string pdfPath = OutputDir() + "corpus.pdf";
  const ExportReport result = ExportPdf(app.View, pdf, Font(), sorted, pdfPath);
  EXPECT_TRUE(result.Error.empty()) << result.Error;
  EXPECT_TRUE(result.FailedOutputs.empty());
  // Every corpus disk must be either written or skipped, and any skip is reported as a failure.
  EXPECT_EQ(result.WrittenDisks.size() + result.SkippedDisks.size(), sorted.size());
  for (const auto& skipped : result.SkippedDisks) ADD_FAILURE() << skipped.DiskPath << ": " << skipped.Reason;
  ASSERT_TRUE(PassesQpdfCheck(pdfPath));
  // A sheet a page, each in the file whole, whichever layout its PNG took.
  const std::vector<Picture> sheets = SheetsIn(pdfPath);
  // One image per page, and every image is a whole 456 by 765 sheet.
  EXPECT_EQ(PageCount(pdfPath), static_cast<int>(sheets.size()));
  EXPECT_EQ(result.Pages, static_cast<int>(sheets.size()));
  for (const Picture& sheet : sheets) {
    EXPECT_EQ(sheet.Width(), 456);
    EXPECT_EQ(sheet.Height(), 765);
  }
  // Pages for a person to look at.
  const CommandResult rendered =
      RunCommand("pdftoppm -r 50 -png " + Quoted(pdfPath) + " " + Quoted(OutputDir() + "corpus-page"));
  EXPECT_EQ(rendered.status, 0) << rendered.output;
}

}  // namespace
}  // namespace velmarine
