/*
 * Runs each of the four exports over three small disks and presses cancel from the progress
 * callbacks while the second disk is in hand. A single-file export must leave the earlier file's
 * bytes as they were, with no temporary beside it and nothing reported written. The PNG export
 * keeps the picture of the first disk only. A second test checks that with no callbacks the export
 * completes and is not marked cancelled.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "export/pdf_export.h"
#include "export/png_export.h"
#include "export/text_export.h"
#include "pdf/document.h"
#include "support/cli_runner.h"
#include "support/d64_builder.h"

using namespace velmarine::exporting;
using namespace velmarine::pdf;
using namespace velmarine::render;

namespace velmarine {
namespace {

namespace fs = std::filesystem;

enum class Kind { Txt, Csv, Pdf, Png };

struct CancelCase {
  const char* name;
  Kind kind;
};

// Cancel pressed while the second of three disks is in hand: the export stops
// before the third. One file: nothing new, the earlier file kept. PNG: the
// pictures of the disks done stay.
class ExportCancel : public ::testing::TestWithParam<CancelCase> {
 protected:
  test::TempDir dir{"export-cancel"};
  ViewSettings view;
  std::vector<std::string> disks;

  void SetUp() override {
    for (const char* name : {"a.d64", "b.d64", "c.d64"})
      disks.push_back(test::D64Builder().DiskName(name).Files(3).WriteTo(dir.File(name)));
    // Every kind writes under "out": PNG puts its pictures there, the others write
    // "out/collection", and FilesIn lists the folder to catch anything left behind.
    fs::create_directories(dir.File("out"));
  }

  // Picks the export from the test's kind; the PDF export gets a fresh PdfDocument on each call.
  ExportReport Run(const std::string& output, const ExportProgress& progress) {
    switch (GetParam().kind) {
      case Kind::Txt: return ExportTxt(disks, output, progress);
      case Kind::Csv: return ExportCsv(disks, output, ';', progress);
      case Kind::Png: return ExportPngImages(view, disks, output, progress);
      case Kind::Pdf: {
        PdfDocument pdf;
        return ExportPdf(view, pdf, disks, output, progress);
      }
    }
    return {};
  }

  std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    // Collects bare file names only, so the expected sets need no folder.
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }
};

TEST_P(ExportCancel, StopsAfterTheDiskInHandAndKeepsWhatTheUserHad) {
  const bool png = GetParam().kind == Kind::Png;
  const std::string output = png ? dir.File("out") : dir.File("out/collection");
  // Written before the export so the test can tell whether the cancelled export touched it.
  if (!png) std::ofstream(output, std::ios::binary) << "the earlier export";

  std::vector<std::size_t> begun;
  ExportProgress progress;
  progress.BeforeDisk = [&](std::size_t index, const std::string&) { begun.push_back(index); };
  // BeforeDisk runs before Cancelled is asked: after it names index 1, begun holds {0, 1},
  // Cancelled turns true, and disk 2 is never begun.
  progress.Cancelled = [&] { return begun.size() == 2; };
  const ExportReport report = Run(output, progress);

  EXPECT_TRUE(report.Cancelled);
  EXPECT_FALSE(report.Error.empty());
  EXPECT_FALSE(report.Complete());
  EXPECT_EQ(begun, (std::vector<std::size_t>{0, 1}));
  if (png) {
    // Disk b was begun but cancelled, so only a's picture exists on disk and in WrittenFiles.
    EXPECT_EQ(FilesIn(output), std::set<std::string>{"a.d64.png"});
    EXPECT_EQ(report.WrittenFiles, std::vector<std::string>{dir.File("out/a.d64.png")});
  } else {
    EXPECT_EQ(test::ReadFileBytes(output), "the earlier export");
    EXPECT_EQ(FilesIn(dir.File("out")), std::set<std::string>{"collection"});  // no temporary left
    EXPECT_TRUE(report.WrittenFiles.empty());
  }
}

TEST_P(ExportCancel, NeverAskedWhenNothingCancels) {
  const bool png = GetParam().kind == Kind::Png;
  // Empty progress: there is no Cancelled callback to ask, so the export must run all three disks
  // to completion.
  const ExportReport report = Run(png ? dir.File("out") : dir.File("out/collection"), {});
  EXPECT_TRUE(report.Complete()) << report.Error;
  EXPECT_FALSE(report.Cancelled);
}

INSTANTIATE_TEST_SUITE_P(Exports, ExportCancel,
                         ::testing::Values(CancelCase{"Txt", Kind::Txt}, CancelCase{"Csv", Kind::Csv},
                                           CancelCase{"Pdf", Kind::Pdf}, CancelCase{"Png", Kind::Png}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmarine
