// D71, D81, T64 and G64 images listed through the same DirectoryListing as a D64.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "disk/disk_image_source.h"
#include "disk/disk_loader.h"
#include "disk/image_format.h"
#include "support/d64_builder.h"
#include "support/image_builders.h"
#include "support/shown_names.h"

using namespace velmarine::disk;

namespace velmarine {
namespace {

using test::D64Builder;
using test::D71Builder;
using test::D81Builder;
using test::G64Builder;
using test::GcrFault;
using test::ShownNames;
using test::T64Builder;
using test::TempDir;

// The footer "<digits> BLOCKS FREE." as codes, with its two trailing blanks.
std::string FooterCodes(const std::string& digits) {
  std::string dump;
  for (const char c : digits) dump += (dump.empty() ? "" : ".") + std::string("0") + std::to_string(c);
  return dump + ".096.002.012.015.003.011.019.096.006.018.005.005.046.096.096";
}

// Everything a listing shows, as one string to compare listings by.
std::string Shown(const DirectoryListing& listing) {
  // Joins the header, every shown row, the footer, the hidden text and the read error into one
  // string, so a single comparison checks the whole listing.
  std::string s = listing.HeaderLine.CodeDump() + "\n";
  // LastEntry is the index of the last shown row, not a count; at -1 the loop adds no rows.
  for (int k = 0; k <= listing.LastEntry; ++k) {
    const DirectoryEntry& e = listing.Entries[static_cast<std::size_t>(k)];
    s += e.BlocksColumn.CodeDump() + " " + e.NameColumn.CodeDump() + " " + e.TypeColumn.CodeDump() + "\n";
  }
  return s + listing.FooterLine.CodeDump() + "\n" + listing.HiddenText + "\n" + listing.ReadError;
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each test gets its own temporary directory, loader and listing. The same listing is reused
// across Loads, so a test can check what a later load leaves in it.
class ImageFormatsTest : public ::testing::Test {
 protected:
  TempDir dir{"image-formats"};
  DiskLoader loader;
  DirectoryListing listing;

  // Writes the bytes to a file of that name in the temporary directory, then loads it into the
  // fixture's listing. The cases below show that the name's extension decides which format is
  // expected.
  LoadOutcome Load(const std::vector<std::uint8_t>& bytes, const std::string& name) {
    return loader.LoadDisk(test::WriteBytes(bytes, dir.File(name)), listing);
  }
};

// --- names ---

struct NameCase {
  // File name passed to IsDiskImageName.
  const char* name;
  // Whether that name should count as a disk image name.
  bool disk;
};

class DiskImageNameTest : public ::testing::TestWithParam<NameCase> {};

// The cases show that only the last extension counts ("f.d64.zip" is not a disk), that letter case
// is ignored, and that a bare ".d64" with no stem is rejected. A trailing quote after ".t64" still
// counts as a disk image name.
TEST_P(DiskImageNameTest, AnswersByTheLastExtensionInAnyCase) {
  EXPECT_EQ(IsDiskImageName(GetParam().name), GetParam().disk) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Names, DiskImageNameTest,
                         ::testing::Values(NameCase{"game.d64", true}, NameCase{"GAME.D64", true},
                                           NameCase{"a.d71", true}, NameCase{"b.D81", true}, NameCase{"c.g64", true},
                                           NameCase{"d.T64", true}, NameCase{"e.d65", false},
                                           NameCase{"f.d64.zip", false}, NameCase{".d64", false},
                                           NameCase{"g.t64\"", true}, NameCase{"h.x64", false}, NameCase{"i.d8", false},
                                           NameCase{"j.d 64", false}, NameCase{"noext", false}),
                         [](const auto& info) {
                           // Test names allow only letters, digits and underscores, so every other
                           // character becomes '_'. The index prefix keeps the names unique, so
                           // case 0 becomes "Case0_game_d64".
                           std::string n;
                           for (const char c : std::string(info.param.name))
                             n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return "Case" + std::to_string(info.index) + "_" + n;
                         });

// Unlike IsDiskImageName, this accepts an extension in the middle of a path (".D81.txt") or before
// a trailing blank. "x.d6" is one character short of any extension.
TEST(DiskImageName, MentionsFindsAnExtensionAnywhere) {
  EXPECT_TRUE(MentionsDiskImage("games.zip/Elite.D81.txt"));
  EXPECT_TRUE(MentionsDiskImage("x.t64 "));
  EXPECT_FALSE(MentionsDiskImage("x.d6"));
}

// --- D81 ---

TEST_F(ImageFormatsTest, FreshD81ShowsHeaderWith3DAnd3160BlocksFree) {
  ASSERT_EQ(Load(D81Builder().DiskName("MY 1581").Bytes(), "disk.d81"), LoadOutcome::Loaded);
  // The listing opens with 048.032.162 and seven codes, and nine repeats of 224 follow them.
  std::string header = "048.032.162.141.153.160.177.181.184.177";
  for (int i = 0; i < 9; ++i) header += ".224";
  header += ".162.160.176.176.224.179.132";
  EXPECT_EQ(listing.HeaderLine.CodeDump(), header);
  EXPECT_EQ(listing.FooterLine.CodeDump(), FooterCodes("3160"));
  // 17 is the length of "3160 BLOCKS FREE.": four digits plus thirteen. The two trailing blanks
  // are not counted.
  EXPECT_EQ(listing.FooterCodesShown, 17u);
  EXPECT_EQ(listing.BlocksFree, 3160);
  EXPECT_EQ(listing.LastEntry, 0);  // a fresh disk's one row, as on a D64
}

// 296 files fill the whole directory track; the zero-based LastEntry of the last one is 295.
TEST_F(ImageFormatsTest, D81ListsAll296EntriesOfItsDirectoryTrack) {
  ASSERT_EQ(Load(D81Builder().Files(296).Bytes(), "full.d81"), LoadOutcome::Loaded);
  ASSERT_EQ(listing.LastEntry, 295);
  const std::vector<std::string> names = ShownNames(listing);
  EXPECT_EQ(names.front(), "FILE1");
  EXPECT_EQ(names.back(), "FILE296");
  // Blocks are spelled as digit codes, the same way FooterCodes spells them, so this reads 296.
  EXPECT_EQ(listing.Entries[295].BlocksColumn.CodeDump(), "050.057.054");
}

TEST_F(ImageFormatsTest, D81ListsPartitionsAsCbm) {
  D81Builder d81;
  // The type bytes 0x85 and 0xC5 differ only in bit 0x40, which adds '<'. The type byte 0x05 lacks
  // bit 0x80, which gives the leading '*'.
  d81.Entry(3, 0, 0x82, "BOOT", 3).Entry(3, 1, 0x85, "PART", 120).Entry(3, 2, 0xC5, "LOCKED", 40);
  // Setting track 41's free count to 0 lowers the total by that track's 40 blocks: 3160 - 40 =
  // 3120.
  d81.Entry(3, 3, 0x05, "OPEN", 1).FreeCount(41, 0);
  ASSERT_EQ(Load(d81.Bytes(), "part.d81"), LoadOutcome::Loaded);
  ASSERT_EQ(listing.LastEntry, 3);
  EXPECT_EQ(listing.Entries[1].TypeColumn.CodeDump(), "003.002.013.096");      // CBM
  EXPECT_EQ(listing.Entries[2].TypeColumn.CodeDump(), "003.002.013.060");      // CBM<
  EXPECT_EQ(listing.Entries[3].TypeColumn.CodeDump(), "042.003.002.013.096");  // *CBM
  // The boot row at index 0 is not checked here; only the partition rows are.
  EXPECT_EQ(listing.BlocksFree, 3120);
}

TEST_F(ImageFormatsTest, D81ChainEndsAtALoopOrAnEmptySectorOffTrack40) {
  D81Builder d81;
  // 24 files take three sectors of 8 entries each, starting at sector 3. Sector 5 links back to
  // sector 3, yet each entry is listed only once.
  d81.Files(24).SectorLink(5, 40, 3);  // the third sector links back to the first
  ASSERT_EQ(Load(d81.Bytes(), "loop.d81"), LoadOutcome::Loaded);
  EXPECT_EQ(listing.LastEntry, 23);
  D81Builder other;
  // 16 files fill sectors 3 and 4. Sector 4's link leaves track 40, so the entry placed in sector
  // 5 is never reached and LastEntry stays 15.
  other.Files(16).SectorLink(4, 39, 5).Entry(5, 0, 0x82, "NOT SHOWN", 1);
  ASSERT_EQ(Load(other.Bytes(), "leave.d81"), LoadOutcome::Loaded);
  EXPECT_EQ(listing.LastEntry, 15);
}

// --- D71 ---

struct D71Case {
  // Name of the case, used for test names and printing.
  const char* label;
  // Changes made to a default D71 before it is loaded.
  std::function<void(D71Builder&)> shape;
  // Expected free-block total, which also fixes the expected footer digits.
  int blocksFree;
};

// Lets gtest print a case by its label instead of dumping its bytes.
void PrintTo(const D71Case& c, std::ostream* os) { *os << c.label; }

class D71BlocksFreeTest : public ImageFormatsTest, public ::testing::WithParamInterface<D71Case> {};

// Checks both the numeric total and the footer text built from it, so the two cannot disagree.
TEST_P(D71BlocksFreeTest, CountsBothSidesAsA1571) {
  D71Builder d71;
  GetParam().shape(d71);
  ASSERT_EQ(Load(d71.Bytes(), "disk.d71"), LoadOutcome::Loaded);
  EXPECT_EQ(listing.BlocksFree, GetParam().blocksFree);
  EXPECT_EQ(listing.FooterLine.CodeDump(), FooterCodes(std::to_string(GetParam().blocksFree)));
}

// Worked numbers: 1328 is 664 per side. Counts of 0 on track 36 and 10 on track 70 remove 21 + 7,
// giving 1300. With the counts cleared, a bitmap of 0x7 on track 40 keeps 3 of its 21 sectors
// free, which removes 18. Bits past track 70's sectors add nothing.
INSTANTIATE_TEST_SUITE_P(
    Disks, D71BlocksFreeTest,
    ::testing::Values(
        D71Case{"Empty", [](D71Builder&) {}, 1328},
        D71Case{"SecondSideCountsTaken", [](D71Builder& d) { d.SecondSideCount(36, 0).SecondSideCount(70, 10); }, 1300},
        D71Case{"Track53LeftOut", [](D71Builder& d) { d.SecondSideCount(53, 19); }, 1328},
        D71Case{"CountsWinOverBitmaps", [](D71Builder& d) { d.SecondSideBitmap(36, 0); }, 1328},
        D71Case{"ZeroCountsReadFromBitmaps", [](D71Builder& d) { d.ClearSecondSideCounts(); }, 1328},
        D71Case{"ZeroCountsPartlyUsedBitmaps",
                [](D71Builder& d) { d.ClearSecondSideCounts().SecondSideBitmap(36, 0).SecondSideBitmap(40, 0x7); },
                1328 - 21 - 18},
        D71Case{"BitsPastATracksSectorsNotCounted",
                [](D71Builder& d) { d.ClearSecondSideCounts().SecondSideBitmap(70, 0xFFFFFF); }, 1328},
        D71Case{"SingleSidedCountsSideOne", [](D71Builder& d) { d.SingleSided(); }, 664},
        D71Case{"FullSecondSide",
                [](D71Builder& d) {
                  // Clearing the counts makes the bitmaps the source, and zero bitmaps on tracks
                  // 36 to 70 leave only side one's 664 blocks.
                  d.ClearSecondSideCounts();
                  for (int t = 36; t <= 70; ++t) d.SecondSideBitmap(t, 0);
                },
                664}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ImageFormatsTest, D71ListsTrack18AsAD64AndKeepsCountsOutOfTheHiddenText) {
  D71Builder d71;
  // The 400-block file only has to appear in the listing; the free total is not checked.
  d71.Side1().DiskName("TWO SIDES").HiddenText("HELLO").Entry(1, 0, 0x82, "GAME", 400);
  ASSERT_EQ(Load(d71.Bytes(), "disk.d71"), LoadOutcome::Loaded);
  EXPECT_EQ(ShownNames(listing), std::vector<std::string>{"GAME"});
  // The hidden text must start with the text that was set.
  EXPECT_EQ(listing.HiddenText.find("HELLO"), 0u);
  EXPECT_EQ(listing.HiddenText.find('\x15'), std::string::npos);  // 21: a count of 0xDD on
}

// --- sizes and signatures ---

struct ClaimCase {
  // File name, whose extension names the format claimed.
  const char* name;
  // Builds the file's bytes when the case runs.
  std::function<std::vector<std::uint8_t>()> bytes;
  // Expected result of loading those bytes under that name.
  LoadOutcome outcome;
};

void PrintTo(const ClaimCase& c, std::ostream* os) { *os << c.name; }

class ClaimTest : public ImageFormatsTest, public ::testing::WithParamInterface<ClaimCase> {};

// A declined load must also come with a message text for the user.
TEST_P(ClaimTest, AFormatIsTakenOnlyWhenTheFileHoldsIt) {
  EXPECT_EQ(Load(GetParam().bytes(), GetParam().name), GetParam().outcome);
  if (GetParam().outcome != LoadOutcome::Loaded) {
    EXPECT_FALSE(DescribeOutcome(GetParam().outcome).empty());
  }
}

// Truncates, or pads with zero bytes, to exactly the given size.
std::vector<std::uint8_t> Sized(std::vector<std::uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// 349695 is one byte under 1366 sectors of 256 bytes (349696), and 351062 adds one byte per
// sector. For D81, 822400 is 819200 plus one byte for each of 3200 sectors, and 819201 matches
// neither size.
INSTANTIATE_TEST_SUITE_P(
    Files, ClaimTest,
    ::testing::Values(
        ClaimCase{"d71.d71", [] { return D71Builder().Bytes(); }, LoadOutcome::Loaded},
        ClaimCase{"errors.d71", [] { return Sized(D71Builder().Bytes(), 351062); }, LoadOutcome::Loaded},
        ClaimCase{"short.d71", [] { return Sized(D71Builder().Bytes(), 349695); }, NotOfFormat(ImageFormat::D71)},
        ClaimCase{"d64.d71", [] { return D64Builder().Bytes(); }, NotOfFormat(ImageFormat::D71)},
        ClaimCase{"d81.d81", [] { return D81Builder().Bytes(); }, LoadOutcome::Loaded},
        ClaimCase{"errors.d81", [] { return D81Builder().Size(822400).Bytes(); }, LoadOutcome::Loaded},
        ClaimCase{"long.d81", [] { return D81Builder().Size(819201).Bytes(); }, NotOfFormat(ImageFormat::D81)},
        ClaimCase{"g64.g64", [] { return G64Builder::FromD64(D64Builder().Bytes()).Bytes(); }, LoadOutcome::Loaded},
        ClaimCase{"d64.g64", [] { return D64Builder().Bytes(); }, NotOfFormat(ImageFormat::G64)},
        ClaimCase{"tiny.g64",
                  [] {
                    // Three bytes are too few to hold any G64 header.
                    return std::vector<std::uint8_t>{'G', 'C', 'R'};
                  },
                  NotOfFormat(ImageFormat::G64)},
        ClaimCase{"signature.g64",
                  [] { return G64Builder::FromD64(D64Builder().Bytes()).Signature("GCR-1571").Bytes(); },
                  NotOfFormat(ImageFormat::G64)},
        ClaimCase{"small.t64", [] { return T64Builder().File("A", 10).Bytes(); }, LoadOutcome::Loaded},
        ClaimCase{"c64s.t64", [] { return T64Builder().Signature("C64S tape file").Bytes(); }, LoadOutcome::Loaded},
        ClaimCase{"d64.t64", [] { return D64Builder().Bytes(); }, NotOfFormat(ImageFormat::T64)},
        ClaimCase{"empty.t64", [] { return std::vector<std::uint8_t>{}; }, NotOfFormat(ImageFormat::T64)},
        // A D64 keeps its rules: any file of 100000 bytes or more.
        ClaimCase{"d71.d64", [] { return D71Builder().Bytes(); }, LoadOutcome::Loaded},
        ClaimCase{"small.d64", [] { return Sized(D64Builder().Bytes(), 99999); }, LoadOutcome::TooSmall}),
    [](const auto& info) {
      // Same sanitising as the name test, without an index, because the file names are already
      // unique.
      std::string n;
      for (const char c : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return n;
    });

// None of these names has a known extension, so the loader chooses the format by file size or by
// signature.
TEST_F(ImageFormatsTest, ANameClaimingNoFormatIsTakenBySizeOrSignature) {
  ASSERT_EQ(Load(D81Builder().Files(3).Bytes(), "disk.img"), LoadOutcome::Loaded);
  EXPECT_EQ(listing.BlocksFree, 3160);
  ASSERT_EQ(Load(D71Builder().Bytes(), "disk.img"), LoadOutcome::Loaded);
  EXPECT_EQ(listing.BlocksFree, 1328);
  D64Builder d64;
  d64.Files(3);
  ASSERT_EQ(Load(G64Builder::FromD64(d64.Bytes()).Bytes(), "disk.bin"), LoadOutcome::Loaded);
  EXPECT_EQ(ShownNames(listing), (std::vector<std::string>{"FILE1", "FILE2", "FILE3"}));
  ASSERT_EQ(Load(T64Builder().File("TAPE FILE", 300).Bytes(), "tape"), LoadOutcome::Loaded);
  // Tape names are shown padded with blanks to 16 characters.
  EXPECT_EQ(ShownNames(listing), (std::vector<std::string>{"TAPE FILE       "}));
  ASSERT_EQ(Load(D64Builder().Files(2).Bytes(), "plain"), LoadOutcome::Loaded);
  EXPECT_EQ(listing.BlocksFree, 664);
}

// Shown covers every visible part of the listing, so the declined D81 load must leave every part
// of it untouched.
TEST_F(ImageFormatsTest, ADeclinedLoadLeavesTheListing) {
  ASSERT_EQ(Load(D81Builder().Files(5).Bytes(), "good.d81"), LoadOutcome::Loaded);
  const std::string before = Shown(listing);
  ASSERT_EQ(Load(D64Builder().Bytes(), "bad.d81"), NotOfFormat(ImageFormat::D81));
  EXPECT_EQ(Shown(listing), before);
}

// --- T64 ---

TEST_F(ImageFormatsTest, T64ShowsTheWholeTapeNameAndEachUsedSlot) {
  T64Builder tape;
  // The tape gets a 24-character name, then a free slot between GAME and DATA. It also has files
  // of type 0x81 and type 0x00.
  tape.TapeName("ABCDEFGHIJKLMNOPQRSTUVWX").File("GAME", 1000).FreeSlot().File("DATA", 254, 0x81).File("X", 10, 0x00);
  ASSERT_EQ(Load(tape.Bytes(), "tape.t64"), LoadOutcome::Loaded);
  std::string header = "048.032.162";
  // Letter number c, counting A as 1, shows as code c + 128, so A to X give 129 to 152.
  for (int c = 1; c <= 24; ++c) header += "." + std::string(c + 128 < 100 ? "0" : "") + std::to_string(c + 128);
  EXPECT_EQ(listing.HeaderLine.CodeDump(), header + ".162");
  // 28 codes: the opening three, twenty-four name codes and the closing one.
  EXPECT_EQ(listing.HeaderLine.size(), 28u);
  EXPECT_EQ(ShownNames(listing),
            (std::vector<std::string>{"GAME            ", "DATA            ", "X               "}));
  EXPECT_EQ(listing.Entries[0].TypeColumn.CodeDump(), "016.018.007.096");  // PRG
  EXPECT_EQ(listing.Entries[1].TypeColumn.CodeDump(), "019.005.017.096");  // SEQ
  EXPECT_EQ(listing.Entries[2].TypeColumn.CodeDump(), "016.018.007.096");  // type 0: PRG
  EXPECT_EQ(listing.Entries[0].BlocksColumn.CodeDump(), "052.096.096");    // 1002 bytes on disk: 4 blocks
  EXPECT_EQ(listing.Entries[1].BlocksColumn.CodeDump(), "050.096.096");    // 256: 2 blocks
  EXPECT_EQ(listing.Entries[2].BlocksColumn.CodeDump(), "049.096.096");
  // 16 is the length of "3 FILES ON TAPE.".
  EXPECT_EQ(listing.FooterCodesShown, 16u);
  // "3 FILES ON TAPE."
  EXPECT_EQ(listing.FooterLine.CodeDump(), "051.096.006.009.012.005.019.096.015.014.096.020.001.016.005.046");
  // A tape reports no free blocks.
  EXPECT_EQ(listing.BlocksFree, 0);
}

struct TapeCase {
  // Name of the case, used for test names and printing.
  const char* label;
  // Builds the tape for the case.
  std::function<T64Builder()> tape;
  // Expected Record.Blocks of each shown entry, in order.
  std::vector<std::uint16_t> blocks;
};

void PrintTo(const TapeCase& c, std::ostream* os) { *os << c.label; }

class T64LengthTest : public ImageFormatsTest, public ::testing::WithParamInterface<TapeCase> {};

// Blocks follow ceil((length + 2) / 254). For example, 5000 bytes give 5002 / 254, about 19.7, so
// 20 blocks, whatever end address the entry records.
TEST_P(T64LengthTest, LengthRunsToTheNextFileOrTheImageEnd) {
  ASSERT_EQ(Load(GetParam().tape().Bytes(), "tape.t64"), LoadOutcome::Loaded);
  std::vector<std::uint16_t> blocks;
  for (int k = 0; k <= listing.LastEntry; ++k)
    blocks.push_back(listing.Entries[static_cast<std::size_t>(k)].Record.Blocks);
  EXPECT_EQ(blocks, GetParam().blocks);
}

// ExactBlock: 252 + 2 = 254 gives 1 block and 253 + 2 gives 2. EmptyFile: 0 + 2 gives 1. With 252
// bytes plus 254 trailing bytes, the file runs to the image end: 506 bytes, 2 blocks. A used count
// of 0 does not hide the two files.
INSTANTIATE_TEST_SUITE_P(
    Tapes, T64LengthTest,
    ::testing::Values(
        TapeCase{"WrongEndAddress", [] { return T64Builder().File("A", 5000, 0x82, 0xC3C6); }, {20}},
        TapeCase{"EndAddressTooSmall", [] { return T64Builder().File("A", 5000, 0x82, 0x0802).File("B", 1); }, {20, 1}},
        TapeCase{"ExactBlock", [] { return T64Builder().File("A", 252).File("B", 253); }, {1, 2}},
        TapeCase{"EmptyFile", [] { return T64Builder().File("A", 0); }, {1}},
        TapeCase{"TrailingBytesCount", [] { return T64Builder().File("A", 252).TrailingBytes(254); }, {2}},
        TapeCase{"FreeSlotsSkipped", [] { return T64Builder().FreeSlot().File("A", 300).FreeSlot(); }, {2}},
        TapeCase{"UsedCountWrong", [] { return T64Builder(2).File("A", 10).File("B", 10).UsedCount(0); }, {1, 1}},
        TapeCase{"EmptyTape", [] { return T64Builder(); }, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ImageFormatsTest, TruncatedTapeEndsItsFilesAtTheImageEnd) {
  const std::vector<std::uint8_t> whole = T64Builder(2).File("A", 1000).File("B", 1000).Bytes();
  // Cutting 1500 bytes from the end leaves 500 of A's 1000 bytes, so A gets (500 + 2) / 254,
  // rounded up to 2 blocks. B has no bytes and gets the minimum of 1.
  ASSERT_EQ(Load(Sized(whole, whole.size() - 1500), "cut.t64"), LoadOutcome::Loaded);
  ASSERT_EQ(listing.LastEntry, 1);
  EXPECT_EQ(listing.Entries[0].Record.Blocks, 2);  // 500 bytes left of A, B has none
  EXPECT_EQ(listing.Entries[1].Record.Blocks, 1);
}

TEST_F(ImageFormatsTest, EmptyTapeShowsNoEntryAndZeroFiles) {
  ASSERT_EQ(Load(T64Builder(0).TapeName("NOTHING").Bytes(), "empty.t64"), LoadOutcome::Loaded);
  EXPECT_EQ(listing.LastEntry, -1);
  // The count of 0 is followed by the plural wording.
  EXPECT_EQ(listing.FooterLine.CodeDump(), "048.096.006.009.012.005.019.096.015.014.096.020.001.016.005.046");
  ASSERT_EQ(Load(T64Builder(1).File("ONE", 1).Bytes(), "one.t64"), LoadOutcome::Loaded);
  // With one file, the code after FILE in the plural form is dropped.
  EXPECT_EQ(listing.FooterLine.CodeDump(), "049.096.006.009.012.005.096.015.014.096.020.001.016.005.046");
}

// --- G64 ---

// A D64 whose directory chain runs 1, 4, 7, ... over 12 sectors.
D64Builder ChainedD64() {
  // 90 files at 8 per sector need 12 directory sectors.
  D64Builder d64;
  d64.DiskName("GCR DISK").HiddenText("TEXT IN BAM").Files(90);
  return d64;
}

struct GcrCase {
  // Name of the case, used for test names and printing.
  const char* label;
  // Damage or changes applied to the G64 stream.
  std::function<void(G64Builder&)> shape;
  int lastEntry;          // -2: as the D64 lists it
  const char* readError;  // empty: none
};

void PrintTo(const GcrCase& c, std::ostream* os) { *os << c.label; }

// Each case is compared with the same disk loaded as a plain D64.
class G64Test : public ImageFormatsTest, public ::testing::WithParamInterface<GcrCase> {};

TEST_P(G64Test, ListsTrack18ByTheD64RulesUpToASectorThatDoesNotRead) {
  // Loads the source D64 first, so the expected listing comes from the D64 path and not from
  // stored text.
  const D64Builder d64 = ChainedD64();
  ASSERT_EQ(Load(d64.Bytes(), "disk.d64"), LoadOutcome::Loaded);
  // Copied before the G64 load overwrites the fixture's listing.
  const DirectoryListing asD64 = listing;
  G64Builder g64 = G64Builder::FromD64(d64.Bytes());
  GetParam().shape(g64);
  ASSERT_EQ(Load(g64.Bytes(), "disk.g64"), LoadOutcome::Loaded);
  EXPECT_EQ(listing.ReadError, GetParam().readError);
  // For -2, every visible part must match, hidden text and header included.
  if (GetParam().lastEntry == -2) {
    EXPECT_EQ(Shown(listing), Shown(asD64));
    return;
  }
  EXPECT_EQ(listing.LastEntry, GetParam().lastEntry);
  // Without its header block the disk shows no name and no free blocks.
  const bool headerRead = std::string_view(GetParam().readError).substr(0, 5) != "18/0:";
  EXPECT_EQ(listing.FooterLine.CodeDump(), headerRead ? asD64.FooterLine.CodeDump() : FooterCodes("0"));
  // Entries read before the failing sector must still show the same names.
  for (int k = 0; k <= listing.LastEntry; ++k)
    EXPECT_EQ(listing.Entries[static_cast<std::size_t>(k)].NameColumn.CodeDump(),
              asD64.Entries[static_cast<std::size_t>(k)].NameColumn.CodeDump());
}

// Rotations move the stream start so that a data block, a header block or a sync spans the track's
// end. The chain runs 1, 4, 7, 10, 13, so a fault in its first to fifth sector leaves 0, 8, 16, 24
// or 32 rows: LastEntry -1, 7, 15, 23, 31. Damage to sectors outside the chain changes nothing. A
// half-track count of 34 stops the table short of track 18.
INSTANTIATE_TEST_SUITE_P(
    Streams, G64Test,
    ::testing::Values(GcrCase{"Plain", [](G64Builder&) {}, -2, ""},
                      GcrCase{"WrappedDataBlock", [](G64Builder& g) { g.Rotate(200); }, -2, ""},
                      GcrCase{"WrappedHeaderBlock", [](G64Builder& g) { g.Rotate(6878 - 3); }, -2, ""},
                      GcrCase{"WrappedSync", [](G64Builder& g) { g.Rotate(6878 - 362 * 18 + 2); }, -2, ""},
                      GcrCase{"SyncsOffByteBoundaries", [](G64Builder& g) { g.ShiftBits(3).Rotate(1000); }, -2, ""},
                      GcrCase{"HalfTrackIgnored", [](G64Builder& g) { g.WithHalfTrack(); }, -2, ""},
                      GcrCase{"OtherSectorsDamaged",
                              [](G64Builder& g) { g.Fault(3, GcrFault::DataChecksum).Fault(18, GcrFault::Missing); },
                              -2, ""},
                      GcrCase{"MissingSector", [](G64Builder& g) { g.Fault(4, GcrFault::Missing); }, 7,
                              "18/4: header block not found (20, READ ERROR)"},
                      GcrCase{"DataChecksum", [](G64Builder& g) { g.Fault(1, GcrFault::DataChecksum); }, -1,
                              "18/1: data block checksum error (23, READ ERROR)"},
                      GcrCase{"HeaderChecksum", [](G64Builder& g) { g.Fault(7, GcrFault::HeaderChecksum); }, 15,
                              "18/7: header block checksum error (27, READ ERROR)"},
                      GcrCase{"NoDataBlock", [](G64Builder& g) { g.Fault(10, GcrFault::NoDataBlock); }, 23,
                              "18/10: data block not found (22, READ ERROR)"},
                      GcrCase{"BadGcrCode", [](G64Builder& g) { g.Fault(13, GcrFault::BadGcrCode); }, 31,
                              "18/13: GCR decoding error (24, READ ERROR)"},
                      GcrCase{"HeaderBlockMissing", [](G64Builder& g) { g.Fault(0, GcrFault::Missing); }, -1,
                              "18/0: header block not found (20, READ ERROR)"},
                      GcrCase{"TrackOutsideTheFile", [](G64Builder& g) { g.TrackOffset(0x7FFFFFF0); }, -1,
                              "18/0: the image holds no data for the track (21, READ ERROR)"},
                      GcrCase{"TrackLengthPastTheEnd",
                              [](G64Builder& g) { g.TrackOffset(static_cast<std::uint32_t>(g.Bytes().size() - 4)); },
                              -1, "18/0: the image holds no data for the track (21, READ ERROR)"},
                      GcrCase{"NoTableEntry", [](G64Builder& g) { g.TrackOffset(0); }, -1,
                              "18/0: the image holds no data for the track (21, READ ERROR)"},
                      GcrCase{"TooFewHalfTracks", [](G64Builder& g) { g.HalfTrackCount(34); }, -1,
                              "18/0: the image holds no data for the track (21, READ ERROR)"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ImageFormatsTest, G64OfNothingButSyncOrNoiseGivesAReadErrorNotAHang) {
  // All-ones, all-zeros and two alternating bit patterns, which hold no readable header; the load
  // must end with an error, not loop.
  for (const std::uint8_t fill : {0xFF, 0x00, 0x55, 0xAA}) {
    std::vector<std::uint8_t> g64 = G64Builder::FromD64(D64Builder().Bytes()).Bytes();
    // Overwrite track 18's stream in place.
    const std::uint32_t at = g64[148] | g64[149] << 8 | g64[150] << 16 | static_cast<std::uint32_t>(g64[151]) << 24;
    // Each stream starts with a 16-bit little-endian length; the fill starts after those two
    // bytes.
    const std::size_t size = g64[at] | g64[at + 1] << 8;
    std::fill_n(g64.begin() + at + 2, size, fill);
    ASSERT_EQ(Load(g64, "noise.g64"), LoadOutcome::Loaded);
    // The image still loads, but no directory entry is shown.
    EXPECT_EQ(listing.LastEntry, -1);
    EXPECT_FALSE(listing.ReadError.empty()) << static_cast<int>(fill);
  }
}

TEST_F(ImageFormatsTest, G64OfEachSampleDiskListsAsThatDisk) {
  const std::vector<std::string> disks = test::CorpusDisks();
  // Skips when no sample disks are available, instead of failing.
  if (disks.empty()) GTEST_SKIP() << "sample corpus not found (VELMARINE_CORPUS_DIR)";
  for (const std::string& disk : disks) {
    // The raw bytes are kept so that the same disk can be rebuilt as a G64.
    const std::vector<std::uint8_t> d64 = ReadFile(disk);
    // The sample's own listing, loaded as a D64, is the expected result.
    ASSERT_EQ(loader.LoadDisk(disk, listing), LoadOutcome::Loaded) << disk;
    const std::string expected = Shown(listing);
    ASSERT_EQ(Load(G64Builder::FromD64(d64).Bytes(), "sample.g64"), LoadOutcome::Loaded) << disk;
    EXPECT_EQ(Shown(listing), expected) << disk;
  }
}

// --- streams (archive members) ---

class StreamSource : public DiskImageSource {
 public:
  // Image bytes keyed by the path a load asks for.
  std::map<std::string, std::vector<std::uint8_t>> images;
  // Bytes handed to the region per Take call; tests change it between loads.
  std::size_t block = 1000;
  // Hands the image over in block-sized chunks at increasing offsets, with a shorter last chunk.
  // For example, 2500 bytes with a block of 1000 give chunks at 0, 1000 and 2000 of 1000, 1000 and
  // 500 bytes. A path not in the map gives NotFound, and an empty image makes no Take calls but
  // still returns Loaded.
  LoadOutcome ReadRegion(const std::string& path, ImageRegion& region) override {
    const auto it = images.find(path);
    if (it == images.end()) return LoadOutcome::NotFound;
    const std::vector<std::uint8_t>& bytes = it->second;
    for (std::size_t at = 0; at < bytes.size(); at += block)
      region.Take(static_cast<std::int64_t>(at),
                  std::span<const std::uint8_t>(bytes).subspan(at, std::min(block, bytes.size() - at)));
    return LoadOutcome::Loaded;
  }
};

TEST_F(ImageFormatsTest, AStreamedImageListsAsItsFile) {
  D64Builder d64;
  d64.Files(20);
  // One image of each format besides D64, including a rotated G64 stream.
  const std::map<std::string, std::vector<std::uint8_t>> images = {
      {"disk.d71", D71Builder().Bytes()},
      {"disk.d81", D81Builder().Files(100).Bytes()},
      {"disk.g64", G64Builder::FromD64(d64.Bytes()).Rotate(3000).Bytes()},
      {"disk.t64", T64Builder().TapeName("STREAMED").File("ONE", 3000).File("TWO", 10).Bytes()},
  };
  StreamSource source;
  loader.SetImageSource(&source);
  // Chunk sizes range from a single byte, which splits every field, up to 1 << 20 bytes.
  for (const std::size_t block : {std::size_t{1}, std::size_t{500}, std::size_t{65536}, std::size_t{1} << 20}) {
    source.block = block;
    for (const auto& [name, bytes] : images) {
      // Loading the plain file first gives the expected listing for the streamed copy.
      ASSERT_EQ(Load(bytes, name), LoadOutcome::Loaded) << name;
      const std::string fromFile = Shown(listing);
      // The archive path is registered only in the source, so the next load is served from its
      // chunks.
      source.images["archive.zip/" + name] = bytes;
      ASSERT_EQ(loader.LoadDisk("archive.zip/" + name, listing), LoadOutcome::Loaded) << name;
      EXPECT_EQ(Shown(listing), fromFile) << name << " in blocks of " << block;
    }
  }
}

// D64 bytes behind a .d81 or .t64 name are declined with the same format-specific outcome as a
// file of that name.
TEST_F(ImageFormatsTest, AStreamThatDoesNotHoldItsFormatIsDeclined) {
  StreamSource source;
  source.images["a.zip/x.d81"] = D64Builder().Bytes();
  source.images["a.zip/x.t64"] = D64Builder().Bytes();
  loader.SetImageSource(&source);
  EXPECT_EQ(loader.LoadDisk("a.zip/x.d81", listing), NotOfFormat(ImageFormat::D81));
  EXPECT_EQ(loader.LoadDisk("a.zip/x.t64", listing), NotOfFormat(ImageFormat::T64));
}

}  // namespace
}  // namespace velmarine
