/*
 * Checks the export command's --txt and --csv output byte for byte against what ExportTxt and
 * ExportCsv write from a ProcessQueue filled in the order the tool takes its inputs. Inputs mix
 * single disks, a repeated disk, folders scanned below their top level and @ list files with CRLF
 * lines. Other tests cover a folder named like a disk, output to standard output through -, exit
 * status 1 for skipped disks, missing lists or unwritable outputs, exit status 2 for usage errors,
 * and one run that writes all four output kinds.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "export/text_export.h"
#include "queue/directory_scan.h"
#include "queue/process_queue.h"
#include "support/cli_runner.h"
#include "support/d64_builder.h"

using namespace velmarine::exporting;
using namespace velmarine::queue;
using namespace velmarine::text;

namespace velmarine {
namespace {

class ExportTextCommandTest : public ::testing::Test {
 protected:
  test::TempDir dir{"cli-export-text"};
};

// The tool's files are byte for byte what the exports write from the same queue.
TEST_F(ExportTextCommandTest, WritesTxtAndCsvFromDisksDirectoriesAndPathLists) {
  test::D64Builder a, b, c;
  a.DiskName("ALPHA").Files(3);
  b.DiskName("BRAVO").Files(10);
  c.DiskName("CHARLIE").Files(1);
  const std::string diskA = a.WriteTo(dir.File("a.d64"));
  std::filesystem::create_directories(dir.File("folder/sub"));
  b.WriteTo(dir.File("folder/sub/b.d64"));
  const std::string diskC = c.WriteTo(dir.File("c.d64"));
  // The list names c.d64 before a.d64 and uses CRLF endings, so the tool has to strip the carriage
  // returns and keep the list's order.
  std::ofstream(dir.File("list.txt"), std::ios::binary) << diskC << "\r\n" << diskA << "\r\n";

  // a.d64 is given twice on the command line, yet the reference queue below holds it once from the
  // arguments, plus once more from the list.
  const test::CliResult r = test::RunCli("export --txt " + dir.File("out.txt") + " --csv " + dir.File("out.csv") +
                                         " --separator comma --charset lower " + diskA + " " + diskA + " " +
                                         dir.File("folder") + " @" + dir.File("list.txt"));
  ASSERT_EQ(r.status, 0) << r.err;

  ProcessQueue queue;
  // The reference queue follows the argument order: a.d64, then the folder's disks, then the
  // list's two lines.
  AddDiskFile(queue, dir.path() + "/" + "a.d64");
  AddDirectory(queue, dir.File("folder"));
  queue.Add(diskC, diskC);
  queue.Add(diskA, diskA);  // the list is not checked for duplicates
  ASSERT_EQ(queue.Count(), 4u);
  TextExportOptions lower;
  lower.Charset = CharacterSet::LowerCase;
  // Both references use lower case to match --charset lower, and the CSV uses ',' for --separator
  // comma.
  ASSERT_TRUE(ExportTxt(queue.Paths(), dir.File("expected.txt"), {}, lower).Complete());
  ASSERT_TRUE(ExportCsv(queue.Paths(), dir.File("expected.csv"), ',', {}, lower).Complete());
  EXPECT_EQ(test::ReadFileBytes(dir.File("out.txt")), test::ReadFileBytes(dir.File("expected.txt")));
  EXPECT_EQ(test::ReadFileBytes(dir.File("out.csv")), test::ReadFileBytes(dir.File("expected.csv")));
  // The count includes the list's repeat of a.d64, so four disks are reported.
  EXPECT_NE(r.err.find("4 of 4 disks written to " + dir.File("out.txt")), std::string::npos) << r.err;
}

// Inputs that all name disk files are queued without a lookup each; a folder
// among them named like a disk is still scanned in its place, for a file and
// for standard output, and an earlier output file is still no disk.
TEST_F(ExportTextCommandTest, AFolderNamedLikeADiskIsScannedInItsPlace) {
  // f.d64 is a folder, so the disk under it must appear in its place between a.d64 and c.d64 in
  // the expected text.
  const std::string diskA = test::D64Builder().DiskName("ALPHA").Files(3).WriteTo(dir.File("a.d64"));
  std::filesystem::create_directories(dir.File("f.d64/sub"));
  const std::string inner = test::D64Builder().DiskName("INNER").Files(2).WriteTo(dir.File("f.d64/sub/x.d64"));
  const std::string diskC = test::D64Builder().DiskName("CHARLIE").Files(1).WriteTo(dir.File("c.d64"));
  ASSERT_TRUE(ExportTxt({diskA, inner, diskC}, dir.File("expected.txt")).Complete());
  const std::string expected = test::ReadFileBytes(dir.File("expected.txt"));
  const std::string inputs = " " + diskA + " " + dir.File("f.d64") + " " + diskC;

  // Text already at out.txt must be overwritten and never taken as an input.
  std::ofstream(dir.File("out.txt"), std::ios::binary) << "an earlier file";
  const test::CliResult file = test::RunCli("export --txt " + dir.File("out.txt") + inputs);
  EXPECT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(test::ReadFileBytes(dir.File("out.txt")), expected);
  EXPECT_NE(file.err.find("3 of 3 disks written"), std::string::npos) << file.err;

  // A lone - sends the text to standard output, which must equal the file written above.
  const test::CliResult out = test::RunCli("export --txt -" + inputs);
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out, expected);
}

TEST_F(ExportTextCommandTest, SkippedDisksAndUnwritableOutputsExitOne) {
  test::D64Builder a;
  const std::string disk = a.WriteTo(dir.File("a.d64"));
  // gone.d64 does not exist, so the run still writes the other disk, names the skip with its
  // reason and exits with 1.
  test::CliResult r = test::RunCli("export --txt " + dir.File("out.txt") + " " + disk + " " + dir.File("gone.d64"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("skipped " + dir.File("gone.d64") + ": not found"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("1 of 2 disks"), std::string::npos) << r.err;

  // The output's folder does not exist, which makes this a failed write with status 1 rather than
  // a usage error.
  r = test::RunCli("export --csv " + dir.File("missing/out.csv") + " " + disk);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("failed " + dir.File("missing/out.csv")), std::string::npos) << r.err;

  // A missing @ list is a runtime failure with status 1, not a usage error.
  r = test::RunCli("export --txt " + dir.File("out.txt") + " @" + dir.File("no-list.txt"));
  EXPECT_EQ(r.status, 1);
}

TEST_F(ExportTextCommandTest, WritesAllFourOutputsInOneRun) {
  test::D64Builder a;
  a.Files(12);
  const std::string disk = a.WriteTo(dir.File("a.d64"));
  const test::CliResult r =
      test::RunCli("export --txt " + dir.File("o.txt") + " --csv " + dir.File("o.csv") + " --pdf " + dir.File("o.pdf") +
                   " --png " + dir.File("png") + " --scale 2 " + disk + " " + disk);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("1 of 1 disks written to " + dir.File("o.pdf") + " as PDF, 1 page"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.File("png/a.d64.png")));
  // The output is discarded, so only qpdf's exit status decides the check.
  EXPECT_EQ(std::system(("qpdf --check '" + dir.File("o.pdf") + "' >/dev/null 2>&1").c_str()), 0);
  // No temp.png may be left in the test folder after the PNG and PDF exports.
  EXPECT_FALSE(std::filesystem::exists(dir.File("temp.png")));
}

TEST_F(ExportTextCommandTest, UsageErrorsExitTwo) {
  EXPECT_EQ(test::RunCli("export x.d64").status, 2);  // no output asked for
  // pipe is not an accepted --separator value, while comma and tab are accepted in other tests.
  EXPECT_EQ(test::RunCli("export --csv out.csv --separator pipe x.d64").status, 2);
  EXPECT_EQ(test::RunCli("export --txt out.txt").status, 2);  // no input
}

}  // namespace
}  // namespace velmarine
