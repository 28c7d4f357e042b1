#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/d64_builder.h"

namespace velmarine {
namespace {

class ListCommandTest : public ::testing::Test {
 protected:
  test::TempDir dir{"cli-list"};
};

TEST_F(ListCommandTest, PrintsTheTextBlockOfEachDisk) {
  test::D64Builder image;
  image.DiskName("DEMO")
      .DiskId("XY\xA0"
              "2A")
      .Entry(1, 0, 0x82, "HELLO", 12)
      .Entry(1, 1, 0x00, "", 0);
  // Slot 1: a scratched entry with an empty name; its quotes keep it in the upper-case text.
  const std::string disk = image.WriteTo(dir.File("demo.d64"));
  const test::CliResult r = test::RunCli("list " + disk);
  EXPECT_EQ(r.status, 0);
  const std::string expected = disk + ":\n" +
                               "__________________________\n"
                               "0   \"DEMO            \" XY 2A\n"
                               "__________________________\n"
                               "12  \"HELLO\"           PRG \n"
                               "0   \"\"                --- \n"
                               "664 BLOCKS FREE.  \n"
                               "__________________________\n\n\n\n";
  EXPECT_EQ(r.out, expected);
}

TEST_F(ListCommandTest, ThePoundSignIsUtf8AndLongNamesKeepTheirFields) {
  test::D64Builder image;
  image
      .Entry(1, 0, 0x82,
             "\x5C"
             "1",
             3)
      .Entry(1, 1, 0x82, "SIXTEEN CHARS!!!", 123);  // 0x5C is the pound sign
  const test::CliResult r = test::RunCli("list " + image.WriteTo(dir.File("pound.d64")));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\n3   \"\xC2\xA3"
                       "1\"              PRG \n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\n123 \"SIXTEEN CHARS!!!\"PRG \n"), std::string::npos) << r.out;
}

TEST_F(ListCommandTest, LowerCaseSetDropsQuotesLowersLettersAndSkipsBlankNames) {
  test::D64Builder image;
  image.DiskName("DEMO").Entry(1, 0, 0x82, "HELLO", 12).Entry(1, 1, 0x00, "", 0);
  const test::CliResult r = test::RunCli("list --charset lower " + image.WriteTo(dir.File("demo.d64")));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\n0    demo            "), std::string::npos) << r.out;
  // Without its quotes the scratched slot's name is 16 blanks, and is left out.
  EXPECT_NE(r.out.find("\n12  hello             prg \n664 blocks free."), std::string::npos) << r.out;
}

TEST_F(ListCommandTest, JsonLinesCarryTextAndCodes) {
  test::D64Builder image;
  image
      .Entry(1, 0, 0x82,
             "\x5C"
             "1",
             3)
      .HiddenText("HIDDEN");  // 0x5C is the pound sign
  const std::string disk = image.WriteTo(dir.File("json.d64"));
  std::ofstream(dir.File("twice.txt"), std::ios::binary) << disk << "\n" << disk << "\n";  // a list may repeat a disk
  const test::CliResult r = test::RunCli("list --json @" + dir.File("twice.txt"));
  ASSERT_EQ(r.status, 0);
  std::istringstream lines(r.out);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    const auto j = nlohmann::json::parse(line);
    EXPECT_EQ(j["path"], disk);
    EXPECT_EQ(j["lastEntry"], 0);
    EXPECT_EQ(j["noEntryRows"], false);
    EXPECT_EQ(j["hiddenText"], "HIDDEN");
    EXPECT_EQ(j["header"]["codes"].size(), 26u);
    EXPECT_EQ(j["entries"][0]["name"]["text"], "\"\xC2\xA3"
                                               "1\"              ");
    EXPECT_EQ(j["entries"][0]["name"]["codes"][1], 28);
    EXPECT_EQ(j["entries"][0]["blocks"]["text"], "3  ");
    EXPECT_EQ(j["footer"]["text"], "664 BLOCKS FREE.  ");
  }
  EXPECT_EQ(count, 2);
}

TEST_F(ListCommandTest, DeclinedDisksAreNamedOnStderrAndExitOne) {
  test::D64Builder small;
  small.Size(1000);
  test::D64Builder good;
  const std::string smallPath = small.WriteTo(dir.File("small.d64"));
  const std::string goodPath = good.WriteTo(dir.File("good.d64"));
  ASSERT_EQ(::mkfifo(dir.File("pipe.d64").c_str(), 0600), 0);
  const test::CliResult r =
      test::RunCli("list " + dir.File("missing.d64") + " " + smallPath + " " + dir.File("pipe.d64") + " " + goodPath);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind(goodPath + ":\n", 0), 0u) << "only the good disk is listed";
  const std::string& errors = r.err;
  EXPECT_NE(errors.find("missing.d64: not found"), std::string::npos) << errors;
  EXPECT_NE(errors.find("small.d64: smaller than 100000 bytes"), std::string::npos) << errors;
  EXPECT_NE(errors.find("pipe.d64: not a regular file"), std::string::npos) << errors;
}

TEST_F(ListCommandTest, UsageErrorsExitTwo) {
  EXPECT_EQ(test::RunCli("list").status, 2);
  EXPECT_EQ(test::RunCli("list --charset greek x.d64").status, 2);
  EXPECT_EQ(test::RunCli("frobnicate").status, 2);
}

// Over a thousand disks are listed in runs on several threads; the output
// keeps the queue's order, and each disk that did not load is named after the
// listings before it, at the start and end of a run as anywhere else.
TEST_F(ListCommandTest, ManyDisksKeepTheirOrderAndEachFailureItsPlace) {
  constexpr int kDisks = 1100;
  const std::vector<int> failing = {0, 1, 255, 256, 511, 512, 700, kDisks - 1};
  std::vector<std::string> blocks;  // what each disk adds to the output
  std::string arguments;
  for (int i = 0; i < 4; ++i) {
    test::D64Builder image;
    image.DiskName("DISK " + std::to_string(i)).Files(i * 9 + 1);
    image.WriteTo(dir.File("proto" + std::to_string(i) + ".d64"));
  }
  const std::string smallImage(5000, '\0');
  for (int i = 0; i < kDisks; ++i) {
    const std::string path = dir.File("d" + std::to_string(i) + ".d64");
    if (std::find(failing.begin(), failing.end(), i) != failing.end()) {
      std::ofstream(path, std::ios::binary) << smallImage;
      blocks.push_back(path + ": smaller than 100000 bytes\n");
    } else {
      std::filesystem::create_hard_link(dir.File("proto" + std::to_string(i % 4) + ".d64"), path);
      blocks.push_back("");
    }
    arguments += " '" + path + "'";
  }
  // The expected block of each disk, from the four sample disks listed one at a time.
  std::map<std::string, std::string> listed;
  for (int i = 0; i < kDisks; ++i) {
    if (!blocks[static_cast<std::size_t>(i)].empty()) continue;
    const std::string proto = dir.File("proto" + std::to_string(i % 4) + ".d64");
    if (!listed.contains(proto)) listed[proto] = test::RunCli("list '" + proto + "'").out;
    std::string block = listed[proto];
    block.replace(0, proto.size(), dir.File("d" + std::to_string(i) + ".d64"));
    blocks[static_cast<std::size_t>(i)] = block;
  }
  // stdout and stderr into one pipe, so that their order shows.
  const test::CommandResult r =
      test::RunCommand("'" + std::string(VELMARINE_CLI_PATH) + "' list" + arguments + " 2>&1");
  std::string expected;
  for (const std::string& block : blocks) expected += block;
  EXPECT_EQ(r.status, 1) << "a disk that did not load makes the exit status 1";
  EXPECT_TRUE(r.output == expected) << "the output differs from the disks listed one by one in order";
}

// Disk names are listed without a lookup first; a folder among them that is
// named like a disk is still scanned in its place, its disks listed once,
// exactly as when every input is looked up.
TEST_F(ListCommandTest, AFolderNamedLikeADiskIsScannedInItsPlace) {
  test::D64Builder image;
  image.DiskName("SAMPLE").Files(3);
  const std::string proto = image.WriteTo(dir.File("proto.d64"));
  std::filesystem::create_directories(dir.File("box.d64/inner"));
  for (const char* inner : {"box.d64/one.d64", "box.d64/inner/two.d64"})
    std::filesystem::create_hard_link(proto, dir.File(inner));
  std::string arguments;
  for (int i = 0; i < 600; ++i) {
    const std::string path = dir.File("d" + std::to_string(i) + ".d64");
    std::filesystem::create_hard_link(proto, path);
    arguments += " '" + path + "'";
    if (i == 299) arguments += " '" + dir.File("box.d64") + "'";
  }
  // Given again: each is listed at its first mention only.
  arguments += " '" + dir.File("box.d64/one.d64") + "' '" + dir.File("d5.d64") + "'";
  std::filesystem::create_directories(dir.File("empty"));

  const std::string cli = "'" + std::string(VELMARINE_CLI_PATH) + "' list";
  const test::CommandResult asDisks = test::RunCommand(cli + arguments + " 2>&1");
  // A folder not named like a disk makes every input be looked up first.
  const test::CommandResult lookedUp = test::RunCommand(cli + arguments + " '" + dir.File("empty") + "' 2>&1");
  EXPECT_EQ(asDisks.status, 0);
  EXPECT_EQ(lookedUp.status, 0);
  EXPECT_TRUE(asDisks.output == lookedUp.output) << "the listing differs from the one of looked-up inputs";
  const std::string one = dir.File("box.d64/one.d64") + ":\n";
  const std::size_t first = asDisks.output.find(one);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(asDisks.output.find(one, first + 1), std::string::npos);
  EXPECT_NE(asDisks.output.find(dir.File("box.d64/inner/two.d64") + ":\n"), std::string::npos);
  EXPECT_LT(asDisks.output.find(dir.File("d299.d64") + ":\n"), first);
  EXPECT_GT(asDisks.output.find(dir.File("d300.d64") + ":\n"), first);
}

}  // namespace
}  // namespace velmarine
