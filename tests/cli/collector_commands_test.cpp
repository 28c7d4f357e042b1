// The collector's commands: disks inside archives wherever a disk is taken,
// find across a collection, and the listing drawn for a terminal.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/archive_builder.h"
#include "support/cli_runner.h"
#include "support/d64_builder.h"
#include "support/png_file.h"

namespace velmarine {
namespace {

namespace fs = std::filesystem;
using test::ArchiveKind;
using test::D64Builder;

std::vector<std::uint8_t> GameDisk(const std::string& diskName, const std::string& game) {
  D64Builder image;
  image.DiskName(diskName)
      .Entry(1, 0, 0x82, game, 120)
      .Entry(1, 1, 0x81, game + " DATA", 12)
      .Entry(1, 2, 0x80, "--------", 0);
  return image.Bytes();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Quote(const std::string& path) { return "'" + path + "'"; }

// Lines starting with a path and ":" (the listing's path lines).
std::vector<std::string> PathLines(const std::string& out) {
  std::vector<std::string> paths;
  for (const std::string& line : Lines(out))
    if (!line.empty() && line.back() == ':') paths.push_back(line.substr(0, line.size() - 1));
  return paths;
}

class CollectorCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.File("shelf/box"));
    zip = test::WriteArchive(dir.File("shelf/games.zip"), ArchiveKind::Zip,
                             {{"Elite/", {}},
                              {"Elite/elite.d64", GameDisk("ELITE DISK", "ELITE")},
                              {"readme.txt", {'x'}},
                              {"zaxxon.d64", GameDisk("ZAXXON DISK", "ZAXXON")}});
    sevenZip = test::WriteArchive(dir.File("shelf/box/more.7z"), ArchiveKind::SevenZip,
                                  {{"boulder.d64", GameDisk("BD DISK", "BOULDER DASH")}});
    gz = test::WriteArchive(dir.File("shelf/lone.d64.gz"), ArchiveKind::Gzip, {{"lone.d64", GameDisk("LONE", "LONE")}});
    plain = D64Builder().DiskName("PLAIN").WriteTo(dir.File("shelf/plain.d64"));
  }
  test::TempDir dir{"cli-collector"};
  std::string zip, sevenZip, gz, plain;
};

TEST_F(CollectorCommandsTest, ListTakesArchivesAndDisksInsideThem) {
  const test::CliResult r =
      test::RunCli("list " + Quote(zip) + " " + Quote(gz) + " " + Quote(sevenZip + "/boulder.d64"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(PathLines(r.out), (std::vector<std::string>{zip + "/Elite/elite.d64", zip + "/zaxxon.d64", gz + "/lone.d64",
                                                        sevenZip + "/boulder.d64"}));
  EXPECT_NE(r.out.find("\"ELITE DISK      \""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("120 \"BOULDER DASH\""), std::string::npos) << r.out;
}

TEST_F(CollectorCommandsTest, DamagedAndEncryptedArchivesAreNamedAndSkipped) {
  const std::string cut = dir.File("cut.zip");
  std::string bytes = test::ReadFileBytes(zip);
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
  const std::string locked = test::WriteArchive(dir.File("locked.zip"), ArchiveKind::Zip,
                                                {{"secret.d64", GameDisk("SECRET", "SECRET")}}, "pass");
  const test::CliResult r = test::RunCli("list " + Quote(cut) + " " + Quote(locked) + " " + Quote(plain));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(PathLines(r.out), std::vector<std::string>{plain}) << "the rest is listed";
  EXPECT_NE(r.err.find("skipped " + cut + ": damaged archive ("), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(locked + "/secret.d64: encrypted archive"), std::string::npos) << r.err;
}

TEST_F(CollectorCommandsTest, ExportNamesDisksInsideArchivesByArchiveAndInnerPath) {
  const std::string txt = dir.File("out.txt");
  const std::string csv = dir.File("out.csv");
  const std::string png = dir.File("png");
  const test::CliResult r = test::RunCli("export --txt " + Quote(txt) + " --csv " + Quote(csv) + " --png " +
                                         Quote(png) + " " + Quote(zip) + " " + Quote(gz + "/lone.d64"));
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string text = test::ReadFileBytes(txt);
  EXPECT_NE(text.find(zip + "/Elite/elite.d64:\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(gz + "/lone.d64:\r\n"), std::string::npos) << text;
  EXPECT_NE(test::ReadFileBytes(csv).find(zip + "/zaxxon.d64"), std::string::npos);
  // A PNG is named after the disk's own file name, as for any disk.
  for (const char* name : {"elite.d64.png", "zaxxon.d64.png", "lone.d64.png"})
    EXPECT_TRUE(test::ReadPngFile(png + "/" + name).Error.empty()) << name;
}

TEST_F(CollectorCommandsTest, FolderScansOpenArchivesOnlyWhenAsked) {
  const test::CliResult without = test::RunCli("find '*' --type prg " + Quote(dir.File("shelf")));
  EXPECT_EQ(Lines(without.out).size(), 0u) << without.out;  // the plain disk holds no PRG
  const test::CliResult with = test::RunCli("find '*' --type prg --archives " + Quote(dir.File("shelf")));
  EXPECT_EQ(with.status, 0) << with.err;
  EXPECT_EQ(Lines(with.out).size(), 4u) << with.out;  // elite, zaxxon, boulder, lone
}

TEST_F(CollectorCommandsTest, PathListsNameArchivesAndDisksInside) {
  const std::string list = dir.File("disks.txt");
  std::ofstream(list, std::ios::binary) << zip << "/zaxxon.d64\r\n" << sevenZip << "\r\n";
  const test::CliResult r = test::RunCli("find '*' --type seq " + Quote("@" + list));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{zip + "/zaxxon.d64: 12  \"ZAXXON DATA\"     SEQ",
                                                    sevenZip + "/boulder.d64: 12  \"BOULDER DASH DAT\"SEQ"}));
}

struct FindCase {
  const char* name;
  const char* args;
  std::vector<std::string> found;  // "disk: entry" lines
  int status;
};

class FindTest : public CollectorCommandsTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindTest, PrintsEachMatchingEntry) {
  const FindCase& c = GetParam();
  const test::CliResult r = test::RunCli(std::string("find ") + c.args + " " + Quote(plain) + " " + Quote(zip));
  EXPECT_EQ(r.status, c.status) << r.err;
  std::vector<std::string> expected;
  for (const std::string& line : c.found) expected.push_back(zip + "/" + line);
  EXPECT_EQ(Lines(r.out), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, FindTest,
    ::testing::Values(
        FindCase{"Exact", "ELITE", {"Elite/elite.d64: 120 \"ELITE\"           PRG"}, 0},
        FindCase{"AnyCase", "zaxxon", {"zaxxon.d64: 120 \"ZAXXON\"          PRG"}, 0},
        FindCase{
            "Star", "'Z*'", {"zaxxon.d64: 120 \"ZAXXON\"          PRG", "zaxxon.d64: 12  \"ZAXXON DATA\"     SEQ"}, 0},
        FindCase{"Question", "'?LITE'", {"Elite/elite.d64: 120 \"ELITE\"           PRG"}, 0},
        FindCase{"Type",
                 "'*' --type seq",
                 {"Elite/elite.d64: 12  \"ELITE DATA\"      SEQ", "zaxxon.d64: 12  \"ZAXXON DATA\"     SEQ"},
                 0},
        FindCase{"TypeDel",
                 "--type del -- '-*'",
                 {"Elite/elite.d64: 0   \"--------\"        DEL", "zaxxon.d64: 0   \"--------\"        DEL"},
                 0},
        FindCase{"LowerCaseSet",
                 "'elite*' --charset lower",
                 {"Elite/elite.d64: 120 elite             prg", "Elite/elite.d64: 12  elite data        seq"},
                 0},
        FindCase{"NoMatch", "GALAGA", {}, 1}),
    [](const ::testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

TEST_F(CollectorCommandsTest, FindWritesJsonLines) {
  const test::CliResult r = test::RunCli("find 'zax*' --json " + Quote(zip));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 2u);
  const auto first = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(first["path"], zip + "/zaxxon.d64");
  EXPECT_EQ(first["slot"], 0);
  EXPECT_EQ(first["blocks"], 120) << "a number, not text";
  EXPECT_EQ(first["name"], "ZAXXON");
  EXPECT_EQ(first["type"], "PRG");
  EXPECT_EQ(nlohmann::json::parse(lines[1])["name"], "ZAXXON DATA");
}

TEST_F(CollectorCommandsTest, FindNamesDisksItCannotReadAndUsageErrorsExitTwo) {
  const test::CliResult r = test::RunCli("find ELITE " + Quote(dir.File("missing.d64")) + " " + Quote(zip));
  EXPECT_EQ(r.status, 1) << "found, but not every disk was read";
  EXPECT_EQ(Lines(r.out).size(), 1u);
  EXPECT_NE(r.err.find("missing.d64: not found"), std::string::npos) << r.err;
  EXPECT_EQ(test::RunCli("find").status, 2);
  EXPECT_EQ(test::RunCli("find ELITE").status, 2);
  EXPECT_EQ(test::RunCli("find ELITE --type bas " + Quote(zip)).status, 2);
}

class TerminalStyleTest : public CollectorCommandsTest {
 protected:
  void TearDown() override {
    ::unsetenv("COLORTERM");
    ::unsetenv("NO_COLOR");
  }
};

TEST_F(TerminalStyleTest, DrawsTheListingWithReverseVideoAndUnicodeGraphics) {
  D64Builder art;
  art.DiskName("ART").Entry(1, 0, 0x80, "\xB0\xC3\xAE", 0);  // corner, line, corner in the upper-case set
  const std::string disk = art.WriteTo(dir.File("art.d64"));
  ::unsetenv("COLORTERM");
  const test::CliResult r = test::RunCli("list --style c64 " + Quote(disk));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], disk + ":");
  EXPECT_EQ(lines[1].rfind("0 \033[7m\"ART", 0), 0u) << lines[1];
  EXPECT_NE(lines[2].find("\"\u250C\U0001FB78\u2510\""), std::string::npos) << lines[2];
  EXPECT_EQ(r.out.find("\033[38;2;"), std::string::npos) << "no colour unless the terminal says it has 24-bit colour";
  // The lower-case set shows the same bytes as its own characters.
  const test::CliResult lower = test::RunCli("list --style c64 --charset lower " + Quote(disk));
  EXPECT_NE(lower.out.find("\"art"), std::string::npos) << lower.out;
}

TEST_F(TerminalStyleTest, UsesC64ColoursWhenTheTerminalHas24BitColour) {
  ::setenv("COLORTERM", "truecolor", 1);
  EXPECT_NE(test::RunCli("list --style c64 " + Quote(plain)).out.find("\033[38;2;156;156;255m\033[48;2;57;57;222m"),
            std::string::npos);
  ::setenv("COLORTERM", "24bit", 1);
  EXPECT_NE(test::RunCli("list --style c64 " + Quote(plain)).out.find("\033[48;2;57;57;222m"), std::string::npos);
  ::setenv("NO_COLOR", "1", 1);
  EXPECT_EQ(test::RunCli("list --style c64 " + Quote(plain)).out.find("\033[48;2;"), std::string::npos);
}

TEST_F(TerminalStyleTest, StyleAndJsonDoNotGoTogether) {
  EXPECT_EQ(test::RunCli("list --style c64 --json " + Quote(plain)).status, 2);
  EXPECT_EQ(test::RunCli("list --style fancy " + Quote(plain)).status, 2);
}

}  // namespace
}  // namespace velmarine
