#include <sys/stat.h>

#include <gtest/gtest.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "disk/disk_loader.h"
#include "support/d64_builder.h"
#include "support/shown_names.h"

using namespace velmarine::disk;
using namespace velmarine::text;

namespace velmarine {
namespace {

using test::D64Builder;
using test::ShownNames;
using test::TempDir;

std::string Codes(const ListingLine& line) { return line.CodeDump(); }

// Records what the loader tells the window.
struct RecordingObserver : DiskObserver {
  std::vector<std::string> events;
  void HiddenTextChanged(const std::string& text) override { events.push_back("hidden:" + text); }
  void DiskShown(const std::string& path, const std::string& readError) override {
    events.push_back("shown:" + path + (readError.empty() ? "" : " " + readError));
  }
};

class DiskLoaderTest : public ::testing::Test {
 protected:
  TempDir dir{"disk-loader"};
  DiskLoader loader;
  DirectoryListing listing;

  LoadOutcome Load(const D64Builder& image, const std::string& name = "disk.d64") {
    return loader.LoadDisk(image.WriteTo(dir.File(name)), listing);
  }
};

TEST_F(DiskLoaderTest, FreshlyFormattedDiskShowsOneAtSignEntryAnd664BlocksFree) {
  ASSERT_EQ(Load(D64Builder()), LoadOutcome::Loaded);
  EXPECT_EQ(listing.LastEntry, 0);
  EXPECT_FALSE(listing.NoEntryRows);
  EXPECT_EQ(Codes(listing.Entries[0].BlocksColumn), "048.096.096");
  EXPECT_EQ(Codes(listing.Entries[0].NameColumn),
            "034.000.000.000.000.000.000.000.000.000.000.000.000.000.000.000.000.034");
  EXPECT_EQ(Codes(listing.Entries[0].TypeColumn), "045.045.045.096");
  EXPECT_EQ(Codes(listing.FooterLine), "054.054.052.096.002.012.015.003.011.019.096.006.018.005.005.046.096.096");
}

TEST_F(DiskLoaderTest, HeaderLineShowsNameIdAndDosTypeInReverseVideo) {
  D64Builder image;
  image.DiskName("TEST").DiskId("AB\xA0"
                                "2A");
  ASSERT_EQ(Load(image), LoadOutcome::Loaded);
  std::string expected = "048.032.162.148.133.147.148";
  for (int i = 0; i < 12; ++i) expected += ".224";
  expected += ".162.160.129.130.224.178.129";
  EXPECT_EQ(Codes(listing.HeaderLine), expected);
  EXPECT_EQ(listing.HeaderLine.size(), 26u);
}

TEST_F(DiskLoaderTest, PrgEntryGetsQuotesBlanksAndTypeLabel) {
  D64Builder image;
  image.Entry(1, 0, 0x82, "HELLO", 12);
  ASSERT_EQ(Load(image), LoadOutcome::Loaded);
  ASSERT_EQ(listing.LastEntry, 0);
  EXPECT_EQ(Codes(listing.Entries[0].TypeColumn), "016.018.007.096");
  EXPECT_EQ(Codes(listing.Entries[0].BlocksColumn), "049.050.096");
  std::string name = "034.008.005.012.012.015.034";
  for (int i = 0; i < 11; ++i) name += ".096";
  EXPECT_EQ(Codes(listing.Entries[0].NameColumn), name);
}

struct BlocksCase {
  std::uint16_t blocks;
  const char* column;
};

void PrintTo(const BlocksCase& c, std::ostream* os) { *os << c.blocks << " blocks, column " << c.column; }

class BlocksColumnTest : public DiskLoaderTest, public ::testing::WithParamInterface<BlocksCase> {};

TEST_P(BlocksColumnTest, ShowsBothBytesLeftAligned) {
  D64Builder image;
  image.Entry(1, 0, 0x82, "X", GetParam().blocks);
  ASSERT_EQ(Load(image), LoadOutcome::Loaded);
  EXPECT_EQ(Codes(listing.Entries[0].BlocksColumn), GetParam().column);
  EXPECT_EQ(listing.Entries[0].Record.Blocks, GetParam().blocks);
}

INSTANTIATE_TEST_SUITE_P(Counts, BlocksColumnTest,
                         ::testing::Values(BlocksCase{0, "048.096.096"}, BlocksCase{7, "055.096.096"},
                                           BlocksCase{9, "057.096.096"}, BlocksCase{10, "049.048.096"},
                                           BlocksCase{42, "052.050.096"}, BlocksCase{105, "049.048.053"},
                                           BlocksCase{255, "050.053.053"}, BlocksCase{256, "050.053.054"},
                                           BlocksCase{300, "051.048.048"}, BlocksCase{344, "051.052.052"},
                                           BlocksCase{611, "054.049.049"}, BlocksCase{664, "054.054.052"},
                                           BlocksCase{999, "057.057.057"}, BlocksCase{1000, "049.048.048.048"},
                                           BlocksCase{65535, "054.053.053.051.053"}),
                         [](const auto& info) { return "Blocks" + std::to_string(info.param.blocks); });

struct TypeCase {
  std::uint8_t type;
  const char* label;  // the type column as a drive lists the byte
};

void PrintTo(const TypeCase& c, std::ostream* os) {
  *os << "type byte " << static_cast<int>(c.type) << ", label " << c.label;
}

class TypeColumnTest : public DiskLoaderTest, public ::testing::WithParamInterface<TypeCase> {};

// Every type byte but 0 is an entry the drive lists: letters from the low
// nibble, "*" when the file was not closed, "<" when it is locked; the
// entries after it still show.
TEST_P(TypeColumnTest, LabelsEveryTypeByteAndListsTheEntriesAfterIt) {
  D64Builder image;
  for (int k = 0; k < 5; ++k) image.Entry(1, k, 0x82, "F", 1);
  image.Entry(1, 5, GetParam().type, "X", 1);
  image.Entry(1, 6, 0x82, "AFTER", 1);
  ASSERT_EQ(Load(image), LoadOutcome::Loaded);
  EXPECT_EQ(listing.LastEntry, 6);  // the unused slot 7 is skipped
  EXPECT_EQ(Codes(listing.Entries[5].TypeColumn), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(Types, TypeColumnTest,
                         ::testing::Values(TypeCase{0x00, "045.045.045.096"}, TypeCase{0x80, "004.005.012.096"},
                                           TypeCase{0x81, "019.005.017.096"}, TypeCase{0x82, "016.018.007.096"},
                                           TypeCase{0x83, "021.019.018.096"}, TypeCase{0x84, "018.005.012.096"},
                                           TypeCase{0xC0, "004.005.012.060"}, TypeCase{0xC1, "019.005.017.060"},
                                           TypeCase{0xC2, "016.018.007.060"}, TypeCase{0xC3, "021.019.018.060"},
                                           TypeCase{0xC4, "018.005.012.060"}, TypeCase{0x01, "042.019.005.017.096"},
                                           TypeCase{0x02, "042.016.018.007.096"}, TypeCase{0x03, "042.021.019.018.096"},
                                           TypeCase{0x04, "042.018.005.012.096"}, TypeCase{0x05, "042.063.063.063.096"},
                                           TypeCase{0x07, "042.063.063.063.096"}, TypeCase{0x0F, "042.063.063.063.096"},
                                           TypeCase{0x41, "042.019.005.017.060"}, TypeCase{0x42, "042.016.018.007.060"},
                                           TypeCase{0x85, "063.063.063.096"}, TypeCase{0x8F, "063.063.063.096"},
                                           TypeCase{0xA2, "016.018.007.096"}, TypeCase{0xC5, "063.063.063.060"},
                                           TypeCase{0xFF, "063.063.063.060"}),
                         [](const auto& info) {
                           char name[8];
                           std::snprintf(name, sizeof name, "Type%02X", info.param.type);
                           return std::string(name);
                         });

TEST_F(DiskLoaderTest, NameFillingAllSixteenBytesGetsClosingQuoteAppended) {
  D64Builder image;
  image.Entry(1, 0, 0x82, "ABCDEFGHIJKLMNOP", 1);
  ASSERT_EQ(Load(image), LoadOutcome::Loaded);
  const ListingLine& name = listing.Entries[0].NameColumn;
  ASSERT_EQ(name.size(), 18u);
  EXPECT_EQ(name[0], 34);
  EXPECT_EQ(name[1], 1);
  EXPECT_EQ(name[17], 34);
}

struct PetsciiCase {
  std::uint8_t byte;
  std::uint16_t code;  // the screen code of the glyph a C64 prints for it
};

void PrintTo(const PetsciiCase& c, std::ostream* os) { *os << "byte " << static_cast<int>(c.byte); }

class PetsciiMappingTest : public DiskLoaderTest, public ::testing::WithParamInterface<PetsciiCase> {};

// The name and the header show a byte as the C64 prints it: 0x60-0x7F as the
// graphics of 0xC0-0xDF and 0xFF as pi; the header in reverse video.
TEST_P(PetsciiMappingTest, NamesAndHeaderShowTheGlyphTheC64Prints) {
  const std::string bytes{'A', static_cast<char>(GetParam().byte), 'B'};
  D64Builder image;
  image.DiskName(bytes).Entry(1, 0, 0x82, bytes, 1);
  ASSERT_EQ(Load(image), LoadOutcome::Loaded);
  const ListingLine& name = listing.Entries[0].NameColumn;
  EXPECT_EQ(name[1], 1);
  // Only the padding byte 0xA0 takes the closing quote: a 0xE0 prints as the
  // same blank but is part of the name.
  EXPECT_EQ(name[2], GetParam().code);
  EXPECT_EQ(name[3], 2);
  // The header: "0", a blank, the reverse quote, then the name in reverse video.
  EXPECT_EQ(listing.HeaderLine[3], 129);
  EXPECT_EQ(listing.HeaderLine[4], GetParam().byte == 0x80 ? 320 : GetParam().code + 128);
  EXPECT_EQ(listing.HeaderLine[5], 130);
}

INSTANTIATE_TEST_SUITE_P(Edges, PetsciiMappingTest,
                         ::testing::Values(PetsciiCase{0x20, 32}, PetsciiCase{0x3F, 63}, PetsciiCase{0x40, 0},
                                           PetsciiCase{0x5F, 31}, PetsciiCase{0x60, 64}, PetsciiCase{0x61, 65},
                                           PetsciiCase{0x7F, 95}, PetsciiCase{0x80, 192}, PetsciiCase{0xBF, 127},
                                           PetsciiCase{0xC0, 64}, PetsciiCase{0xDF, 95}, PetsciiCase{0xE0, 96},
                                           PetsciiCase{0xE1, 97}, PetsciiCase{0xFE, 126}, PetsciiCase{0xFF, 94}),
                         [](const auto& info) {
                           char name[8];
                           std::snprintf(name, sizeof name, "Byte%02X", info.param.byte);
                           return std::string(name);
                         });

TEST_F(DiskLoaderTest, HeaderByte0x80ShowsAs320) {
  D64Builder image;
  image.DiskName("\x80");
  ASSERT_EQ(Load(image), LoadOutcome::Loaded);
  EXPECT_EQ(listing.HeaderLine[3], 320);
}

// "FILE<first>" to "FILE<last>".
std::vector<std::string> Files(int first, int last) {
  std::vector<std::string> names;
  for (int n = first; n <= last; ++n) names.push_back("FILE" + std::to_string(n));
  return names;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct ChainCase {
  std::string name;
  std::function<void(D64Builder&)> shape;
  std::vector<std::string> shown;
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class DirectoryChainTest : public DiskLoaderTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(DirectoryChainTest, ListsTheEntriesOfTheChainInChainOrder) {
  D64Builder image;
  GetParam().shape(image);
  ASSERT_EQ(Load(image), LoadOutcome::Loaded);
  EXPECT_EQ(ShownNames(listing), GetParam().shown);
  EXPECT_FALSE(listing.NoEntryRows);
}

std::vector<ChainCase> UsualChains() {
  std::vector<ChainCase> cases;
  for (int files : {1, 7, 8, 9, 16, 47, 48, 49, 56, 88, 89, 95, 96, 97, 120, 136, 143, 144})
    cases.push_back({"Files" + std::to_string(files), [files](D64Builder& d) { d.Files(files); }, Files(1, files)});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(UsualOrder, DirectoryChainTest, ::testing::ValuesIn(UsualChains()),
                         [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Chains, DirectoryChainTest,
    ::testing::Values(ChainCase{"InSequence",
                                [](D64Builder& d) {
                                  d.FilesInChain({1, 2, 3, 4}, 30);
                                },
                                Files(1, 30)},
                      ChainCase{"InterleaveEight",
                                [](D64Builder& d) {
                                  d.FilesInChain({1, 9, 17}, 20);
                                },
                                Files(1, 20)},
                      ChainCase{"AllEighteenBackwards",
                                [](D64Builder& d) {
                                  d.FilesInChain({1, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}, 144);
                                },
                                Files(1, 144)},
                      ChainCase{"LoopBackToAnEarlierSector",
                                [](D64Builder& d) {
                                  d.FilesInChain({1, 4, 7}, 24).SectorLink(7, 18, 4);
                                },
                                Files(1, 24)},
                      ChainCase{"LoopBackToTheFirstSector",
                                [](D64Builder& d) {
                                  d.FilesInChain({1, 4}, 16).SectorLink(4, 18, 1);
                                },
                                Files(1, 16)},
                      ChainCase{"SectorLinkedToItself",
                                [](D64Builder& d) { d.FilesInChain({1}, 8).SectorLink(1, 18, 1); }, Files(1, 8)},
                      ChainCase{"LinkPastSector18",
                                [](D64Builder& d) {
                                  d.FilesInChain({1, 4}, 16).SectorLink(1, 18, 19);
                                },
                                Files(1, 8)},
                      ChainCase{"LinkOffTrack18",
                                [](D64Builder& d) {
                                  d.FilesInChain({1, 4}, 16).SectorLink(1, 19, 4);
                                },
                                Files(1, 8)},
                      ChainCase{"LastLinkZeroZeroEndsTheChain",
                                [](D64Builder& d) {
                                  d.FilesInChain({1, 2}, 16).SectorLink(1, 0, 0);
                                },
                                Files(1, 8)},
                      ChainCase{"StartLinkZeroZeroIgnored", [](D64Builder& d) { d.Files(10).StartLink(0, 0); },
                                Files(1, 10)},
                      ChainCase{"StartLinkElsewhereIgnored",
                                [](D64Builder& d) {
                                  d.FilesInChain({1, 4}, 12).Entry(9, 0, 0x82, "NOT LISTED", 1).StartLink(18, 9);
                                },
                                Files(1, 12)},
                      ChainCase{"EmptiedSlotsAreSkipped",
                                [](D64Builder& d) {
                                  d.Files(20);
                                  for (int i = 0; i < 32 - 2; ++i)
                                    d.At(D64Builder::SectorOffset(4) + 32 * 2 + 2 + i) = 0;
                                  for (int i = 0; i < 32 - 2; ++i)
                                    d.At(D64Builder::SectorOffset(1) + 32 * 7 + 2 + i) = 0;
                                },
                                Files(1, 7) + Files(9, 10) + Files(12, 20)},
                      ChainCase{"EmptiedFirstSectorLeavesOneRow",
                                [](D64Builder& d) {
                                  d.FilesInChain({1, 4}, 16);
                                  for (int i = 0; i < 8 * 32; ++i)
                                    if (i % 32 >= 2) d.At(D64Builder::SectorOffset(1) + i) = 0;
                                },
                                std::vector<std::string>{"@@@@@@@@@@@@@@@@"} + Files(9, 16)}),
    [](const auto& info) { return info.param.name; });

TEST_F(DiskLoaderTest, ScratchedEntriesAfterAnEmptiedSlotStillShow) {
  D64Builder image;
  image.Entry(1, 0, 0x82, "LIVE", 3).Entry(1, 2, 0x00, "SCRATCHED", 0).Entry(1, 3, 0x81, "DATA", 1);
  ASSERT_EQ(Load(image), LoadOutcome::Loaded);
  EXPECT_EQ(ShownNames(listing), (std::vector<std::string>{"LIVE", "SCRATCHED", "DATA"}));
  EXPECT_EQ(Codes(listing.Entries[1].TypeColumn), "045.045.045.096");
}

TEST_F(DiskLoaderTest, AnEntryOfAnUnusualTypeInALaterSectorKeepsTheRestOfTheListing) {
  D64Builder image;
  image.Files(20).Entry(4, 2, 0x8F, "ART", 0);
  ASSERT_EQ(Load(image), LoadOutcome::Loaded);
  EXPECT_EQ(ShownNames(listing), Files(1, 10) + std::vector<std::string>{"ART"} + Files(12, 20));
}

TEST_F(DiskLoaderTest, ShorterDiskLeavesNothingOfTheLongerOneBehind) {
  for (const int files : {144, 3, 100, 1}) {
    D64Builder image;
    image.Files(files);
    ASSERT_EQ(Load(image, "disk" + std::to_string(files) + ".d64"), LoadOutcome::Loaded);
    ASSERT_EQ(listing.LastEntry, files - 1);
    for (std::size_t k = static_cast<std::size_t>(files); k < listing.Entries.size(); ++k) {
      const DirectoryEntry& e = listing.Entries[k];
      ASSERT_TRUE(e.NameColumn.empty() && e.BlocksColumn.empty() && e.TypeColumn.empty())
          << "slot " << k << " after " << files << " files";
    }
  }
}

TEST(DirectoryListingClear, EmptiesFilledSlotsAlsoPastLastEntry) {
  DirectoryListing listing;
  listing.HeaderLine.push_back(48);
  listing.FooterLine.push_back(48);
  for (std::size_t k = 0; k < 5; ++k) {
    listing.Entries[k].NameColumn.push_back(34);
    listing.Entries[k].BlocksColumn.push_back(48);
    listing.Entries[k].TypeColumn.push_back(16);
  }
  listing.Entries[3].NameColumn.clear();  // a slot with only some columns filled still counts
  listing.LastEntry = 1;
  listing.NoEntryRows = true;
  listing.Clear();
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_TRUE(listing.Entries[k].NameColumn.empty()) << k;
    EXPECT_TRUE(listing.Entries[k].BlocksColumn.empty()) << k;
    EXPECT_TRUE(listing.Entries[k].TypeColumn.empty()) << k;
  }
  EXPECT_TRUE(listing.HeaderLine.empty());
  EXPECT_TRUE(listing.FooterLine.empty());
  EXPECT_EQ(listing.LastEntry, -1);
  EXPECT_FALSE(listing.NoEntryRows);
}

TEST_F(DiskLoaderTest, HiddenTextShowsControlBytesAsBlanksAndIsTrimmed) {
  D64Builder image;
  image.HiddenText(std::string("  HI\x0DTHERE\x00\xE9  ", 14));
  for (int i = 14; i < 89; ++i) image.At(91559 + static_cast<std::size_t>(i)) = ' ';
  ASSERT_EQ(Load(image), LoadOutcome::Loaded);
  EXPECT_EQ(listing.HiddenText, "HI THERE \xC3\xA9");
  image.HiddenText(std::string(89, '\0'));
  ASSERT_EQ(Load(image), LoadOutcome::Loaded);
  EXPECT_EQ(listing.HiddenText, "");
}

TEST_F(DiskLoaderTest, FreeCountLeavesOutTheDirectoryTrackAndShowsFirstThreeDigits) {
  D64Builder image;
  image.FreeCount(18, 0).FreeCount(35, 0);  // 664 - 17 on track 35
  ASSERT_EQ(Load(image), LoadOutcome::Loaded);
  EXPECT_EQ(listing.FooterLine.CodeDump().substr(0, 11), "054.052.055");
  image.FreeCount(18, 200);
  ASSERT_EQ(Load(image), LoadOutcome::Loaded);
  EXPECT_EQ(listing.FooterLine.CodeDump().substr(0, 11), "054.052.055");
  for (int t = 1; t <= 35; ++t) image.FreeCount(t, 0);
  ASSERT_EQ(Load(image), LoadOutcome::Loaded);
  EXPECT_EQ(listing.FooterLine.CodeDump().substr(0, 8), "048.096.");  // "0 BLOCKS"
  EXPECT_EQ(listing.FooterLine.size(), 16u);
  image.FreeCount(1, 7);
  ASSERT_EQ(Load(image), LoadOutcome::Loaded);
  EXPECT_EQ(listing.FooterLine.CodeDump().substr(0, 8), "055.096.");
  for (int t = 1; t <= 35; ++t) image.FreeCount(t, 255);
  ASSERT_EQ(Load(image), LoadOutcome::Loaded);  // 8670 shows as 867
  EXPECT_EQ(listing.FooterLine.CodeDump().substr(0, 12), "056.054.055.");
}

TEST_F(DiskLoaderTest, ObserverHearsHiddenTextThenPath) {
  D64Builder image;
  image.HiddenText("SECRET");
  RecordingObserver observer;
  const std::string path = image.WriteTo(dir.File("game.d64"));
  ASSERT_EQ(loader.LoadDisk(path, listing, observer), LoadOutcome::Loaded);
  ASSERT_EQ(observer.events.size(), 2u);
  EXPECT_EQ(observer.events[0], "hidden:SECRET");
  EXPECT_EQ(observer.events[1], "shown:" + path);
}

TEST_F(DiskLoaderTest, DeclinedLoadsLeaveTheListingAndTheWindowUntouched) {
  D64Builder good;
  good.Entry(1, 0, 0x82, "KEEP ME", 5).HiddenText("OLD");
  ASSERT_EQ(Load(good), LoadOutcome::Loaded);
  const std::string before = listing.Entries[0].NameColumn.CodeDump();

  D64Builder small;
  small.Size(99999);
  std::filesystem::create_directory(dir.File("folder.d64"));
  struct Case {
    std::string path;
    LoadOutcome outcome;
  } cases[] = {
      {small.WriteTo(dir.File("small.d64")), LoadOutcome::TooSmall},
      {dir.File("missing.d64"), LoadOutcome::NotFound},
      {dir.File("folder.d64"), LoadOutcome::IsDirectory},
      {"", LoadOutcome::BlankPath},
      {"   ", LoadOutcome::BlankPath},
  };
  for (const Case& c : cases) {
    RecordingObserver observer;
    EXPECT_EQ(loader.LoadDisk(c.path, listing, observer), c.outcome) << c.path;
    EXPECT_TRUE(observer.events.empty()) << c.path;
    EXPECT_EQ(listing.Entries[0].NameColumn.CodeDump(), before) << c.path;
    EXPECT_EQ(listing.HiddenText, "OLD\xC2\xA0");  // the 0xA0 after it is no blank
    EXPECT_EQ(listing.LastEntry, 0);
  }
}

TEST_F(DiskLoaderTest, FileOfExactly100000BytesIsDecoded) {
  D64Builder image;
  image.Entry(1, 0, 0x81, "SHORT", 2).Size(100000);
  ASSERT_EQ(Load(image), LoadOutcome::Loaded);
  EXPECT_EQ(listing.LastEntry, 0);
}

TEST_F(DiskLoaderTest, FortyTrackImageListsLikeItsThirtyFiveTrackTwin) {
  D64Builder image;
  image.Files(20).DiskName("TWINS");
  ASSERT_EQ(Load(image), LoadOutcome::Loaded);
  const DirectoryListing thirtyFive = listing;
  image.Size(196608);
  ASSERT_EQ(Load(image, "forty.d64"), LoadOutcome::Loaded);
  EXPECT_EQ(listing.HeaderLine, thirtyFive.HeaderLine);
  EXPECT_EQ(listing.FooterLine, thirtyFive.FooterLine);
  ASSERT_EQ(listing.LastEntry, thirtyFive.LastEntry);
  for (int k = 0; k <= listing.LastEntry; ++k)
    EXPECT_EQ(listing.Entries[k].NameColumn, thirtyFive.Entries[k].NameColumn);
}

TEST_F(DiskLoaderTest, FifoIsDeclinedWithoutHanging) {
  const std::string fifo = dir.File("pipe.d64");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(loader.LoadDisk(fifo, listing), LoadOutcome::NotRegular);
  EXPECT_EQ(DescribeOutcome(LoadOutcome::NotRegular), "not a regular file");
}

TEST_F(DiskLoaderTest, RecordsKeepTheRawBytesBesideTheColumns) {
  D64Builder image;
  image.DiskName("TEST").DiskId("AB\xA0"
                                "2A");
  image.Entry(1, 0, 0xC2, "LOCKED", 300);  // the column shows the low byte only
  ASSERT_EQ(Load(image), LoadOutcome::Loaded);

  const std::array<std::uint8_t, 16> diskName = {'T',  'E',  'S',  'T',  0xA0, 0xA0, 0xA0, 0xA0,
                                                 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0};
  EXPECT_EQ(listing.Header.NameBytes, diskName);
  EXPECT_EQ(listing.Header.IdBytes, (std::array<std::uint8_t, 5>{'A', 'B', 0xA0, '2', 'A'}));

  const EntryRecord& entry = listing.Entries[0].Record;
  EXPECT_EQ(entry.TypeByte, 0xC2);
  EXPECT_EQ(entry.Blocks, 300);
  EXPECT_EQ(Codes(listing.Entries[0].BlocksColumn), "051.048.048");
  const std::array<std::uint8_t, 16> entryName = {'L',  'O',  'C',  'K',  'E',  'D',  0xA0, 0xA0,
                                                  0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0};
  EXPECT_EQ(entry.NameBytes, entryName);
  EXPECT_EQ(listing.BlocksFree, 664);

  for (int t = 1; t <= 35; ++t) image.FreeCount(t, 255);
  ASSERT_EQ(Load(image), LoadOutcome::Loaded);
  EXPECT_EQ(listing.BlocksFree, 34 * 255) << "the whole count, where the footer shows three digits";
}

}  // namespace
}  // namespace velmarine
