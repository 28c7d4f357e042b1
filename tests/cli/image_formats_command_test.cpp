// The command-line tool takes D71, D81, G64 and T64 images wherever it takes a D64.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/archive_builder.h"
#include "support/cli_runner.h"
#include "support/d64_builder.h"
#include "support/image_builders.h"
#include "support/png_file.h"

namespace velmarine {
namespace {

using test::D64Builder;
using test::D71Builder;
using test::D81Builder;
using test::G64Builder;
using test::T64Builder;

class ImageFormatsCommandTest : public ::testing::Test {
 protected:
  test::TempDir dir{"cli-formats"};

  static std::vector<std::uint8_t> ChainedD64() {
    D64Builder d64;
    d64.DiskName("GCR").Files(20);
    return d64.Bytes();
  }
};

TEST_F(ImageFormatsCommandTest, AFolderScanQueuesEveryFormatInAnyCase) {
  std::filesystem::create_directories(dir.File("c64/sub"));
  D64Builder().Files(1).WriteTo(dir.File("c64/a.d64"));
  D71Builder().WriteTo(dir.File("c64/b.D71"));
  D81Builder().Files(2).WriteTo(dir.File("c64/sub/c.d81"));
  G64Builder::FromD64(ChainedD64()).WriteTo(dir.File("c64/sub/d.G64"));
  T64Builder().File("TAPE", 500).WriteTo(dir.File("c64/e.t64"));
  test::WriteBytes(D64Builder().Bytes(), dir.File("c64/f.x64"));
  const test::CliResult r = test::RunCli("list --json " + dir.File("c64"));
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> listed;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    listed.push_back(std::filesystem::path(nlohmann::json::parse(line)["path"].get<std::string>()).filename());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"a.d64", "b.D71", "c.d81", "d.G64", "e.t64"}));
}

TEST_F(ImageFormatsCommandTest, ArchiveMembersOfEveryFormatAreListed) {
  const std::string zip = test::WriteArchive(dir.File("disks.zip"), test::ArchiveKind::Zip,
                                             {{"x.D81", D81Builder().DiskName("IN ZIP").Files(3).Bytes()},
                                              {"y.t64", T64Builder().TapeName("ZIPPED TAPE").File("T", 10).Bytes()},
                                              {"z.g64", G64Builder::FromD64(ChainedD64()).Bytes()},
                                              {"w.d71", D71Builder().Bytes()},
                                              {"notes.txt", {'h', 'i'}}});
  const test::CliResult r = test::RunCli("list " + zip);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("disks.zip/x.D81:"), std::string::npos);
  EXPECT_NE(r.out.find("3160 BLOCKS FREE."), std::string::npos);
  EXPECT_NE(r.out.find("\"ZIPPED TAPE             \""), std::string::npos);
  EXPECT_NE(r.out.find("\"FILE20\""), std::string::npos);
  EXPECT_NE(r.out.find("1328 BLOCKS FREE."), std::string::npos);
  EXPECT_EQ(r.out.find("notes.txt"), std::string::npos);
}

TEST_F(ImageFormatsCommandTest, AListFileTakesEachFormatBySizeItCanHave) {
  const std::string tape = T64Builder().File("SMALL", 100).WriteTo(dir.File("small.t64"));
  const std::string d81 = D81Builder().WriteTo(dir.File("disk.d81"));
  const std::string wrong = test::WriteBytes(D64Builder().Bytes(), dir.File("wrong.d71"));
  std::ofstream(dir.File("list.txt")) << tape << "\n" << d81 << "\n" << wrong << "\n";
  const test::CliResult r = test::RunCli("list @" + dir.File("list.txt"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(tape + ":"), std::string::npos);
  EXPECT_NE(r.out.find(d81 + ":"), std::string::npos);
  EXPECT_EQ(r.out.find(wrong + ":"), std::string::npos);
  EXPECT_NE(r.err.find("not a D71 image"), std::string::npos) << r.err;
}

TEST_F(ImageFormatsCommandTest, ASectorThatDoesNotReadIsNamedAndEndsWithStatus1) {
  const std::string g64 =
      G64Builder::FromD64(ChainedD64()).Fault(4, test::GcrFault::DataChecksum).WriteTo(dir.File("bad.g64"));
  const test::CliResult text = test::RunCli("list " + g64);
  EXPECT_EQ(text.status, 1);
  EXPECT_EQ(text.err, g64 + ": read error at 18/4: data block checksum error (23, READ ERROR)\n");
  EXPECT_NE(text.out.find("\"FILE8\""), std::string::npos);
  EXPECT_EQ(text.out.find("\"FILE9\""), std::string::npos);

  const test::CliResult json = test::RunCli("list --json " + g64);
  EXPECT_EQ(json.status, 1);
  const nlohmann::json listing = nlohmann::json::parse(json.out);
  EXPECT_EQ(listing["readError"], "18/4: data block checksum error (23, READ ERROR)");
  EXPECT_EQ(listing["lastEntry"], 7);

  const test::CliResult find = test::RunCli("find 'FILE*' " + g64);
  EXPECT_EQ(find.status, 1);
  EXPECT_NE(find.err.find("18/4"), std::string::npos);

  const std::string good = G64Builder::FromD64(ChainedD64()).WriteTo(dir.File("good.g64"));
  const test::CliResult fine = test::RunCli("list --json " + good);
  EXPECT_EQ(fine.status, 0);
  EXPECT_FALSE(nlohmann::json::parse(fine.out).contains("readError"));

  // An export writes the listing as far as it was read and says so once, whatever the outputs.
  const test::CliResult exported =
      test::RunCli("export --txt " + dir.File("out.txt") + " --csv " + dir.File("out.csv") + " " + g64 + " " + good);
  EXPECT_EQ(exported.status, 1);
  const std::string said = g64 + ": read error at 18/4: data block checksum error (23, READ ERROR)";
  EXPECT_NE(exported.err.find(said), std::string::npos) << exported.err;
  EXPECT_EQ(exported.err.find(said), exported.err.rfind(said)) << exported.err;
  const std::string txt = test::ReadFileBytes(dir.File("out.txt"));
  EXPECT_NE(txt.find("\"FILE8\""), std::string::npos);
  EXPECT_NE(txt.find(good + ":"), std::string::npos);
}

TEST_F(ImageFormatsCommandTest, FourDigitFootersShowWholeInEveryForm) {
  const std::string d81 = D81Builder().DiskName("BIG ONE").Files(296).WriteTo(dir.File("big.d81"));
  const test::CliResult c64 = test::RunCli("list --style c64 " + d81);
  EXPECT_EQ(c64.status, 0);
  EXPECT_NE(c64.out.find("3160\u00A0BLOCKS\u00A0FREE."), std::string::npos);  // code 96 as a no-break space
  const test::CliResult txt = test::RunCli("export --txt - " + d81);
  EXPECT_NE(txt.out.find("3160 BLOCKS FREE."), std::string::npos);
  EXPECT_NE(txt.out.find("\"FILE296\""), std::string::npos);

  const test::CliResult png = test::RunCli("export --png " + dir.File("png") + " " + d81);
  ASSERT_EQ(png.status, 0) << png.err;
  const test::PngFile picture = test::ReadPngFile(dir.File("png/big.d81.png"));
  ASSERT_TRUE(picture.Error.empty()) << picture.Error;
  EXPECT_EQ(picture.Image.Height(), 8 * 295 + 30);  // all 296 entries

  // The PDF fits the tall listing to its sheet.
  const test::CliResult pdf = test::RunCli("export --pdf " + dir.File("big.pdf") + " " + d81);
  EXPECT_EQ(pdf.status, 0) << pdf.err;
  EXPECT_EQ(test::RunCommand("qpdf --check " + dir.File("big.pdf") + " >/dev/null").status, 0);
}

}  // namespace
}  // namespace velmarine
