#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/d64_builder.h"

namespace velmarine {
namespace {

namespace fs = std::filesystem;

class CliConventionsTest : public ::testing::Test {
 protected:
  test::TempDir dir{"cli-conventions"};

  std::string Disk(const std::string& name, int files = 3) {
    fs::create_directories(fs::path(dir.File(name)).parent_path());
    return test::D64Builder().DiskName("DISK").Files(files).WriteTo(dir.File(name));
  }
  static test::CliResult Run(std::vector<std::string> args) {
    test::CliRun run;
    run.Args = std::move(args);
    return test::RunCli(run);
  }
};

TEST_F(CliConventionsTest, StandardOutputCarriesOnlyTheExport) {
  const std::string disk = Disk("a.d64");
  ASSERT_EQ(Run({"export", "--txt", dir.File("a.txt"), "--csv", dir.File("a.csv"), disk}).status, 0);

  const test::CliResult txt = Run({"export", "--txt", "-", disk});
  EXPECT_EQ(txt.status, 0) << txt.err;
  EXPECT_EQ(txt.out, test::ReadFileBytes(dir.File("a.txt")));
  EXPECT_EQ(txt.err, "1 of 1 disks written to standard output as regular text (0 skipped)\n");

  const test::CliResult csv = Run({"export", "--csv", "-", disk});
  EXPECT_EQ(csv.out, test::ReadFileBytes(dir.File("a.csv")));

  const test::CliResult pdf = Run({"export", "--pdf", "/dev/stdout", disk});
  EXPECT_EQ(pdf.status, 0) << pdf.err;
  std::ofstream(dir.File("piped.pdf"), std::ios::binary) << pdf.out;
  EXPECT_EQ(test::RunCommand("qpdf --check '" + dir.File("piped.pdf") + "'").status, 0);
  EXPECT_NE(pdf.err.find("1 of 1 disks written to /dev/stdout as PDF"), std::string::npos) << pdf.err;
}

TEST_F(CliConventionsTest, VersionAndHelpWithEveryDefault) {
  const test::CliResult version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Velmarine (VLMRN) v1.4 - 19 Jul 2018\n");

  const test::CliResult help = Run({"export", "--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* shown :
       {"--charset TEXT:{upper,lower}=upper", "--colours TEXT:{c64,bw}=c64", "--scale INT:{1,2}=1",
        "--separator TEXT:{semicolon,comma,tab}=semicolon", "--encoding TEXT:{windows-1252,utf-8}=windows-1252"})
    EXPECT_NE(help.out.find(shown), std::string::npos) << shown << "\n" << help.out;
  EXPECT_NE(Run({"list", "--help"}).out.find("--charset TEXT:{upper,lower}=upper"), std::string::npos);
}

TEST_F(CliConventionsTest, UnknownWordsAreNamedWithTheUsageLine) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"frobnicate"},
       "The following argument was not expected: frobnicate\n"
       "Usage: velmarine-cli [OPTIONS] SUBCOMMAND\n"},
      {{"export", "--frob", "--txt", "x.txt", "x.d64"},
       "The following argument was not expected: --frob\n"
       "Usage: velmarine-cli export [OPTIONS] INPUT...\n"},
      {{"export", "--frob", "x.d64"},
       "The following argument was not expected: --frob\n"
       "Usage: velmarine-cli export [OPTIONS] INPUT...\n"},
      {{"list", "--json", "--csv", "x.d64"},
       "The following argument was not expected: --csv\n"
       "Usage: velmarine-cli list [OPTIONS] INPUT...\n"},
      {{}, "A subcommand is required\nUsage: velmarine-cli [OPTIONS] SUBCOMMAND\n"},
      // A command's own commands name their own usage line, not their parent's.
      {{"catalog", "stats", "--archives"},
       "The following argument was not expected: --archives\n"
       "Usage: velmarine-cli catalog stats [OPTIONS]\n"},
      {{"catalog", "search", "--by", "content"},
       "The following argument was not expected: --by\n"
       "Usage: velmarine-cli catalog search [OPTIONS] [PATTERN]\n"},
      {{"catalog", "search", "--type", "exe"},
       "--type: exe not in {prg,seq,usr,rel,del}\n"
       "Usage: velmarine-cli catalog search [OPTIONS] [PATTERN]\n"},
      {{"catalog"}, "A subcommand is required\nUsage: velmarine-cli catalog [OPTIONS] SUBCOMMAND\n"},
  };
  for (const auto& c : cases) {
    const test::CliResult r = Run(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.err, c.message + "Run with --help for more information.\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(fs::exists("x.txt"));
}

TEST_F(CliConventionsTest, ListQueuesFoldersAndListsAsExportDoes) {
  const std::string a = Disk("folder/a.d64");
  const std::string b = Disk("folder/sub/b.d64");
  const std::string c = Disk("c.d64");
  std::ofstream(dir.File("list.txt"), std::ios::binary) << c << "\n" << c << "\n";
  const test::CliResult r = Run({"list", dir.File("folder"), "@" + dir.File("list.txt"), a});
  EXPECT_EQ(r.status, 0) << r.err;
  // Each block begins with the path and ":", then the rule line.
  std::vector<std::string> listed;
  std::istringstream lines(r.out);
  std::string line, previous;
  while (std::getline(lines, line)) {
    if (line == "__________________________" && previous.ends_with(".d64:"))
      listed.push_back(previous.substr(0, previous.size() - 1));
    previous = line;
  }
  // The folder's two disks in the scan's order, the list's lines as given, the repeated disk not again.
  ASSERT_EQ(listed.size(), 4u) << r.out;
  EXPECT_EQ(std::count(listed.begin(), listed.end(), c), 2);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), a), 1);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), b), 1);
}

TEST_F(CliConventionsTest, AFolderScanCountsTheDisksQueuedAlreadyAndGoesOn) {
  Disk("one/a.d64");
  Disk("one/b.d64");
  const test::CliResult r = Run({"list", dir.File("one/a.d64"), dir.File("one")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "scan of " + dir.File("one") + ": 1 disk queued already, not queued again\n");
  EXPECT_NE(r.out.find(dir.File("one/b.d64") + ":"), std::string::npos) << r.out;
}

TEST_F(CliConventionsTest, Utf8KeepsNamesTheDefaultTurnsIntoQuestionMarks) {
  const std::string disk = Disk("\xE6\x97\xA5\xE6\x9C\xAC.d64");  // 日本.d64
  const test::CliResult ansi = Run({"export", "--txt", "-", disk});
  EXPECT_EQ(ansi.out.rfind(dir.File("??.d64") + ":\r\n", 0), 0u) << ansi.out;
  const test::CliResult utf8 = Run({"export", "--txt", "-", "--encoding", "utf-8", disk});
  EXPECT_EQ(utf8.out.rfind(disk + ":\r\n", 0), 0u) << utf8.out;
  const test::CliResult csv = Run({"export", "--csv", "-", "--encoding", "utf-8", disk});
  EXPECT_NE(csv.out.find("\r\n;" + disk + ";\r\n"), std::string::npos) << csv.out;
}

TEST_F(CliConventionsTest, ALineBreakInAFileNameKeepsTheTextsLines) {
  const std::string disk = Disk("line\r\nbreak.d64");
  const test::CliResult r = Run({"export", "--txt", "-", disk});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind(dir.File("line??break.d64") + ":\r\n__________________________\r\n", 0), 0u) << r.out;
}

TEST_F(CliConventionsTest, ALaterPictureOfTheSameFileNameIsNumberedAndNamed) {
  const std::string first = Disk("x/game.d64", 1);
  const std::string second = Disk("y/game.d64", 2);
  const test::CliResult r = Run({"export", "--png", dir.File("png"), first, second});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, second + ": written as " + dir.File("png/game.d64 (2).png") +
                       " (an earlier disk has the same file name)\n2 PNG files written to " + dir.File("png") +
                       " (0 skipped, 0 failed)\n");
  EXPECT_TRUE(fs::exists(dir.File("png/game.d64.png")));
  EXPECT_TRUE(fs::exists(dir.File("png/game.d64 (2).png")));
}

}  // namespace
}  // namespace velmarine
