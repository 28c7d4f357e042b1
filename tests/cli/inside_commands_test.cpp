// cat, extract and check: files cc1541 wrote from known bytes come back
// byte for byte, raw and in PC64 containers, from every format and from
// inside archives; damaged chains give their reason, the bytes read so far
// and exit 1; check names what VALIDATE would find.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/archive_builder.h"
#include "support/cli_runner.h"
#include "support/d64_builder.h"
#include "support/image_builders.h"
#include "support/written_files.h"

namespace velmarine {
namespace {

using test::HostBytes;
using test::HostFile;
using test::RunCli;
using test::TempDir;

std::string AsString(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The 26-byte PC64 header of a file of that name and record length.
std::string Pc64Header(const std::string& name, std::uint8_t recordLength = 0) {
  std::string header("C64File", 7);
  header += '\0';
  std::string padded = name;
  padded.resize(16, '\0');
  header += padded;
  header += '\0';
  header += static_cast<char>(recordLength);
  return header;
}

struct FormatCase {
  const char* Label;
  const char* Image;  // its extension is its format
  const char* Options;
  std::size_t Size;
};

// The files every disk of the table holds: one of each type, the big one
// long enough to cross track 18, reach a D71's second side, a D81's far
// tracks or a 40-track disk's extra tracks.
std::vector<HostFile> FilesFor(const FormatCase& c) {
  return {
      {"PROGRAM", "PRG", HostBytes(c.Size, 11)},
      {"SEQUENCE", "SEQ", HostBytes(1000, 12, false)},
      {"USER", "USR", HostBytes(260, 13, false)},
      {"RELATIVE", "REL", HostBytes(509, 14, false)},
  };
}

const char* Extension(const std::string& type, bool pc64) {
  if (type == "PRG") return pc64 ? ".p00" : ".prg";
  if (type == "SEQ") return pc64 ? ".s00" : ".seq";
  if (type == "USR") return pc64 ? ".u00" : ".usr";
  return pc64 ? ".r00" : ".rel";
}

class WrittenFilesCommandTest : public testing::TestWithParam<FormatCase> {};

TEST_P(WrittenFilesCommandTest, CatExtractAndPc64GiveBackTheHostBytes) {
  if (!test::HaveCc1541()) GTEST_SKIP() << "cc1541 is not installed (apt-get install cc1541)";
  const FormatCase& c = GetParam();
  TempDir dir(std::string("written-files-") + c.Label);
  const std::vector<HostFile> files = FilesFor(c);
  std::string image = dir.File(c.Image);
  std::string options = c.Options;
  if (std::filesystem::path(image).extension() == ".g64") {
    options += " -g '" + image + "'";
    test::WriteWithCc1541(dir.File("beside.d64"), files, options);
  } else {
    test::WriteWithCc1541(image, files, options);
  }
  for (const HostFile& file : files) {
    const test::CliResult cat = RunCli({.Args = {"cat", image, file.Name}});
    EXPECT_EQ(cat.status, 0) << file.Name << ": " << cat.err;
    EXPECT_TRUE(cat.out == AsString(file.Bytes))
        << file.Name << ": " << cat.out.size() << " bytes of " << file.Bytes.size();
  }
  const test::CliResult raw = RunCli({.Args = {"extract", image, "--to", dir.File("raw")}});
  EXPECT_EQ(raw.status, 0) << raw.err;
  const test::CliResult pc64 = RunCli({.Args = {"extract", "--p00", image, "--to", dir.File("pc64")}});
  EXPECT_EQ(pc64.status, 0) << pc64.err;
  const std::string folder = std::filesystem::path(image).filename().string();
  for (const HostFile& file : files) {
    EXPECT_TRUE(FileBytes(dir.File("raw/" + folder + "/" + file.Name + Extension(file.Type, false))) == file.Bytes)
        << file.Name;
    EXPECT_EQ(AsString(FileBytes(dir.File("pc64/" + folder + "/" + file.Name + Extension(file.Type, true)))),
              Pc64Header(file.Name) + AsString(file.Bytes))
        << file.Name;
  }
  EXPECT_EQ(RunCli({.Args = {"check", image}}).out, "") << "cc1541's disk has no fault";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, WrittenFilesCommandTest,
    testing::Values(FormatCase{"D64", "disk.d64", "", 5000}, FormatCase{"AcrossTrack18", "across.d64", "", 120000},
                    FormatCase{"D71SideTwo", "side2.d71", "", 200000}, FormatCase{"D81", "disk.d81", "", 300000},
                    FormatCase{"FortyTracks", "forty.d64", "-4", 170000}, FormatCase{"G64", "disk.g64", "", 30000}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.Label); });

class InsideCommandsTest : public testing::Test {
 protected:
  TempDir dir{"inside-commands"};
};

TEST_F(InsideCommandsTest, CatReadsADiskInsideAnArchive) {
  if (!test::HaveCc1541()) GTEST_SKIP() << "cc1541 is not installed (apt-get install cc1541)";
  const std::vector<std::uint8_t> bytes = HostBytes(3000, 21);
  test::WriteWithCc1541(dir.File("inner.d64"), {{"INSIDE", "PRG", bytes}});
  const std::string zip = test::WriteArchive(dir.File("disks.zip"), test::ArchiveKind::Zip,
                                             {{"a/inner.d64", FileBytes(dir.File("inner.d64"))}});
  const test::CliResult cat = RunCli({.Args = {"cat", zip + "/a/inner.d64", "INS*"}});
  EXPECT_EQ(cat.status, 0) << cat.err;
  EXPECT_TRUE(cat.out == AsString(bytes));
  const test::CliResult extract = RunCli({.Args = {"extract", zip, "--to", dir.File("out")}});
  EXPECT_EQ(extract.status, 0) << extract.err;
  EXPECT_TRUE(FileBytes(dir.File("out/inner.d64/INSIDE.prg")) == bytes);
}

TEST_F(InsideCommandsTest, TapeSlotsComeOutWithTheirLoadAddress) {
  const std::vector<std::uint8_t> tape = test::T64Builder(3).File("ONE", 500).File("TWO", 70, 0x81).Bytes();
  const std::string path = test::WriteBytes(tape, dir.File("tape.t64"));
  const test::CliResult cat = RunCli({.Args = {"cat", path, "--slot", "1"}});
  EXPECT_EQ(cat.status, 0) << cat.err;
  ASSERT_EQ(cat.out.size(), 72u);
  EXPECT_EQ(cat.out.substr(0, 2), std::string("\x01\x08", 2));
  EXPECT_EQ(cat.out.substr(2), AsString(tape).substr(tape.size() - 70));
  EXPECT_EQ(RunCli({.Args = {"extract", path, "--to", dir.File("out")}}).status, 0);
  EXPECT_EQ(AsString(FileBytes(dir.File("out/tape.t64/TWO.seq"))), cat.out);
}

TEST_F(InsideCommandsTest, ATerminalNeverGetsRawBytes) {
  if (!test::HaveCc1541()) GTEST_SKIP() << "cc1541 is not installed (apt-get install cc1541)";
  std::vector<std::uint8_t> bytes = HostBytes(300, 22);
  bytes[10] = 0x1B;  // an escape, which a terminal would take as a command
  test::WriteWithCc1541(dir.File("t.d64"), {{"RAW", "PRG", bytes}});
  // script(1) gives the tool a terminal for its standard output.
  const test::CommandResult shown = test::RunCommand("timeout 60 script -qec \"'" + std::string(VELMARINE_CLI_PATH) +
                                                     "' cat '" + dir.File("t.d64") + "' RAW\" /dev/null");
  EXPECT_EQ(shown.status, 0) << shown.output;
  EXPECT_EQ(shown.output.find('\x1B'), std::string::npos) << "raw bytes reached the terminal";
  EXPECT_GT(shown.output.size(), bytes.size()) << "no view of the bytes: " << shown.output;
}

// A disk of one three-block program, damaged in its chain.
struct CliDamage {
  const char* Label;
  std::size_t Offset;         // into the image, after cc1541 wrote it (the chain's blocks are found first)
  int Block;                  // the block of the chain whose link is changed; -1: the directory entry
  std::uint8_t Byte0, Byte1;  // the new link; 0xFF: the file's first block
  const char* Reason;
  std::size_t BytesRead;
};

std::size_t BlockOffset(int track, int sector) {
  std::size_t offset = 0;
  for (int t = 1; t < track; ++t) offset += t <= 17 ? 21 : t <= 24 ? 19 : t <= 30 ? 18 : 17;
  return (offset + static_cast<std::size_t>(sector)) * 256;
}

class DamagedChainCommandTest : public testing::TestWithParam<CliDamage> {};

TEST_P(DamagedChainCommandTest, CatAndExtractNameTheReasonAndExitOne) {
  if (!test::HaveCc1541()) GTEST_SKIP() << "cc1541 is not installed (apt-get install cc1541)";
  const CliDamage& d = GetParam();
  TempDir dir(std::string("damaged-command-") + d.Label);
  const std::vector<std::uint8_t> bytes = HostBytes(600, 23);
  test::WriteWithCc1541(dir.File("d.d64"), {{"VICTIM", "PRG", bytes}});
  std::vector<std::uint8_t> image = FileBytes(dir.File("d.d64"));
  // The chain: from the entry's first block on.
  std::vector<std::size_t> chain;
  int track = image[91392 + 256 + 3];
  int sector = image[91392 + 256 + 4];
  while (track != 0 && chain.size() < 3) {
    chain.push_back(BlockOffset(track, sector));
    track = image[chain.back()];
    sector = image[chain.back() + 1];
  }
  ASSERT_EQ(chain.size(), 3u);
  const std::size_t at = d.Block >= 0 ? chain[static_cast<std::size_t>(d.Block)] : d.Offset;
  const bool toFirst = d.Byte0 == 0xFF;
  image[at] = toFirst ? image[91392 + 256 + 3] : d.Byte0;
  image[at + 1] = toFirst ? image[91392 + 256 + 4] : d.Byte1;
  const std::string path = test::WriteBytes(image, dir.File("d.d64"));

  const test::CliResult cat = RunCli({.Args = {"cat", path, "VICTIM"}});
  EXPECT_EQ(cat.status, 1);
  EXPECT_NE(cat.err.find(d.Reason), std::string::npos) << cat.err;
  ASSERT_EQ(cat.out.size(), d.BytesRead);
  EXPECT_EQ(cat.out.substr(0, bytes.size()), AsString(bytes).substr(0, d.BytesRead));

  const test::CliResult extract = RunCli({.Args = {"extract", path, "--to", dir.File("out")}});
  EXPECT_EQ(extract.status, 1);
  EXPECT_NE(extract.err.find("\"VICTIM\": skipped: "), std::string::npos) << extract.err;
  EXPECT_NE(extract.err.find("0 files written"), std::string::npos) << extract.err;
  EXPECT_FALSE(std::filesystem::exists(dir.File("out/d.d64/VICTIM.prg")));
  EXPECT_EQ(RunCli({.Args = {"check", path}}).status, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedChainCommandTest,
                         testing::Values(CliDamage{"Loop", 0, 2, 0xFF, 0, "leads back", 762},
                                         CliDamage{"LinkPastTheImage", 0, 1, 36, 0, "leads off the disk", 508},
                                         CliDamage{"TrackZeroTooEarly", 0, 1, 0, 255, "ends before", 508},
                                         CliDamage{"ShortLastBlock", 0, 2, 0, 1, "names no data byte", 508},
                                         CliDamage{"FirstSectorMissing", 91392 + 256 + 3, -1, 41, 0, "first block", 0}),
                         [](const testing::TestParamInfo<CliDamage>& info) { return std::string(info.param.Label); });

TEST_F(InsideCommandsTest, ExtractMakesSafeNamesAndNumbersRepeats) {
  test::D64Builder disk;
  const char* names[] = {"AC/DC", ".", "..", "SAME", "SAME", "100%"};
  // Each a one-block file on track 1 with its index as its byte.
  for (int k = 0; k < 6; ++k) {
    disk.Entry(1, k, 0x82, names[k], 1);
    const std::size_t entry = 91392 + 256 + 32 * static_cast<std::size_t>(k);
    disk.At(entry + 3) = 1;
    disk.At(entry + 4) = static_cast<std::uint8_t>(k);
    const std::size_t block = BlockOffset(1, k);
    disk.At(block) = 0;
    disk.At(block + 1) = 2;
    disk.At(block + 2) = static_cast<std::uint8_t>('0' + k);
  }
  const std::string path = disk.WriteTo(dir.File("names.d64"));
  std::filesystem::create_directories(dir.File("out/names.d64"));
  std::ofstream(dir.File("out/names.d64/100%25.prg")) << "mine";
  const test::CliResult extract = RunCli({.Args = {"extract", path, "--to", dir.File("out")}});
  EXPECT_EQ(extract.status, 0) << extract.err;
  const std::pair<const char*, char> expected[] = {
      {"AC%2FDC.prg", '0'}, {"%2E.prg", '1'}, {"%2E%2E.prg", '2'}, {"SAME.prg", '3'}, {"SAME (2).prg", '4'}};
  for (const auto& [name, byte] : expected)
    EXPECT_EQ(AsString(FileBytes(dir.File(std::string("out/names.d64/") + name))), std::string(1, byte)) << name;
  EXPECT_EQ(AsString(FileBytes(dir.File("out/names.d64/100%25.prg"))), "mine")
      << "a file it did not write was replaced";
  EXPECT_NE(extract.err.find("exists already; not replaced"), std::string::npos) << extract.err;
}

TEST_F(InsideCommandsTest, ExtractNumbersDiskFoldersPastRepeatsAndTheDiskItself) {
  test::D64Builder disk;
  disk.Entry(1, 0, 0x82, "ONE", 1);
  const std::size_t block = BlockOffset(17, 0);
  disk.At(block + 1) = 2;
  disk.At(block + 2) = 'x';
  std::filesystem::create_directories(dir.File("a"));
  std::filesystem::create_directories(dir.File("b"));
  disk.WriteTo(dir.File("a/game.d64"));
  disk.WriteTo(dir.File("b/game.d64"));
  // Into the first disk's own folder: its name there is the disk, not a folder.
  const test::CliResult extract =
      RunCli({.Args = {"extract", dir.File("a/game.d64"), dir.File("b/game.d64"), "--to", dir.File("a")}});
  EXPECT_EQ(extract.status, 0) << extract.err;
  EXPECT_EQ(AsString(FileBytes(dir.File("a/game.d64 (2)/ONE.prg"))), "x");
  EXPECT_EQ(AsString(FileBytes(dir.File("a/game.d64 (3)/ONE.prg"))), "x");
  EXPECT_EQ(FileBytes(dir.File("a/game.d64")), disk.Bytes()) << "the disk itself was touched";
}

// Many disks of one name, read and written several runs at a time on the
// worker threads: each loaded disk's folder is numbered in the list's order
// (a disk that does not load takes no number, a file of a folder's name is
// numbered past), and every message comes in the disks' order, each disk's in
// its entries' order, as from one thread.
TEST_F(InsideCommandsTest, ExtractOfManyDisksNamesAndReportsThemInTheirOrder) {
  constexpr int kDisks = 70;
  std::vector<std::string> args = {"extract", "--to", dir.File("out")};
  std::vector<bool> loads;
  for (int i = 0; i < kDisks; ++i) {
    std::filesystem::create_directories(dir.File("in/" + std::to_string(i)));
    const std::string path = dir.File("in/" + std::to_string(i) + "/game.d64");
    args.push_back(path);
    loads.push_back(i % 9 != 4);
    if (!loads.back()) {
      test::WriteBytes(std::vector<std::uint8_t>(100, 0), path);
      continue;
    }
    test::D64Builder disk;
    disk.Entry(1, 0, 0x82, "ONE", 1);
    disk.At(BlockOffset(17, 0) + 1) = 2;
    disk.At(BlockOffset(17, 0) + 2) = static_cast<std::uint8_t>(i);
    disk.Entry(1, 1, 0x82, "ART", 0);  // listing art: no blocks, no chain
    disk.At(91392 + 256 + 32 + 3) = 0;
    disk.At(91392 + 256 + 32 + 4) = 0;
    if (i % 5 == 0) {
      disk.Entry(1, 2, 0x82, "BAD", 1);  // its link leads off the disk
      disk.At(91392 + 256 + 64 + 4) = 1;
      disk.At(BlockOffset(17, 1)) = 99;
    }
    disk.WriteTo(path);
  }
  std::filesystem::create_directories(dir.File("out"));
  std::ofstream(dir.File("out/game.d64 (3)")) << "not a folder";
  const test::CliResult extract = RunCli({.Args = args});
  EXPECT_EQ(extract.status, 1) << extract.err;

  // The reasons as the tool words them, from their first lines.
  const auto reasonAfter = [&](const std::string& prefix) {
    const std::size_t at = extract.err.find(prefix);
    return at == std::string::npos
               ? std::string()
               : extract.err.substr(at + prefix.size(), extract.err.find('\n', at) - at - prefix.size());
  };
  const std::string declined = reasonAfter(args[3 + 4] + ": ");
  const std::string bad = reasonAfter(args[3] + ": \"BAD\": skipped: ");
  ASSERT_FALSE(declined.empty()) << extract.err;
  ASSERT_FALSE(bad.empty()) << extract.err;
  std::string expected;
  int folder = 1;
  int written = 0;
  int skipped = 0;
  int loaded = 0;
  for (int i = 0; i < kDisks; ++i) {
    const std::string& path = args[3 + static_cast<std::size_t>(i)];
    if (!loads[static_cast<std::size_t>(i)]) {
      expected += path + ": " + declined + "\n";
      continue;
    }
    ++loaded;
    if (folder == 3) ++folder;  // "game.d64 (3)" is a file
    const std::string name = folder == 1 ? "game.d64" : "game.d64 (" + std::to_string(folder) + ")";
    ++folder;
    EXPECT_EQ(FileBytes(dir.File("out/" + name + "/ONE.prg")),
              (std::vector<std::uint8_t>{static_cast<std::uint8_t>(i)}))
        << name << " holds another disk's file";
    ++written;
    expected += path + ": \"ART\": skipped: no data (an entry of 0 blocks)\n";
    ++skipped;
    if (i % 5 == 0) {
      expected += path + ": \"BAD\": skipped: " + bad + "\n";
      ++skipped;
    }
  }
  expected += "extract: " + std::to_string(written) + " files written from " + std::to_string(loaded) + " disks to " +
              dir.File("out") + "; " + std::to_string(skipped) + " skipped\n";
  EXPECT_EQ(extract.err, expected);
  EXPECT_EQ(AsString(FileBytes(dir.File("out/game.d64 (3)"))), "not a folder");
}

TEST_F(InsideCommandsTest, CatSaysWhenNothingMatches) {
  const std::string path = test::D64Builder().Files(3).WriteTo(dir.File("three.d64"));
  const test::CliResult none = RunCli({.Args = {"cat", path, "NOTHING*"}});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no file matches \"NOTHING*\""), std::string::npos) << none.err;
  const test::CliResult past = RunCli({.Args = {"cat", path, "--slot", "3"}});
  EXPECT_EQ(past.status, 1);
  EXPECT_NE(past.err.find("no entry in slot 3"), std::string::npos) << past.err;
  EXPECT_EQ(RunCli({.Args = {"cat", path}}).status, 2) << "neither a name nor a slot";
}

TEST_F(InsideCommandsTest, ExtractGivesARelFileItsRecordLengthInItsContainer) {
  test::D64Builder disk;
  const std::vector<std::uint8_t> data = HostBytes(300, 24, false);
  disk.Entry(1, 0, 0x84, "RECORDS", 3);
  const std::size_t entry = 91392 + 256;
  disk.At(entry + 3) = 17;
  disk.At(entry + 4) = 0;
  disk.At(entry + 21) = 16;
  disk.At(entry + 22) = 0;
  disk.At(entry + 23) = 100;
  const std::size_t first = BlockOffset(17, 0);
  const std::size_t second = BlockOffset(17, 10);
  disk.At(first) = 17;
  disk.At(first + 1) = 10;
  std::copy_n(data.begin(), 254, &disk.At(first + 2));
  disk.At(second) = 0;
  disk.At(second + 1) = 300 - 254 + 1;
  std::copy_n(data.begin() + 254, 46, &disk.At(second + 2));
  const std::size_t side = BlockOffset(16, 0);
  disk.At(side) = 0;
  disk.At(side + 1) = 17;
  disk.At(side + 3) = 100;
  const std::string path = disk.WriteTo(dir.File("rel.d64"));
  const test::CliResult extract = RunCli({.Args = {"extract", "--p00", path, "--to", dir.File("out")}});
  EXPECT_EQ(extract.status, 0) << extract.err;
  EXPECT_EQ(AsString(FileBytes(dir.File("out/rel.d64/RECORDS.r00"))), Pc64Header("RECORDS", 100) + AsString(data));
}

// Disks with one kind of fault each, made from a clean cc1541 disk.
struct Fault {
  const char* Label;
  std::function<void(std::vector<std::uint8_t>&, std::size_t firstBlock)> Apply;
  const char* Finding;
};

class CheckCommandTest : public testing::TestWithParam<Fault> {};

TEST_P(CheckCommandTest, NamesTheFindingAndExitsOne) {
  if (!test::HaveCc1541()) GTEST_SKIP() << "cc1541 is not installed (apt-get install cc1541)";
  const Fault& f = GetParam();
  TempDir dir(std::string("check-") + f.Label);
  test::WriteWithCc1541(dir.File("c.d64"), {{"ONE", "PRG", HostBytes(600, 31)}, {"TWO", "PRG", HostBytes(300, 32)}});
  std::vector<std::uint8_t> image = FileBytes(dir.File("c.d64"));
  f.Apply(image, BlockOffset(image[91392 + 256 + 3], image[91392 + 256 + 4]));
  const std::string path = test::WriteBytes(image, dir.File("c.d64"));
  const test::CliResult check = RunCli({.Args = {"check", path}});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find(std::string(": ") + f.Finding + ": "), std::string::npos) << check.out;
  const test::CliResult json = RunCli({.Args = {"check", "--json", path}});
  bool named = false;
  std::istringstream lines(json.out);
  for (std::string line; std::getline(lines, line);)
    named = named || nlohmann::json::parse(line)["finding"] == f.Finding;
  EXPECT_TRUE(named) << json.out;
}

// The BAM entry of a track: free count at 18/0 + 4t, bitmap after it.
std::size_t Bam(int track) { return 91392 + 4 * static_cast<std::size_t>(track); }

INSTANTIATE_TEST_SUITE_P(
    Table, CheckCommandTest,
    testing::Values(Fault{"FileBlockFree",
                          [](auto& image, std::size_t) {
                            // Mark every sector of every track free: the files' blocks among them.
                            for (int t = 1; t <= 35; ++t)
                              if (t != 18) image[Bam(t) + 1] = image[Bam(t) + 2] = image[Bam(t) + 3] = 0xFF;
                          },
                          "file-block-free"},
                    Fault{"AllocatedToNothing",
                          [](auto& image, std::size_t) {
                            // cc1541 fills the disk from track 1 on: track 35 is empty.
                            image[Bam(35) + 1] &= 0xFE;
                            image[Bam(35)] -= 1;
                          },
                          "allocated-to-nothing"},
                    Fault{"SharedBlock",
                          [](auto& image, std::size_t) {
                            // The second file starts where the first does.
                            image[91392 + 256 + 32 + 3] = image[91392 + 256 + 3];
                            image[91392 + 256 + 32 + 4] = image[91392 + 256 + 4];
                          },
                          "shared-block"},
                    Fault{"LoopingChain",
                          [](auto& image, std::size_t first) {
                            const std::size_t second = BlockOffset(image[first], image[first + 1]);
                            image[second] = image[91392 + 256 + 3];
                            image[second + 1] = image[91392 + 256 + 4];
                          },
                          "looping-chain"},
                    Fault{"BrokenChain", [](auto& image, std::size_t first) { image[first] = 40; }, "broken-chain"},
                    Fault{"BlockCount", [](auto& image, std::size_t) { image[91392 + 256 + 30] = 9; }, "block-count"},
                    Fault{"ReadError",
                          [](auto& image, std::size_t first) {
                            image.resize(175531, 0x01);
                            image[174848 + first / 256] = 0x05;
                          },
                          "read-error"},
                    Fault{"UnclosedFile", [](auto& image, std::size_t) { image[91392 + 256 + 2] = 0x02; },
                          "unclosed-file"},
                    Fault{"FreeCount", [](auto& image, std::size_t) { image[Bam(5)] = 3; }, "free-count"}),
    [](const testing::TestParamInfo<Fault>& info) { return std::string(info.param.Label); });

}  // namespace
}  // namespace velmarine
