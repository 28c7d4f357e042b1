#include <gtest/gtest.h>

#include <filesystem>

#include "support/cli_runner.h"
#include "support/d64_builder.h"
#include "support/png_file.h"

using namespace velmarine::render;

namespace velmarine {
namespace {

namespace fs = std::filesystem;

class ExportCommandTest : public ::testing::Test {
 protected:
  test::TempDir dir{"cli-export"};
};

TEST_F(ExportCommandTest, WritesPicturesInTheChosenViewAndCreatesTheDirectory) {
  const std::string disk = test::D64Builder().DiskName("DEMO").Files(1).WriteTo(dir.File("demo.d64"));
  const std::string out = dir.File("new/pictures");
  const test::CliResult r =
      test::RunCli("export --png '" + out + "' --charset lower --colours bw --scale 2 '" + disk + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "1 PNG file written to " + out + " (0 skipped, 0 failed)\n");
  EXPECT_EQ(r.out, "");
  const test::PngFile png = test::ReadPngFile(out + "/demo.d64.png");
  ASSERT_TRUE(png.Error.empty()) << png.Error;
  EXPECT_EQ(png.Image.Width(), 456);
  EXPECT_EQ(png.Image.Height(), 60);
  EXPECT_EQ(png.Image.Pixel(0, 0), (Rgb{255, 255, 255}));
}

TEST_F(ExportCommandTest, NamesSkippedDisksAndExitsWithOne) {
  const std::string disk = test::D64Builder().WriteTo(dir.File("good.d64"));
  const std::string missing = dir.File("missing.d64");
  const test::CliResult r = test::RunCli("export --png '" + dir.path() + "' '" + missing + "' '" + disk + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("1 PNG file written"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("1 skipped"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(dir.File("good.d64.png")));
}

TEST_F(ExportCommandTest, NamesFilesThatCannotBeWrittenAndExitsWithOne) {
  const std::string disk = test::D64Builder().WriteTo(dir.File("a.d64"));
  fs::create_directory(dir.File("a.d64.png"));
  const test::CliResult r = test::RunCli("export --png '" + dir.path() + "' '" + disk + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("a.d64.png"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("1 failed"), std::string::npos) << r.err;
}

TEST_F(ExportCommandTest, UsageErrorsExitWithTwo) {
  const std::string disk = test::D64Builder().WriteTo(dir.File("a.d64"));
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

// The sleeves of the sample disks, byte for byte, in each view the PDF draws
// (its creation date aside): the digests of the document as it was made when
// each sheet still passed through a temporary file for the writer to read.
struct CorpusPdfCase {
  const char* name;
  const char* options;
  const char* digest;  // SHA-256 of the file with its creation date emptied
};

class CorpusPdfTest : public ::testing::TestWithParam<CorpusPdfCase> {
 protected:
  test::TempDir dir{"cli-corpus-pdf"};
};

TEST_P(CorpusPdfTest, TheSampleDisksSleevesKeepTheirBytes) {
  if (!fs::is_directory(test::CorpusDir() + "/d64")) GTEST_SKIP() << "no sample disks at " << test::CorpusDir();
  const std::string out = dir.File("sleeves.pdf");
  const test::CliResult r = test::RunCli(std::string("export ") + GetParam().options + " --pdf '" + out + "' '" +
                                         test::CorpusDir() + "/d64'");
  ASSERT_EQ(r.status, 0) << r.err;
  const test::CommandResult digest =
      test::RunCommand("sed 's/CreationDate ([^)]*)/CreationDate ()/' '" + out + "' | sha256sum");
  ASSERT_EQ(digest.status, 0) << digest.output;
  EXPECT_EQ(digest.output.substr(0, 64), GetParam().digest);
}

INSTANTIATE_TEST_SUITE_P(
    Views, CorpusPdfTest,
    ::testing::Values(CorpusPdfCase{"UpperC64", "--charset upper --colours c64",
                                    "459e63790577f1dbb5dfe3784190ad5b1dceadd1a6633eca67e5bb7ea4d700b1"},
                      CorpusPdfCase{"LowerC64", "--charset lower --colours c64",
                                    "dfa65ead94b0a912d5d114175e76a91e0c3fd4a3eecc09daac2b6c5628793fc5"},
                      CorpusPdfCase{"UpperBlackWhite", "--charset upper --colours bw --scale 2",
                                    "320fd274f2e601d898b87e85f725449bbdc80f07a01892becad06ff23332a09d"},
                      CorpusPdfCase{"LowerBlackWhite", "--charset lower --colours bw",
                                    "2eb9d8c7656ebe0731a5a437a2e578da7e9d02ea4591d14077ad247928c4f66b"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmarine
