// A listing holds what the drive lists: every entry whose type byte is not
// 0, the name up to the first 0xA0, a chain followed to any track, every
// digit of blocks free, the sectors an error table marks unreadable, the
// extra tracks of a 40-track disk.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "disk/disk_loader.h"
#include "disk/image_region.h"
#include "render/glyph_images.h"
#include "render/listing_renderer.h"
#include "support/d64_builder.h"
#include "support/image_builders.h"
#include "support/shown_names.h"

using namespace velmarine::disk;
using namespace velmarine::render;
using namespace velmarine::text;

namespace velmarine {
namespace {

using test::D64Builder;
using test::D71Builder;
using test::D81Builder;
using test::TempDir;
using test::WriteDirectorySector;

// Sector offsets counted here from the zone table, not by the loader's geometry.
std::size_t D64Offset(int track, int sector) {
  std::size_t offset = 0;
  // Sums whole tracks before the wanted one, using 21 sectors for tracks 1-17, 19 for 18-24, 18
  // for 25-30 and 17 from 31 on, so tracks 36-40 of a 40-track image count 17 each. For 18/1: 17
  // tracks × 21 × 256 = 91392, plus 256 for sector 1, gives 91648.
  for (int t = 1; t < track; ++t) offset += (t <= 17 ? 21 : t <= 24 ? 19 : t <= 30 ? 18 : 17) * 256u;
  return offset + 256u * static_cast<std::size_t>(sector);
}

// Every track has 40 sectors and tracks count from 1, so 40/3 sits at (39 × 40 + 3) × 256 =
// 400128.
std::size_t D81Offset(int track, int sector) { return (static_cast<std::size_t>(track - 1) * 40 + sector) * 256u; }

// Names FILE<first> through FILE<last>, both ends included. The chain cases expect eight names per
// directory sector, so a chain of n sectors expects Files(1, 8n).
std::vector<std::string> Files(int first, int last) {
  std::vector<std::string> names;
  for (int n = first; n <= last; ++n) names.push_back("FILE" + std::to_string(n));
  return names;
}

// The type column as the text exports run it together.
std::string TypeText(const ListingLine& column) {
  // Codes 1-26 become A-Z, 96 becomes a blank, and any other code is taken as its own character.
  // For example {16, 18, 7, 96} gives "PRG", once the trailing blank is dropped below.
  std::string text;
  for (const std::uint16_t code : column) {
    if (code >= 1 && code <= 26) {
      text += static_cast<char>('A' + code - 1);
    } else if (code == 96) {
      text += ' ';
    } else {
      text += static_cast<char>(code);  // * - < ?
    }
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Each test gets its own temporary directory, loader and listing. Load fills the fixture's
// listing, which the test bodies then inspect.
class DriveRulesTest : public ::testing::Test {
 protected:
  TempDir dir{"drive-rules"};
  DiskLoader loader;
  DirectoryListing listing;

  // Loads the image from a file (read in windows) and from a stream (kept
  // whole), and checks both list alike.
  LoadOutcome Load(const std::vector<std::uint8_t>& bytes, const std::string& name) {
    // The image is written to disk under the given name so that the file path of the loader is
    // exercised.
    const LoadOutcome fromFile = loader.LoadDisk(test::WriteBytes(bytes, dir.File(name)), listing);
    // The stream path gets the whole image as one region starting at offset 0.
    ImageRegion region;
    region.Reset(FormatToRead(name));
    region.Take(0, bytes);
    DirectoryListing streamed;
    // A separate loader and listing keep the second load from seeing anything left by the first.
    DiskLoader other;
    EXPECT_EQ(other.LoadDiskFromRegion(name, region, streamed), fromFile) << name;
    // Listing contents are compared only after a successful load; on failure only the outcomes
    // must agree.
    if (fromFile == LoadOutcome::Loaded) {
      EXPECT_EQ(test::ShownNames(streamed), test::ShownNames(listing)) << name << " streamed";
      EXPECT_EQ(streamed.ReadError, listing.ReadError) << name << " streamed";
      EXPECT_EQ(streamed.FooterLine, listing.FooterLine) << name << " streamed";
    }
    return fromFile;
  }
};

// --- type bytes ---

struct TypeCase {
  const char* Format;
  std::uint8_t Type;
  const char* Text;  // as the text exports write it
};

// Lets gtest name a failing case by its format and its type in decimal.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.Format << " type " << static_cast<int>(c.Type); }

class TypeByteTest : public DriveRulesTest, public ::testing::WithParamInterface<TypeCase> {};

// X carries the byte under test and Y the closed, unlocked byte beside it. AFTER, typed 0x82,
// shows whether listing carries on past both. The D71 entries are written through Side1.
std::vector<std::uint8_t> ImageWithTypes(const std::string& format, std::uint8_t first, std::uint8_t second) {
  if (format == "d81") {
    D81Builder d81;
    d81.Entry(3, 0, first, "X", 1).Entry(3, 1, second, "Y", 1).Entry(3, 2, 0x82, "AFTER", 1);
    return d81.Bytes();
  }
  if (format == "d71") {
    D71Builder d71;
    d71.Side1().Entry(1, 0, first, "X", 1).Entry(1, 1, second, "Y", 1).Entry(1, 2, 0x82, "AFTER", 1);
    return d71.Bytes();
  }
  D64Builder d64;
  d64.Entry(1, 0, first, "X", 1).Entry(1, 1, second, "Y", 1).Entry(1, 2, 0x82, "AFTER", 1);
  return d64.Bytes();
}

// The entry is listed with its type text and the entries after it follow; in
// the picture the letters stand in the column of a closed file's letters,
// the "*" in the cell before them and the "<" in the cell after.
TEST_P(TypeByteTest, ListsTheEntryWithItsTypeAndKeepsTheLettersInTheirColumn) {
  const TypeCase& c = GetParam();
  // Beside it, a closed and unlocked file of the same letters.
  const auto closed = static_cast<std::uint8_t>((c.Type | 0x80) & ~0x40);
  ASSERT_EQ(Load(ImageWithTypes(c.Format, c.Type, closed), std::string("types.") + c.Format), LoadOutcome::Loaded);
  ASSERT_EQ(test::ShownNames(listing), (std::vector<std::string>{"X", "Y", "AFTER"}));
  EXPECT_EQ(TypeText(listing.Entries[0].TypeColumn), c.Text);
  // Type 0 is checked only for its "---" text and is not rendered.
  if (c.Type == 0) return;

  GlyphImages glyphs = LoadGlyphImages();
  Picture picture;
  ASSERT_TRUE(RenderListing("types", listing, ViewSettings{}, glyphs, picture));
  const ListingGeometry g = ListingGeometryOf(listing, ViewSettings{});
  // Copies one cell's pixels so two cells can be compared whole. Row 1 holds X and row 2 holds Y.
  const auto cell = [&](int row, int column) {
    std::vector<Rgb> pixels;
    for (int y = 0; y < g.CellSize; ++y)
      for (int x = 0; x < g.CellSize; ++x) pixels.push_back(picture.Pixel(g.CellX(column) + x, g.CellY(row) + y));
    return pixels;
  };
  // Y is closed, so its cell 23 is the reference blank for both the splat and the lock checks.
  const auto blank = cell(2, 23);  // the blank before a closed file's letters
  // Cells 24-26 of X must match Y's pixel for pixel, whatever the splat or lock bits do.
  for (int column = 24; column <= 26; ++column) EXPECT_EQ(cell(1, column), cell(2, column)) << "letter " << column;
  // With 0x41, bit 7 is clear, so the splat's cell must differ from the blank. With 0xC2 it must
  // equal the blank.
  EXPECT_EQ(cell(1, 23) != blank, (c.Type & 0x80) == 0) << "the splat's cell";
  // With 0x41, bit 6 is set, so cell 27 must hold the lock and differ from the blank.
  EXPECT_EQ(cell(1, 27) != blank, (c.Type & 0x40) != 0) << "the lock's cell";
}

std::vector<TypeCase> TypeCases() {
  struct Row {
    std::uint8_t Type;
    const char* D64;
    const char* D81;
  };
  static constexpr Row kRows[] = {
      {0x00, "---", "---"},   {0x01, "*SEQ", "*SEQ"},    {0x05, "*???", "*CBM"},       {0x07, "*???", "*???"},
      {0x0F, "*???", "*???"}, {0x41, "*SEQ<", "*SEQ<"},  {0x42, "*PRG<", "*PRG<"},     {0x80, "DEL", "DEL"},
      {0x85, "???", "CBM"},   {0x8F, "???", "???"},      {0xA2, "PRG", "PRG"},         {0xC0, "DEL<", "DEL<"},
      {0xC2, "PRG<", "PRG<"}, {0xC5, "\?\?\?<", "CBM<"}, {0xFF, "\?\?\?<", "\?\?\?<"},
  };
  std::vector<TypeCase> cases;
  for (const char* format : {"d64", "d71", "d81"})
    for (const Row& row : kRows) cases.push_back({format, row.Type, std::string(format) == "d81" ? row.D81 : row.D64});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Types, TypeByteTest, ::testing::ValuesIn(TypeCases()), [](const auto& info) {
  char name[16];
  // Builds test names such as d64_0F, using two uppercase hex digits. The longest name, "d81_FF",
  // fits the 16-byte buffer.
  std::snprintf(name, sizeof name, "%s_%02X", info.param.Format, info.param.Type);
  return std::string(name);
});

// --- names ---

TEST_F(DriveRulesTest, TheClosingQuoteStandsAtTheFirst0xA0NotAt0xE0) {
  D64Builder image;
  image.EntryNameBytes(1, 0,
                       {'A', 'B', 0xE0, 'C', 'D', 0xA0, 'E', 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0});
  // Gives the entry the nonzero type 0x82 so that it is listed.
  image.At(D64Builder::SectorOffset(1) + 2) = 0x82;
  ASSERT_EQ(Load(image.Bytes(), "e0.d64"), LoadOutcome::Loaded);
  // Quote, A, B, the blank of 0xE0, C, D, the closing quote, E after it.
  EXPECT_EQ(listing.Entries[0].NameColumn.CodeDump(),
            "034.001.002.096.003.004.034.005.096.096.096.096.096.096.096.096.096.096");
}

// --- the chain ---

struct ChainCase {
  const char* Label;
  const char* File;
  // Held as a function so each case builds its image only when its test runs.
  std::function<std::vector<std::uint8_t>()> Image;
  std::vector<std::string> Shown;
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.Label; }

class ChainTest : public DriveRulesTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ChainTest, FollowsEveryLinkToASectorTheDiskHas) {
  ASSERT_EQ(Load(GetParam().Image(), GetParam().File), LoadOutcome::Loaded);
  EXPECT_EQ(test::ShownNames(listing), GetParam().Shown);
  // A link past the disk's sectors ends the chain without a read error.
  EXPECT_EQ(listing.ReadError, "");
}

std::vector<std::uint8_t> D64Chain(std::size_t size, const std::vector<std::pair<int, int>>& sectors) {
  D64Builder d64;
  // 174848 is 683 sectors × 256 (35 tracks); 196608 is 768 × 256 (40 tracks).
  d64.Size(size);
  std::vector<std::uint8_t> bytes = d64.Bytes();
  for (std::size_t i = 0; i < sectors.size(); ++i) {
    const auto [track, sector] = sectors[i];
    const bool last = i + 1 == sectors.size();
    // Each sector links to the next one in the list. The last gets track 0 and 0xFF, and sector i
    // starts its names at 8 × i + 1.
    WriteDirectorySector(bytes, D64Offset(track, sector), last ? 0 : static_cast<std::uint8_t>(sectors[i + 1].first),
                         last ? 0xFF : static_cast<std::uint8_t>(sectors[i + 1].second), static_cast<int>(8 * i + 1));
  }
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(Chains, ChainTest,
                         ::testing::Values(ChainCase{"ThroughTracks17And19", "chain.d64",
                                                     [] {
                                                       // Four sectors, 18/1 → 17/3 → 19/0 → 18/4, so 32
                                                       // names.
                                                       return D64Chain(174848, {{18, 1}, {17, 3}, {19, 0}, {18, 4}});
                                                     },
                                                     Files(1, 32)},
                                           ChainCase{"ToTrack1AndTrack35", "far.d64",
                                                     [] {
                                                       // Track 35 has 17 sectors, so 35/16 is the last
                                                       // sector of the disk.
                                                       return D64Chain(174848, {{18, 1}, {1, 0}, {35, 16}});
                                                     },
                                                     Files(1, 24)},
                                           ChainCase{"ToTrack36OfA35TrackDiskEnds", "short.d64",
                                                     [] {
                                                       std::vector<std::uint8_t> bytes = D64Chain(174848, {{18, 1}});
                                                       // Overwrites the end-of-chain link with 36/0, which
                                                       // a 35-track image lacks, so only the first sector's
                                                       // eight names are expected.
                                                       bytes[D64Offset(18, 1)] = 36;
                                                       bytes[D64Offset(18, 1) + 1] = 0;
                                                       return bytes;
                                                     },
                                                     Files(1, 8)},
                                           ChainCase{"ToTrack36OfA40TrackDisk", "forty.d64",
                                                     [] {
                                                       // On a 196608-byte image, tracks 36-40 exist, so
                                                       // both links are followed.
                                                       return D64Chain(196608, {{18, 1}, {36, 2}, {40, 16}});
                                                     },
                                                     Files(1, 24)},
                                           ChainCase{"ToASectorPastItsTrackEnds", "sector.d64",
                                                     [] {
                                                       std::vector<std::uint8_t> bytes = D64Chain(174848, {{18, 1}});
                                                       bytes[D64Offset(18, 1)] = 17;
                                                       bytes[D64Offset(18, 1) + 1] = 21;  // track 17 has sectors 0-20
                                                       return bytes;
                                                     },
                                                     Files(1, 8)},
                                           ChainCase{
                                               "ALoopThroughAnotherTrack", "loop.d64",
                                               [] {
                                                 // The chain 18/1 → 10/5 is turned into a loop by
                                                 // pointing 10/5 back at 18/1. Only 16 names are
                                                 // expected, so the revisit adds nothing.
                                                 std::vector<std::uint8_t> bytes = D64Chain(174848, {{18, 1}, {10, 5}});
                                                 bytes[D64Offset(10, 5)] = 18;
                                                 bytes[D64Offset(10, 5) + 1] = 1;
                                                 return bytes;
                                               },
                                               Files(1, 16)},
                                           ChainCase{"D71ToTheSecondSide", "side.d71",
                                                     [] {
                                                       std::vector<std::uint8_t> bytes = D71Builder().Bytes();
                                                       // Track 53 is track 18 of the second side (53 - 35).
                                                       // Its sectors start at 174848, the size of the first
                                                       // side.
                                                       WriteDirectorySector(bytes, D64Offset(18, 1), 53, 3, 1);
                                                       WriteDirectorySector(bytes, 174848 + D64Offset(18, 3), 0, 0xFF,
                                                                            9);
                                                       return bytes;
                                                     },
                                                     Files(1, 16)},
                                           ChainCase{"D81ToTrack39", "off.d81",
                                                     [] {
                                                       std::vector<std::uint8_t> bytes = D81Builder().Bytes();
                                                       // The chain 40/3 → 39/7 → 80/39 ends there; 80/39 is
                                                       // the last of the 80 × 40 sectors.
                                                       WriteDirectorySector(bytes, D81Offset(40, 3), 39, 7, 1);
                                                       WriteDirectorySector(bytes, D81Offset(39, 7), 80, 39, 9);
                                                       WriteDirectorySector(bytes, D81Offset(80, 39), 0, 0xFF, 17);
                                                       return bytes;
                                                     },
                                                     Files(1, 24)}),
                         [](const auto& info) { return std::string(info.param.Label); });

// --- blocks free ---

TEST_F(DriveRulesTest, EveryDigitOfBlocksFreeShows) {
  D64Builder image;
  // 8670 is 34 × 255, so the expected total leaves out one of the 35 tracks set here.
  for (int track = 1; track <= 35; ++track) image.FreeCount(track, 255);  // 34 tracks counted: 8670
  ASSERT_EQ(Load(image.Bytes(), "full.d64"), LoadOutcome::Loaded);
  EXPECT_EQ(listing.BlocksFree, 8670);
  // The first four codes are the ASCII digits 8, 6, 7, 0, each three characters long and joined by
  // dots.
  EXPECT_EQ(listing.FooterLine.CodeDump().substr(0, 15), "056.054.055.048");
  EXPECT_EQ(listing.FooterCodesShown, 17u);
}

struct FortyCase {
  const char* Label;
  // 0 together with an empty Bytes writes nothing, leaving only the 664 blocks of the first 35
  // tracks.
  std::size_t Area;  // header-block offset of the extra tracks' BAM; 0 for none
  std::vector<std::uint8_t> Bytes;
  int BlocksFree;
};

void PrintTo(const FortyCase& c, std::ostream* os) { *os << c.Label; }

class FortyTrackTest : public DriveRulesTest, public ::testing::WithParamInterface<FortyCase> {};

TEST_P(FortyTrackTest, CountsTheExtraTracksWhereTheirDosKeepsThem) {
  D64Builder image;
  // The 196608-byte size gives the image the extra tracks whose BAM the case places.
  image.Size(196608).HiddenText("HIDE");  // 0xA7-0xAA, before either BAM
  for (std::size_t i = 0; i < GetParam().Bytes.size(); ++i)
    image.At(D64Builder::SectorOffset(0) + GetParam().Area + i) = GetParam().Bytes[i];
  ASSERT_EQ(Load(image.Bytes(), "forty.d64"), LoadOutcome::Loaded);
  EXPECT_EQ(listing.BlocksFree, GetParam().BlocksFree);
  // The extra BAM is no text; text elsewhere in the spare bytes still is.
  EXPECT_EQ(listing.HiddenText.substr(0, 4), "HIDE");
  // Only when the extra BAM was counted must the hidden text be exactly "HIDE"; otherwise just its
  // first four characters are fixed.
  if (GetParam().BlocksFree > 664) {
    EXPECT_EQ(listing.HiddenText, "HIDE");
  }
}

// Writes four bytes per track: the count of set bits (through the GCC/Clang builtin), then the
// map's three bytes, low byte first. For example 0x1FFFF gives 17, 0xFF, 0xFF, 0x01.
std::vector<std::uint8_t> ExtraBam(std::vector<std::uint32_t> maps) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint32_t map : maps) {
    bytes.push_back(static_cast<std::uint8_t>(__builtin_popcount(map)));
    for (int i = 0; i < 3; ++i) bytes.push_back(static_cast<std::uint8_t>(map >> (8 * i)));
  }
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Forty, FortyTrackTest,
    ::testing::Values(FortyCase{"SpeedDos", 0xC0, ExtraBam({0x1FFFF, 0x1FFFF, 0x1FFFF, 0x1FFFF, 0x1FFFF}), 664 + 85},
                      FortyCase{"DolphinDos", 0xAC, ExtraBam({0x1FFFF, 0x0000F, 0, 0, 0x10001}), 664 + 17 + 4 + 2},
                      FortyCase{"CountsThatDisagreeWithTheirBitmaps", 0xC0, {5, 0xFF, 0, 0, 17, 0xFF, 0xFF, 0x01}, 664},
                      FortyCase{"NoExtraBam", 0, {}, 664}),
    [](const auto& info) { return std::string(info.param.Label); });

// --- error tables ---

struct ErrorCase {
  const char* Label;
  const char* File;
  std::size_t Size;
  int Track;
  int Sector;
  std::uint8_t Code;
  // Compared with LastEntry + 1, so LastEntry is -1 when nothing is listed.
  int Shown;              // entries listed
  const char* ReadError;  // "" when every directory sector reads
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.Label; }

class ErrorTableTest : public DriveRulesTest, public ::testing::WithParamInterface<ErrorCase> {};

// Sector index of t/s on a 1541 disk.
std::size_t D64Index(int track, int sector) { return D64Offset(track, sector) / 256; }

TEST_P(ErrorTableTest, ASectorMarkedUnreadableEndsTheListingWithAReadError) {
  const ErrorCase& c = GetParam();
  std::vector<std::uint8_t> bytes;
  std::size_t index = 0;
  std::size_t sectors = 0;
  // The sector counts match the image sizes: 3200 for a D81, 1366 for a D71, and 683 or 768 for a
  // 35- or 40-track D64.
  if (std::string(c.File).ends_with(".d81")) {
    bytes = D81Builder().Files(24).Bytes();
    index = D81Offset(c.Track, c.Sector) / 256;
    sectors = 3200;
  } else if (std::string(c.File).ends_with(".d71")) {
    D71Builder d71;
    d71.Side1().Files(24);
    bytes = d71.Bytes();
    // Tracks above 35 sit on the second side, after its first 683 sectors. For example 53/1 is 683
    // + D64Index(18, 1) = 683 + 358 = 1041.
    index = c.Track > 35 ? 683 + D64Index(c.Track - 35, c.Sector) : D64Index(c.Track, c.Sector);
    sectors = 1366;
  } else {
    D64Builder d64;
    // A case size of 197376 selects the 40-track image (196608 + 768). Any other size selects 35
    // tracks (174848 + 683 = 175531).
    d64.Size(c.Size == 197376 ? 196608 : 174848).Files(24);
    bytes = d64.Bytes();
    index = D64Index(c.Track, c.Sector);
    sectors = c.Size == 197376 ? 768 : 683;
  }
  // One code byte per sector, appended after the image. Every sector gets 0x01 except the one
  // under test.
  std::vector<std::uint8_t> errors(sectors, 0x01);
  errors[index] = c.Code;
  bytes.insert(bytes.end(), errors.begin(), errors.end());
  // Confirms that the case's declared size matches the image plus its table.
  ASSERT_EQ(bytes.size(), c.Size);
  ASSERT_EQ(Load(bytes, c.File), LoadOutcome::Loaded);
  EXPECT_EQ(listing.LastEntry + 1, c.Shown);
  EXPECT_EQ(listing.ReadError, c.ReadError);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ErrorTableTest,
    ::testing::Values(
        ErrorCase{"FirstDirectorySector", "e.d64", 175531, 18, 1, 0x05, 0,
                  "18/1: data block checksum error (23, READ ERROR)"},
        ErrorCase{"SecondDirectorySector", "e.d64", 175531, 18, 4, 0x02, 8,
                  "18/4: header block not found (20, READ ERROR)"},
        ErrorCase{"HeaderBlock", "e.d64", 175531, 18, 0, 0x09, 0, "18/0: header block checksum error (27, READ ERROR)"},
        ErrorCase{"IdMismatch", "e.d64", 175531, 18, 7, 0x0B, 16, "18/7: disk ID mismatch (29, DISK ID MISMATCH)"},
        ErrorCase{"ASectorOutsideTheChain", "e.d64", 175531, 18, 10, 0x05, 24, ""},
        ErrorCase{"AFileSector", "e.d64", 175531, 1, 0, 0x03, 24, ""},
        ErrorCase{"AWriteErrorReads", "e.d64", 175531, 18, 1, 0x07, 24, ""},
        ErrorCase{"LongDataBlockReads", "e.d64", 175531, 18, 1, 0x0A, 24, ""},
        ErrorCase{"FortyTracks", "e.d64", 197376, 18, 4, 0x06, 8, "18/4: GCR decoding error (24, READ ERROR)"},
        ErrorCase{"D71", "e.d71", 351062, 18, 4, 0x04, 8, "18/4: data block not found (22, READ ERROR)"},
        ErrorCase{"D71SecondSideOutsideTheChain", "e.d71", 351062, 53, 1, 0x05, 24, ""},
        ErrorCase{"D81", "e.d81", 822400, 40, 4, 0x05, 8, "40/4: data block checksum error (23, READ ERROR)"},
        ErrorCase{"D81Header", "e.d81", 822400, 40, 0, 0x03, 0, "40/0: no sync mark on the track (21, READ ERROR)"}),
    [](const auto& info) { return std::string(info.param.Label); });

}  // namespace
}  // namespace velmarine
