// Outputs of one export run that would land on one file: refused as a usage
// error before any work, whatever names lead there (standard output under its
// several names, a picture the run itself makes).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/d64_builder.h"

namespace velmarine {
namespace {

namespace fs = std::filesystem;

// Arguments name files in the case's folder as "{}/name".
std::string InFolder(std::string text, const std::string& folder) {
  for (std::size_t at; (at = text.find("{}")) != std::string::npos;) text.replace(at, 2, folder);
  return text;
}

std::vector<std::string> InFolder(std::vector<std::string> args, const std::string& folder) {
  for (std::string& arg : args) arg = InFolder(arg, folder);
  return args;
}

constexpr const char* kEarlier = "the earlier file\n";

// Outputs and where standard output goes.
struct StandardOutputCase {
  std::string name;
  std::vector<std::string> outputs;
  bool toFile = true;  // standard output goes to {}/out.txt (a file made before), else to a pipe
  int status = 2;
  std::string message = "name the same file: only one output would remain";
};

void PrintTo(const StandardOutputCase& c, std::ostream* out) { *out << c.name; }

const std::vector<StandardOutputCase> kStandardOutputCases = {
    {"DevStdoutAndDash", {"--txt", "/dev/stdout", "--csv", "-"}},
    {"DashAndDevFd1", {"--txt", "-", "--csv", "/dev/fd/1"}},
    {"DashAndProcSelfFd1", {"--csv", "-", "--pdf", "/proc/self/fd/1"}},
    {"DevStdoutAndProcSelfFd1", {"--txt", "/dev/stdout", "--pdf", "/proc/self/fd/1"}},
    {"DashAndTheFileByName", {"--txt", "{}/out.txt", "--csv", "-"}},
    {"DashAndTheFileThroughALink", {"--csv", "-", "--pdf", "{}/link"}},
    // Written in place one after the other, both remain.
    {"DashTwiceToAFile", {"--txt", "-", "--csv", "-"}, true, 0, ""},
    {"DevStdoutAndDashToAPipe", {"--txt", "/dev/stdout", "--csv", "-"}, false, 0, ""},
};

class StandardOutputTwiceTest : public ::testing::TestWithParam<StandardOutputCase> {
 protected:
  test::TempDir dir{"cli-output-twice"};
};

TEST_P(StandardOutputTwiceTest, RefusedBeforeAnyWorkWhenOnlyOneWouldRemain) {
  const StandardOutputCase& c = GetParam();
  const std::string disk = test::D64Builder().DiskName("TWICE").Files(2).WriteTo(dir.File("v.d64"));
  std::ofstream(dir.File("out.txt"), std::ios::binary) << kEarlier;
  fs::create_symlink("out.txt", dir.File("link"));
  test::CliRun run;
  run.Args = InFolder(c.outputs, dir.path());
  run.Args.insert(run.Args.begin(), "export");
  run.Args.push_back(disk);
  if (c.toFile) run.StandardOutput = dir.File("out.txt");

  const test::CliResult r = test::RunCli(run);

  EXPECT_EQ(r.status, c.status) << r.err;
  const std::string written = c.toFile ? test::ReadFileBytes(dir.File("out.txt")) : r.out;
  if (c.status == 2) {
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("written"), std::string::npos) << r.err;
    EXPECT_EQ(written, kEarlier);
  } else {
    // Both texts arrived: the listing's header and the CSV's header row.
    EXPECT_NE(written.find("\"TWICE"), std::string::npos) << written;
    EXPECT_NE(written.find(disk + ";"), std::string::npos) << written;
    EXPECT_EQ(r.err.find("name the same file"), std::string::npos) << r.err;
  }
  EXPECT_EQ(test::TemporaryFilesIn(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cli, StandardOutputTwiceTest, ::testing::ValuesIn(kStandardOutputCases),
                         [](const ::testing::TestParamInfo<StandardOutputCase>& info) { return info.param.name; });

// An output named where one of the run's own pictures goes.
struct PictureCase {
  std::string name;
  std::vector<std::string> outputs;
  int status = 2;
  std::string message;
  bool standardOutputInFolder = false;  // standard output goes to {}/pv/v.d64.png, made before
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

const std::vector<PictureCase> kPictureCases = {
    {"TxtOverAPicture",
     {"--png", "{}/pv", "--txt", "{}/pv/v.d64.png"},
     2,
     "--txt {}/pv/v.d64.png is the picture --png {}/pv makes of {}/one/v.d64: only one output would remain"},
    {"CsvOverANumberedPicture",
     {"--png", "{}/pv/", "--csv", "{}/pv/v.d64 (2).png"},
     2,
     "--csv {}/pv/v.d64 (2).png is the picture --png {}/pv/ makes of {}/two/v.d64"},
    {"PdfThroughAnotherNameOfTheFolder",
     {"--png", "{}/pv", "--pdf", "{}/pv/../pv/./v.d64.png"},
     2,
     "is the picture --png {}/pv makes of {}/one/v.d64"},
    {"TxtThroughALinkToAPicture",
     {"--png", "{}/pv", "--txt", "{}/to-picture"},
     2,
     "--txt {}/to-picture is the picture --png {}/pv makes of {}/one/v.d64"},
    {"StandardOutputIntoAPicture",
     {"--png", "{}/pv", "--txt", "-"},
     2,
     "--txt - is the picture --png {}/pv makes of {}/one/v.d64",
     true},
    {"TxtBesideThePictures", {"--png", "{}/pv", "--txt", "{}/pv/v.d64 (3).png"}, 0, "2 PNG files written"},
};

class OutputOverAPictureTest : public ::testing::TestWithParam<PictureCase> {
 protected:
  test::TempDir dir{"cli-output-picture"};
};

TEST_P(OutputOverAPictureTest, RefusedBeforeAnyWork) {
  const PictureCase& c = GetParam();
  fs::create_directories(dir.File("one"));
  fs::create_directories(dir.File("two"));
  const std::string first = test::D64Builder().DiskName("ONE").Files(2).WriteTo(dir.File("one/v.d64"));
  const std::string second = test::D64Builder().DiskName("TWO").Files(3).WriteTo(dir.File("two/v.d64"));
  fs::create_symlink("pv/v.d64.png", dir.File("to-picture"));
  test::CliRun run;
  run.Args = InFolder(c.outputs, dir.path());
  run.Args.insert(run.Args.begin(), "export");
  run.Args.push_back(first);
  run.Args.push_back(second);
  if (c.standardOutputInFolder) {
    fs::create_directories(dir.File("pv"));
    std::ofstream(dir.File("pv/v.d64.png"), std::ios::binary) << kEarlier;
    run.StandardOutput = dir.File("pv/v.d64.png");
  }

  const test::CliResult r = test::RunCli(run);

  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_NE(r.err.find(InFolder(c.message, dir.path())), std::string::npos)
      << InFolder(c.message, dir.path()) << "\n---\n"
      << r.err;
  if (c.status == 2) {
    EXPECT_EQ(r.err.find("written"), std::string::npos) << r.err;
    if (c.standardOutputInFolder)
      EXPECT_EQ(test::ReadFileBytes(dir.File("pv/v.d64.png")), kEarlier);
    else
      EXPECT_FALSE(fs::exists(dir.File("pv"))) << "no work before the refusal";
  }
  EXPECT_EQ(test::TemporaryFilesIn(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cli, OutputOverAPictureTest, ::testing::ValuesIn(kPictureCases),
                         [](const ::testing::TestParamInfo<PictureCase>& info) { return info.param.name; });

}  // namespace
}  // namespace velmarine
