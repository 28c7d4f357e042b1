// The tool lists what the drive lists: unusual type bytes, read errors from
// error bytes, tape names matched without their padding.
#include <gtest/gtest.h>

#include <string>

#include "support/cli_runner.h"
#include "support/d64_builder.h"
#include "support/image_builders.h"

namespace velmarine {
namespace {

using test::D64Builder;
using test::RunCli;
using test::TempDir;

class DriveRulesCommandTest : public ::testing::Test {
 protected:
  TempDir dir{"drive-rules-cli"};
};

TEST_F(DriveRulesCommandTest, TypesRunTogetherInTheTextAndTheFieldWidensOnlyForFiveCharacters) {
  D64Builder image;
  image.Entry(1, 0, 0x42, "SPLAT LOCKED", 3).Entry(1, 1, 0x82, "CLOSED", 3).Entry(1, 2, 0x01, "OPEN", 1);
  image.Entry(1, 3, 0x8F, "ART", 0);
  const std::string disk = image.WriteTo(dir.File("types.d64"));
  const test::CliResult list = RunCli("list " + disk);
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_NE(list.out.find("\n3   \"SPLAT LOCKED\"    *PRG<\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("\n3   \"CLOSED\"          PRG \n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("\n1   \"OPEN\"            *SEQ\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("\n0   \"ART\"             ??? \n"), std::string::npos) << list.out;
  const test::CliResult csv = RunCli("export --csv - " + disk);
  EXPECT_NE(csv.out.find("3;\"SPLAT LOCKED\";*PRG<\r\n"), std::string::npos) << csv.out;
  const test::CliResult json = RunCli("list --json " + disk);
  EXPECT_NE(json.out.find(R"("type":{"codes":[42,16,18,7,60],"text":"*PRG<"})"), std::string::npos) << json.out;
  // --type takes the letters, whatever marks stand beside them.
  const test::CliResult found = RunCli("find --type prg '*' " + disk);
  EXPECT_NE(found.out.find("SPLAT LOCKED"), std::string::npos) << found.out;
  EXPECT_EQ(found.out.find("OPEN"), std::string::npos) << found.out;
}

TEST_F(DriveRulesCommandTest, ADirectorySectorMarkedUnreadableIsAReadErrorEverywhere) {
  D64Builder image;
  image.Files(20).Size(175531).At(174848 + 357 + 4) = 0x05;  // the error byte of 18/4: 23
  const std::string disk = image.WriteTo(dir.File("marked.d64"));
  const std::string expected = ": read error at 18/4: data block checksum error (23, READ ERROR)";
  const test::CliResult list = RunCli("list " + disk);
  EXPECT_EQ(list.status, 1);
  EXPECT_NE(list.err.find("marked.d64" + expected), std::string::npos) << list.err;
  EXPECT_NE(list.out.find("FILE8"), std::string::npos);
  EXPECT_EQ(list.out.find("FILE9"), std::string::npos);
  const test::CliResult json = RunCli("list --json " + disk);
  EXPECT_EQ(json.status, 1);
  EXPECT_NE(json.out.find(R"j("readError":"18/4: data block checksum error (23, READ ERROR)")j"), std::string::npos)
      << json.out;
  const test::CliResult find = RunCli("find 'FILE*' " + disk);
  EXPECT_EQ(find.status, 1);
  EXPECT_NE(find.err.find(expected), std::string::npos) << find.err;
}

TEST_F(DriveRulesCommandTest, ATapeNameMatchesWithoutItsPaddingBlanks) {
  const std::string tape = test::T64Builder().File("GAME ONE", 300).File("GAME", 10).WriteTo(dir.File("tape.t64"));
  const test::CliResult exact = RunCli("find 'GAME ONE' " + tape);
  EXPECT_EQ(exact.status, 0) << exact.err;
  EXPECT_NE(exact.out.find("GAME ONE"), std::string::npos) << exact.out;
  const test::CliResult shortName = RunCli("find GAME " + tape);
  EXPECT_EQ(shortName.status, 0);
  EXPECT_EQ(shortName.out.find("GAME ONE"), std::string::npos) << shortName.out;

  test::CliRun update{{"catalog", "update", dir.path()}};
  update.Environment = {"XDG_DATA_HOME=" + dir.File("data")};
  ASSERT_EQ(RunCli(update).status, 0);
  test::CliRun search{{"catalog", "search", "GAME ONE"}};
  search.Environment = update.Environment;
  const test::CliResult found = RunCli(search);
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_NE(found.out.find("GAME ONE"), std::string::npos) << found.out;
}

}  // namespace
}  // namespace velmarine
