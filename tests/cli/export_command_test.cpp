/*
 * Runs the tool's export command on disk images built for each test, then checks the exit status,
 * the summary on stderr and the files written. The first tests cover PNG output: image size and
 * top-left pixel for one view, exit status 1 with the skipped or unwritable path named, and exit
 * status 2 for usage errors with nothing written. The parameterized corpus test writes one PDF of
 * the sample disks per view and validates it with qpdf. It hashes everything but the images, then
 * compares each image pdfimages extracts with sheets composed here through Application,
 * FitListingToSheet and SheetImage, together with the storage pdfimages reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "export/sheet_image.h"
#include "io/path_parts.h"
#include "render/caption_font.h"
#include "support/cli_runner.h"
#include "support/d64_builder.h"
#include "support/pdf_objects.h"
#include "support/png_file.h"

using namespace velmarine::app;
using namespace velmarine::disk;
using namespace velmarine::exporting;
using namespace velmarine::io;
using namespace velmarine::render;
using namespace velmarine::text;

namespace velmarine {
namespace {

namespace fs = std::filesystem;

class ExportCommandTest : public ::testing::Test {
 protected:
  test::TempDir dir{"cli-export"};
};

TEST_F(ExportCommandTest, WritesPicturesInTheChosenViewAndCreatesTheDirectory) {
  // The PNG takes the disk's whole file name with .png appended, so this disk gives demo.d64.png,
  // as read below.
  const std::string disk = test::D64Builder().DiskName("DEMO").Files(1).WriteTo(dir.File("demo.d64"));
  // Neither new nor new/pictures exists before the run, so reading the PNG below only succeeds if
  // the export created both levels.
  const std::string out = dir.File("new/pictures");
  const test::CliResult r =
      test::RunCli("export --png '" + out + "' --charset lower --colours bw --scale 2 '" + disk + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  // The summary goes to stderr and uses the singular "file" for a count of one, while standard
  // output stays empty.
  EXPECT_EQ(r.err, "1 PNG file written to " + out + " (0 skipped, 0 failed)\n");
  EXPECT_EQ(r.out, "");
  const test::PngFile png = test::ReadPngFile(out + "/demo.d64.png");
  ASSERT_TRUE(png.Error.empty()) << png.Error;
  // These are the dimensions of a one-file listing in this view at --scale 2, so a change to
  // layout or scaling shows up here; the bw scheme makes the top-left pixel white.
  EXPECT_EQ(png.Image.Width(), 456);
  EXPECT_EQ(png.Image.Height(), 60);
  EXPECT_EQ(png.Image.Pixel(0, 0), (Rgb{255, 255, 255}));
}

TEST_F(ExportCommandTest, NamesSkippedDisksAndExitsWithOne) {
  const std::string disk = test::D64Builder().WriteTo(dir.File("good.d64"));
  const std::string missing = dir.File("missing.d64");
  // The missing disk comes first, so the good disk must still be exported after a skip, and the
  // skip alone turns the status to 1.
  const test::CliResult r = test::RunCli("export --png '" + dir.path() + "' '" + missing + "' '" + disk + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("1 PNG file written"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("1 skipped"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(dir.File("good.d64.png")));
}

TEST_F(ExportCommandTest, NamesFilesThatCannotBeWrittenAndExitsWithOne) {
  const std::string disk = test::D64Builder().WriteTo(dir.File("a.d64"));
  // A directory already sits where a.d64.png would go, so the write fails and the run counts it as
  // failed rather than skipped.
  fs::create_directory(dir.File("a.d64.png"));
  const test::CliResult r = test::RunCli("export --png '" + dir.path() + "' '" + disk + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("a.d64.png"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("1 failed"), std::string::npos) << r.err;
}

TEST_F(ExportCommandTest, UsageErrorsExitWithTwo) {
  const std::string disk = test::D64Builder().WriteTo(dir.File("a.d64"));
  // Each argument list must be refused with status 2 even though a.d64 and the output folder
  // exist, and the check after the loop confirms that none of them wrote a PNG.
  const std::string cases[] = {
      "export '" + disk + "'",                                           // no output chosen
      "export --png '" + dir.path() + "'",                               // no disk
      "export --png '" + dir.path() + "' --scale 3 '" + disk + "'",      // bad scale
      "export --png '" + dir.path() + "' --colours red '" + disk + "'",  // bad colours
      "export --png '' '" + disk + "'",                                  // empty directory name
  };
  for (const std::string& args : cases) EXPECT_EQ(test::RunCli(args).status, 2) << args;
  EXPECT_FALSE(fs::exists(dir.File("a.d64.png")));
}

// The sleeves of the sample disks in each view the PDF draws: every sheet's
// pixels as the listings resized onto it make them, stored with a palette
// exactly when it has at most 256 colours, and everything but the image
// objects byte for byte as the document was before the sheets were stored on
// worker threads (pages, texts, fonts, resources, information, catalogue).
struct CorpusPdfCase {
  // Used by the instantiation's name generator as the test name suffix.
  const char* name;
  // Command-line options that select the view for the tool run.
  const char* options;
  // The same view as Application settings, so SheetsOf draws the expected sheets in the view the
  // options ask for.
  CharacterSet charset;
  ColourScheme colours;
};

// SHA-256 of test::PdfWithoutImages of the sleeves, the same in every view,
// as the document was made when each sheet passed through a PNG file image.
constexpr std::string_view kSleevesWithoutImages = "3d63119630c8fa3b9fffd914b03ddf417b01561e49db9691a888f6da1322822d";

// Wraps a path in single quotes for the shell and turns each embedded quote into '\'' (close,
// escaped quote, reopen); for example, it's becomes 'it'\''s'.
std::string Quoted(const std::string& path) {
  std::string out = "'";
  for (const char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The sheets the export composes of the disks, in order, drawn in the view at 1X.
std::vector<Picture> SheetsOf(const std::vector<std::string>& disks, const CorpusPdfCase& view) {
  // The view is set up as the PDF draws it, with 1X scale and PdfScaleLock on whatever --scale a
  // case passes, so the UpperBlackWhite case with --scale 2 is still compared with 1X sheets.
  Application app;
  app.View.Charset = view.charset;
  app.View.Colours = view.colours;
  app.View.UseScale1x();
  app.View.PdfScaleLock = true;
  // If the caption font fails to load, the test has already failed; the empty result also makes
  // the later count check against pdfimages fail.
  Result<CaptionFont> font = CaptionFont::LoadRegular8();
  EXPECT_TRUE(font) << font.Error;
  if (!font) return {};
  std::vector<Picture> sheets;
  SheetImage sheet;
  for (const std::string& disk : disks) {
    EXPECT_EQ(app.LoadDiskAt(disk), LoadOutcome::Loaded) << disk;
    app.RenderListing();
    const Picture copy = FitListingToSheet(app.ListingBitmap);
    // A sheet is pushed before adding the listing that would not fit, so a listing never spans two
    // sheets, and that listing then starts the cleared sheet.
    if (sheet.IsFullFor(copy.Height())) {
      sheets.push_back(sheet.Pixels());
      sheet.Clear();
    }
    // The caption is the disk's file name part; font is dereferenced only after the load check
    // above.
    sheet.Add(copy, FileNamePart(disk), &*font);
  }
  // The last partly filled sheet is kept, and with no disks the result holds no sheet at all.
  if (sheet.HasListings()) sheets.push_back(sheet.Pixels());
  return sheets;
}

// Counts distinct colours by packing each byte triple into 24 bits, so (255, 128, 0) becomes
// 0xFF8000; it reads Stride times Height bytes as consecutive 3-byte pixels.
std::size_t ColoursOf(const Picture& picture) {
  std::set<std::uint32_t> colours;
  const std::uint8_t* p = picture.Data();
  for (std::size_t i = 0; i < picture.Stride() * static_cast<std::size_t>(picture.Height()); i += 3)
    colours.insert(std::uint32_t{p[i]} << 16 | std::uint32_t{p[i + 1]} << 8 | p[i + 2]);
  return colours.size();
}

// How pdfimages says each image is stored: "index 1 4" (colour space, components, bits).
std::vector<std::string> StorageOfImages(const std::string& pdf) {
  // pdfimages -list prints a header row and a row of dashes before the image rows, which the loop
  // below skips.
  const test::CommandResult list = test::RunCommand("pdfimages -list " + Quoted(pdf));
  EXPECT_EQ(list.status, 0) << list.output;
  std::vector<std::string> rows;
  std::istringstream lines(list.output);
  std::string line;
  for (int skipped = 0; skipped < 2 && std::getline(lines, line); ++skipped) {
  }
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string page, number, type, width, height, colour, components, bits;
    // The columns read are page, number, type, width, height, colour space, components and bits
    // per component, and only the last three are kept.
    fields >> page >> number >> type >> width >> height >> colour >> components >> bits;
    rows.push_back(colour + " " + components + " " + bits);
  }
  return rows;
}

class CorpusPdfTest : public ::testing::TestWithParam<CorpusPdfCase> {
 protected:
  test::TempDir dir{"cli-corpus-pdf"};
};

TEST_P(CorpusPdfTest, TheSampleDisksSleevesChangeOnlyInHowTheSheetsAreStored) {
  // The corpus is optional, so the test is skipped rather than failed when its d64 folder is
  // absent.
  if (!fs::is_directory(test::CorpusDir() + "/d64")) GTEST_SKIP() << "no sample disks at " << test::CorpusDir();
  const std::string out = dir.File("sleeves.pdf");
  // The input is the folder itself, so the tool must scan it for disks.
  const test::CliResult r = test::RunCli(std::string("export ") + GetParam().options + " --pdf '" + out + "' '" +
                                         test::CorpusDir() + "/d64'");
  ASSERT_EQ(r.status, 0) << r.err;
  // qpdf --check exits 0 only when it finds neither errors nor warnings.
  const test::CommandResult checked = test::RunCommand("qpdf --check " + Quoted(out));
  EXPECT_EQ(checked.status, 0) << checked.output;

  std::ifstream in(out, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string withoutImages = dir.File("without-images.txt");
  // PdfWithoutImages removes the image objects, so one digest shared by all four views means that
  // the view changes nothing but the images.
  std::ofstream(withoutImages, std::ios::binary) << test::PdfWithoutImages(bytes.str());
  const test::CommandResult digest = test::RunCommand("sha256sum " + Quoted(withoutImages));
  ASSERT_EQ(digest.status, 0) << digest.output;
  // sha256sum prints the 64 hex digits first, then the file name.
  EXPECT_EQ(digest.output.substr(0, 64), kSleevesWithoutImages);

  // The folder's disks go in the order of their names.
  std::vector<std::string> disks = test::CorpusDisks();
  std::sort(disks.begin(), disks.end());
  // The expected sheets are built from the same sorted list, so sheet i pairs with the i-th image
  // in the document.
  const std::vector<Picture> expected = SheetsOf(disks, GetParam());
  const test::CommandResult extracted =
      test::RunCommand("pdfimages -png " + Quoted(out) + " " + Quoted(dir.File("sheet")));
  ASSERT_EQ(extracted.status, 0) << extracted.output;
  const std::vector<std::string> storage = StorageOfImages(out);
  // A count mismatch means the disks were split across sheets differently from SheetImage's
  // packing.
  ASSERT_EQ(storage.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    char suffix[32];  // room for any std::size_t
    // %03zu pads to three digits to match the names pdfimages writes; past 999 the number simply
    // widens.
    std::snprintf(suffix, sizeof suffix, "-%03zu.png", i);
    const test::PngFile sheet = test::ReadPngFile(dir.File(std::string("sheet") + suffix));
    ASSERT_TRUE(sheet.Error.empty()) << sheet.Error;
    EXPECT_TRUE(sheet.Image == expected[i]) << "sheet " << i + 1 << " differs from the listings resized onto it";
    const std::size_t colours = ColoursOf(expected[i]);
    // The expected depth is the smallest that can index the colour count, so 3 colours need 2 bits
    // and 17 need 8; above 256 colours the sheet must stay RGB at 8 bits per component.
    const std::string fewestBits = colours <= 2 ? "1" : colours <= 4 ? "2" : colours <= 16 ? "4" : "8";
    EXPECT_EQ(storage[i], colours <= 256 ? "index 1 " + fewestBits : "rgb 3 8")
        << "sheet " << i + 1 << " of " << colours << " colours";
  }
}

// The name generator uses each case's name field, which gives test names such as
// Views/CorpusPdfTest.TheSampleDisksSleevesChangeOnlyInHowTheSheetsAreStored/UpperC64.
INSTANTIATE_TEST_SUITE_P(Views, CorpusPdfTest,
                         ::testing::Values(CorpusPdfCase{"UpperC64", "--charset upper --colours c64",
                                                         CharacterSet::UpperCase, ColourScheme::C64},
                                           CorpusPdfCase{"LowerC64", "--charset lower --colours c64",
                                                         CharacterSet::LowerCase, ColourScheme::C64},
                                           CorpusPdfCase{"UpperBlackWhite", "--charset upper --colours bw --scale 2",
                                                         CharacterSet::UpperCase, ColourScheme::BlackWhite},
                                           CorpusPdfCase{"LowerBlackWhite", "--charset lower --colours bw",
                                                         CharacterSet::LowerCase, ColourScheme::BlackWhite}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmarine
