#include <gtest/gtest.h>

#include <filesystem>

#include "support/cli_runner.h"
#include "support/d64_builder.h"
#include "support/png_file.h"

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

}  // namespace
}  // namespace velmarine
