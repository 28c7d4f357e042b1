// The file reader: files written by cc1541 from known bytes come back byte
// for byte in every format; damaged chains stop with their reason and the
// bytes read so far.
#include "disk/file_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "disk/disk_sectors.h"
#include "support/d64_builder.h"
#include "support/image_builders.h"
#include "support/written_files.h"

using namespace velmarine::disk;

namespace velmarine {
namespace {

using test::HostBytes;
using test::HostFile;
using test::TempDir;

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The slot whose name is `name` (its bytes up to the 0xA0 padding).
int SlotNamed(const DiskFileReader& reader, const std::string& name) {
  for (int slot = 0; slot < reader.Count(); ++slot) {
    const auto& bytes = reader.Listing().Entries[static_cast<std::size_t>(slot)].Record.NameBytes;
    const auto end = std::find(bytes.begin(), bytes.end(), 0xA0);
    if (std::string(bytes.begin(), end) == name) return slot;
  }
  return -1;
}

struct WrittenCase {
  const char* Label;
  const char* Image;    // the image's name: its extension is its format
  const char* Options;  // cc1541's
  std::size_t Size;
  const char* Type;
  // What the chain must show: a file across track 18 has blocks on both sides of it, ...
  std::function<bool(const std::vector<BlockAddress>&)> ChainHolds;
};

bool Any(const std::vector<BlockAddress>& chain, const std::function<bool(int)>& track) {
  return std::any_of(chain.begin(), chain.end(), [&](BlockAddress b) { return track(b.Track); });
}

class WrittenFileTest : public testing::TestWithParam<WrittenCase> {};

TEST_P(WrittenFileTest, ComesBackByteForByte) {
  if (!test::HaveCc1541()) GTEST_SKIP() << "cc1541 is not installed (apt-get install cc1541)";
  const WrittenCase& c = GetParam();
  TempDir dir(std::string("file-reader-") + c.Label);
  const std::vector<HostFile> files = {
      {"FIRST", "PRG", HostBytes(300, 1)},
      {"THE FILE", c.Type, HostBytes(c.Size, 2, std::string(c.Type) == "PRG")},
      {"LAST", "SEQ", HostBytes(700, 3, false)},
  };
  std::string image = dir.File(c.Image);
  std::string options = c.Options;
  const bool g64 = std::filesystem::path(image).extension() == ".g64";
  if (g64) {
    options += " -g '" + image + "'";
    image = dir.File("written.d64");
  }
  test::WriteWithCc1541(image, files, options);
  DiskFileReader reader;
  ASSERT_EQ(reader.Open(g64 ? dir.File(c.Image) : image), LoadOutcome::Loaded);
  for (const HostFile& file : files) {
    const int slot = SlotNamed(reader, file.Name);
    ASSERT_GE(slot, 0) << file.Name;
    const FileRead read = reader.Read(slot);
    EXPECT_EQ(read.Stop, FileStop::Whole) << file.Name << ": " << read.Reason();
    EXPECT_TRUE(read.Bytes == file.Bytes)
        << file.Name << ": " << read.Bytes.size() << " bytes read of " << file.Bytes.size();
    EXPECT_EQ(static_cast<int>(read.Chain.size()),
              reader.Listing().Entries[static_cast<std::size_t>(slot)].Record.Blocks);
  }
  const FileRead big = reader.Read(SlotNamed(reader, "THE FILE"));
  if (c.ChainHolds) {
    EXPECT_TRUE(c.ChainHolds(big.Chain)) << "the chain is not where the case wants it";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, WrittenFileTest,
    testing::Values(
        WrittenCase{"Prg", "prg.d64", "", 5000, "PRG", {}}, WrittenCase{"Seq", "seq.d64", "", 3000, "SEQ", {}},
        WrittenCase{"Usr", "usr.d64", "", 600, "USR", {}}, WrittenCase{"Rel", "rel.d64", "", 2000, "REL", {}},
        WrittenCase{"AcrossTrack18", "across.d64", "", 120000, "PRG",
                    [](const auto& chain) {
                      return Any(chain, [](int t) { return t < 18; }) && Any(chain, [](int t) { return t > 18; }) &&
                             !Any(chain, [](int t) { return t == 18; });
                    }},
        WrittenCase{"D71SideTwo", "side2.d71", "", 200000, "PRG",
                    [](const auto& chain) {
                      return Any(chain, [](int t) { return t <= 35; }) && Any(chain, [](int t) { return t > 35; });
                    }},
        WrittenCase{"D81", "file.d81", "", 500000, "PRG",
                    [](const auto& chain) { return Any(chain, [](int t) { return t > 40; }); }},
        WrittenCase{"FortyTracks", "forty.d64", "-4", 172000, "PRG",
                    [](const auto& chain) { return Any(chain, [](int t) { return t > 35; }); }},
        WrittenCase{"G64", "file.g64", "", 40000, "PRG", {}}),
    [](const testing::TestParamInfo<WrittenCase>& info) { return std::string(info.param.Label); });

// A D64 of one three-block program written by cc1541, then damaged.
struct Damage {
  const char* Label;
  // Changes the image; `blocks` are the file's three blocks as cc1541 wrote them.
  std::function<void(std::vector<std::uint8_t>& image, const std::vector<BlockAddress>& blocks)> Apply;
  FileStop Stop;
  std::size_t BytesRead;
  int WhereBlock;  // the block of the chain the stop names; -1 for one off the chain
};

std::size_t At(BlockAddress block, std::int64_t imageSize = 174848) {
  return static_cast<std::size_t>(BlockGeometryOf(ImageFormat::D64, imageSize).SectorIndex(block.Track, block.Sector) *
                                  256);
}

// The directory entry of the disk's first file.
constexpr std::size_t kEntry = 91392 + 256;

class DamagedChainTest : public testing::TestWithParam<Damage> {};

TEST_P(DamagedChainTest, StopsWithItsReasonAndTheBytesReadSoFar) {
  if (!test::HaveCc1541()) GTEST_SKIP() << "cc1541 is not installed (apt-get install cc1541)";
  const Damage& d = GetParam();
  TempDir dir(std::string("damaged-chain-") + d.Label);
  const std::vector<std::uint8_t> host = HostBytes(600, 9);
  test::WriteWithCc1541(dir.File("whole.d64"), {{"VICTIM", "PRG", host}});
  std::vector<std::uint8_t> image = ReadBytes(dir.File("whole.d64"));
  DiskFileReader whole;
  ASSERT_EQ(whole.OpenBytes("whole.d64", image), LoadOutcome::Loaded);
  const FileRead intact = whole.Read(0);
  ASSERT_EQ(intact.Chain.size(), 3u);
  ASSERT_TRUE(intact.Bytes == host);

  d.Apply(image, intact.Chain);
  DiskFileReader reader;
  ASSERT_EQ(reader.OpenBytes("damaged.d64", image), LoadOutcome::Loaded);
  const FileRead read = reader.Read(0);
  EXPECT_EQ(read.Stop, d.Stop) << read.Reason();
  ASSERT_EQ(read.Bytes.size(), d.BytesRead);
  // A loop reads the last block whole: past the file's end it holds what the sector held.
  const std::size_t compared = std::min(read.Bytes.size(), host.size());
  EXPECT_TRUE(std::equal(read.Bytes.begin(), read.Bytes.begin() + static_cast<std::ptrdiff_t>(compared), host.begin()))
      << "a byte not the file's";
  if (d.WhereBlock >= 0) {
    EXPECT_EQ(read.Where, intact.Chain[static_cast<std::size_t>(d.WhereBlock)]);
  }
  EXPECT_FALSE(read.Reason().empty());
}

// The error bytes of a 35-track image, every sector good.
void AddErrorBytes(std::vector<std::uint8_t>& image) { image.resize(175531, 0x01); }

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedChainTest,
    testing::Values(Damage{"Loop",
                           [](auto& image, const auto& blocks) {
                             image[At(blocks[2])] = blocks[1].Track;
                             image[At(blocks[2]) + 1] = blocks[1].Sector;
                           },
                           FileStop::Loop, 762, 1},
                    Damage{"LinkPastTheImage", [](auto& image, const auto& blocks) { image[At(blocks[1])] = 36; },
                           FileStop::LinkOutsideDisk, 508, -1},
                    Damage{"SectorPastItsTrack", [](auto& image, const auto& blocks) { image[At(blocks[0]) + 1] = 21; },
                           FileStop::LinkOutsideDisk, 254, -1},
                    Damage{"ShortLastBlock", [](auto& image, const auto& blocks) { image[At(blocks[2]) + 1] = 1; },
                           FileStop::BadLastBlock, 508, 2},
                    Damage{"TrackZeroTooEarly",
                           [](auto& image, const auto& blocks) {
                             image[At(blocks[1])] = 0;
                             image[At(blocks[1]) + 1] = 255;
                           },
                           FileStop::EndsEarly, 508, 1},
                    Damage{"PastTheBlockCount", [](auto& image, const auto&) { image[kEntry + 30] = 2; },
                           FileStop::PastBlockCount, 508, 2},
                    Damage{"ErrorTableOnAFileSector",
                           [](auto& image, const auto& blocks) {
                             AddErrorBytes(image);
                             image[174848 + At(blocks[1]) / 256] = 0x05;  // 23, READ ERROR
                           },
                           FileStop::ReadError, 254, 1},
                    Damage{"FirstSectorMissing", [](auto& image, const auto&) { image[kEntry + 3] = 41; },
                           FileStop::NoFirstBlock, 0, -1},
                    Damage{"FirstSectorZero", [](auto& image, const auto&) { image[kEntry + 3] = 0; },
                           FileStop::NoFirstBlock, 0, -1}),
    [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.Label); });

// The five-bit GCR codes of the nybbles.
constexpr std::uint8_t kGcr[16] = {0x0A, 0x0B, 0x12, 0x13, 0x0E, 0x0F, 0x16, 0x17,
                                   0x09, 0x19, 0x1A, 0x1B, 0x0D, 0x1D, 0x1E, 0x15};

// The plain bytes of `count` GCR groups of five bytes from `at`; -1 for a code that is none.
std::vector<int> PlainOf(const std::uint8_t* at, std::size_t groups) {
  std::vector<int> plain;
  for (std::size_t g = 0; g < groups; ++g) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 5; ++i) bits = bits << 8 | at[5 * g + static_cast<std::size_t>(i)];
    for (int n = 7; n >= 0; n -= 2) {
      const auto code = [&](int k) {
        const auto five = static_cast<std::uint8_t>((bits >> (5 * k)) & 0x1F);
        const auto* found = std::find(std::begin(kGcr), std::end(kGcr), five);
        return found == std::end(kGcr) ? -1 : static_cast<int>(found - std::begin(kGcr));
      };
      const int hi = code(n);
      const int lo = code(n - 1);
      plain.push_back(hi < 0 || lo < 0 ? -1 : hi << 4 | lo);
    }
  }
  return plain;
}

TEST(GcrFileTest, ABlockWhoseDataDoNotReadStopsTheFile) {
  if (!test::HaveCc1541()) GTEST_SKIP() << "cc1541 is not installed (apt-get install cc1541)";
  TempDir dir("gcr-file-error");
  const std::vector<std::uint8_t> host = HostBytes(600, 4);
  test::WriteWithCc1541(dir.File("plain.d64"), {{"VICTIM", "PRG", host}}, "-g '" + dir.File("file.g64") + "'");
  std::vector<std::uint8_t> image = ReadBytes(dir.File("file.g64"));
  DiskFileReader whole;
  ASSERT_EQ(whole.OpenBytes("file.g64", image), LoadOutcome::Loaded);
  const FileRead intact = whole.Read(0);
  ASSERT_TRUE(intact.Bytes == host) << intact.Reason();
  // The second block's header block, found in its track's stream; a byte of
  // the data block after it spoilt.
  const BlockAddress second = intact.Chain[1];
  const std::uint32_t table = 12 + 8 * (second.Track - 1);
  const std::size_t track = image[table] | image[table + 1] << 8 | image[table + 2] << 16;
  const std::size_t length = image[track] | image[track + 1] << 8;
  const std::size_t begin = track + 2;
  // After a sync (0xFF bytes), a header block that names the block.
  const auto stream = image.begin() + static_cast<std::ptrdiff_t>(begin);
  auto found = stream + static_cast<std::ptrdiff_t>(length);
  for (std::size_t i = 1; i + 10 < length; ++i) {
    if (stream[static_cast<std::ptrdiff_t>(i - 1)] != 0xFF || stream[static_cast<std::ptrdiff_t>(i)] == 0xFF) continue;
    const std::vector<int> head = PlainOf(&image[begin + i], 2);
    if (head[0] == 0x08 && head[2] == second.Sector && head[3] == second.Track) {
      found = stream + static_cast<std::ptrdiff_t>(i);
      break;
    }
  }
  ASSERT_NE(found, stream + static_cast<std::ptrdiff_t>(length)) << "no header block for the second block";
  auto at = found + 10;
  while (*at != 0xFF) ++at;  // the data block's sync
  while (*at == 0xFF) ++at;
  at[40] ^= 0x5A;
  DiskFileReader reader;
  ASSERT_EQ(reader.OpenBytes("damaged.g64", image), LoadOutcome::Loaded);
  const FileRead read = reader.Read(0);
  EXPECT_EQ(read.Stop, FileStop::ReadError);
  EXPECT_NE(read.Error, SectorRead::Good);
  EXPECT_EQ(read.Where, second);
  ASSERT_EQ(read.Bytes.size(), 254u);
  EXPECT_TRUE(std::equal(read.Bytes.begin(), read.Bytes.end(), host.begin()));
}

// A D64 made in code: files written block by block into the sectors named.
class ChainWriter {
 public:
  explicit ChainWriter(test::D64Builder& disk) : disk_(disk) {}
  // Writes `bytes` into the blocks, linked in order, the last one's byte count set.
  void Write(const std::vector<BlockAddress>& blocks, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const std::size_t at = At(blocks[i]);
      const std::size_t n = std::min<std::size_t>(254, bytes.size() - done);
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(done), n, &disk_.At(at + 2));
      done += n;
      const bool last = i + 1 == blocks.size();
      disk_.At(at) = last ? 0 : blocks[i + 1].Track;
      disk_.At(at + 1) = last ? static_cast<std::uint8_t>(n + 1) : blocks[i + 1].Sector;
    }
  }
  // Points entry k of 18/1 at the first block.
  void Point(int k, BlockAddress first) {
    disk_.At(kEntry + 32 * static_cast<std::size_t>(k) + 3) = first.Track;
    disk_.At(kEntry + 32 * static_cast<std::size_t>(k) + 4) = first.Sector;
  }

 private:
  test::D64Builder& disk_;
};

// A walk of the blocks alone stops where a read stops, without the bytes;
// one reader walks chain after chain, more walks than its marks count
// before they come round, and still tells a loop from a chain that passes
// blocks an earlier walk passed (the third chain is walked first and again
// after 65,534 others).
TEST(ChainBlocksTest, StopsAsAReadStopsOverManyWalks) {
  test::D64Builder disk;
  ChainWriter chain(disk);
  chain.Write({{17, 0}, {17, 10}, {17, 20}}, HostBytes(700, 3, false));
  chain.Write({{19, 0}, {19, 5}}, HostBytes(400, 4, false));
  disk.At(At({19, 5})) = 19;  // the second chain's last block links back to its first
  disk.At(At({19, 5}) + 1) = 0;
  chain.Write({{20, 0}, {20, 3}}, HostBytes(300, 5, false));
  DiskFileReader read;
  ASSERT_EQ(read.OpenBytes("walks.d64", disk.Bytes()), LoadOutcome::Loaded);
  const FileRead first = read.ReadChain(17, 0, -1);
  const FileRead third = read.ReadChain(20, 0, -1);
  ASSERT_EQ(first.Stop, FileStop::Whole);
  ASSERT_EQ(first.Bytes.size(), 700u);
  ASSERT_EQ(third.Stop, FileStop::Whole);

  DiskFileReader reader;
  ASSERT_EQ(reader.OpenBytes("walks.d64", disk.Bytes()), LoadOutcome::Loaded);
  for (int walk = 0; walk < 140000; ++walk) {
    if (walk % 65535 == 0) {
      const FileRead blocks = reader.ChainBlocks(20, 0, -1);
      ASSERT_EQ(blocks.Stop, FileStop::Whole) << "walk " << walk;
      ASSERT_EQ(blocks.Chain, third.Chain) << "walk " << walk;
    } else if (walk % 2 == 0) {
      const FileRead blocks = reader.ChainBlocks(17, 0, -1);
      ASSERT_EQ(blocks.Stop, FileStop::Whole) << "walk " << walk;
      ASSERT_EQ(blocks.Chain, first.Chain) << "walk " << walk;
      ASSERT_TRUE(blocks.Bytes.empty());
    } else {
      const FileRead looped = reader.ChainBlocks(19, 0, -1);
      ASSERT_EQ(looped.Stop, FileStop::Loop) << "walk " << walk;
      ASSERT_EQ(looped.Chain.size(), 2u) << "walk " << walk;
    }
  }
}

TEST(RelFileTest, ReadsItsDataAndReportsItsRecordLength) {
  test::D64Builder disk;
  ChainWriter chain(disk);
  const std::vector<std::uint8_t> data = HostBytes(400, 5, false);
  chain.Write({{17, 0}, {17, 10}}, data);
  // One side sector: no link, the side's number, the record length, the data blocks.
  const std::vector<std::uint8_t> side = {64, 0, 17, 0, 17, 10};
  chain.Write({{16, 0}}, side);
  disk.At(At({16, 0}) + 1) = 0x11;
  disk.Entry(1, 0, 0x84, "RECORDS", 3);
  chain.Point(0, {17, 0});
  disk.At(kEntry + 21) = 16;
  disk.At(kEntry + 22) = 0;
  disk.At(kEntry + 23) = 64;
  DiskFileReader reader;
  ASSERT_EQ(reader.OpenBytes("rel.d64", disk.Bytes()), LoadOutcome::Loaded);
  const FileRead read = reader.Read(0);
  EXPECT_EQ(read.Stop, FileStop::Whole) << read.Reason();
  EXPECT_TRUE(read.Bytes == data);
  EXPECT_EQ(read.RecordLength, 64);
  EXPECT_EQ(read.SideBlocks, 1);
}

TEST(ScratchedFileTest, ReadsWhileItsChainIsIntactAndSaysWhyNot) {
  test::D64Builder disk;
  ChainWriter chain(disk);
  const std::vector<std::uint8_t> gone = HostBytes(500, 6);
  const std::vector<std::uint8_t> live = HostBytes(300, 7);
  chain.Write({{20, 0}, {20, 5}}, gone);
  chain.Write({{21, 0}, {21, 5}}, live);
  disk.Entry(1, 0, 0x00, "GONE", 2).Entry(1, 1, 0x82, "LIVE", 2);
  chain.Point(0, {20, 0});
  chain.Point(1, {21, 0});
  DiskFileReader reader;
  ASSERT_EQ(reader.OpenBytes("scratched.d64", disk.Bytes()), LoadOutcome::Loaded);
  FileRead read = reader.Read(0);
  EXPECT_EQ(read.Stop, FileStop::Whole) << read.Reason();
  EXPECT_TRUE(read.Bytes == gone);

  // The live file took the scratched one's second block.
  chain.Write({{21, 0}, {20, 5}}, live);
  ASSERT_EQ(reader.OpenBytes("scratched.d64", disk.Bytes()), LoadOutcome::Loaded);
  read = reader.Read(0);
  EXPECT_EQ(read.Stop, FileStop::Reused);
  EXPECT_EQ(read.Where, (BlockAddress{20, 5}));
  ASSERT_EQ(read.Bytes.size(), 254u);
  EXPECT_TRUE(std::equal(read.Bytes.begin(), read.Bytes.end(), gone.begin()));
  EXPECT_EQ(reader.Read(1).Stop, FileStop::Whole);
}

TEST(EmptyEntryTest, ADecorationOfNoBlocksHoldsNothingAndIsNoDamage) {
  test::D64Builder disk;
  disk.Entry(1, 0, 0x80, "----------------", 0).Entry(1, 1, 0x82, "NOWHERE", 0);
  // Art entries point anywhere: into the directory, or at another file's chain.
  ChainWriter(disk).Point(0, {18, 1});
  ChainWriter(disk).Write({{17, 0}}, HostBytes(100, 8));
  DiskFileReader reader;
  ASSERT_EQ(reader.OpenBytes("art.d64", disk.Bytes()), LoadOutcome::Loaded);
  for (int slot : {0, 1}) {
    const FileRead read = reader.Read(slot);
    EXPECT_EQ(read.Stop, FileStop::Empty) << slot;
    EXPECT_TRUE(read.IsWhole());
    EXPECT_TRUE(read.Bytes.empty());
  }
}

TEST(TapeFileTest, SlotsComeBackWithTheirLoadAddress) {
  // The second file states an end address past its data, as a known converter wrote them.
  const std::vector<std::uint8_t> tape =
      test::T64Builder(4).File("ONE", 1000).File("TWO", 300, 0x82, 0xC3C6).File("THREE", 20, 0x81).Bytes();
  DiskFileReader reader;
  ASSERT_EQ(reader.OpenBytes("tape.t64", tape), LoadOutcome::Loaded);
  ASSERT_EQ(reader.Count(), 3);
  const std::size_t sizes[] = {1000, 300, 20};
  std::size_t offset = 64 + 4 * 32;
  for (int slot = 0; slot < 3; ++slot) {
    const FileRead read = reader.Read(slot);
    EXPECT_EQ(read.Stop, FileStop::Whole) << slot;
    ASSERT_EQ(read.Bytes.size(), sizes[slot] + 2) << slot;
    EXPECT_EQ(read.LoadAddress(), 0x0801);
    EXPECT_TRUE(
        std::equal(read.Bytes.begin() + 2, read.Bytes.end(), tape.begin() + static_cast<std::ptrdiff_t>(offset)))
        << slot;
    offset += sizes[slot];
  }
}

TEST(TapeFileTest, ASlotWhoseDataLiePastTheImageSaysSo) {
  std::vector<std::uint8_t> tape = test::T64Builder(2).File("ONE", 100).Bytes();
  tape[64 + 8] = 0xFF;
  tape[64 + 9] = 0xFF;
  DiskFileReader reader;
  ASSERT_EQ(reader.OpenBytes("tape.t64", tape), LoadOutcome::Loaded);
  const FileRead read = reader.Read(0);
  EXPECT_EQ(read.Stop, FileStop::NoTapeData);
  EXPECT_TRUE(read.Bytes.empty());
}

}  // namespace
}  // namespace velmarine

namespace velmarine {
namespace {

TEST(GeosFileTest, ASequentialFileCountsItsInfoBlockAndAVlirFileSaysItsRecordsAreApart) {
  test::D64Builder disk;
  ChainWriter chain(disk);
  const std::vector<std::uint8_t> data = HostBytes(400, 9);
  chain.Write({{17, 0}, {17, 10}}, data);
  chain.Write({{16, 0}}, HostBytes(200, 10, false));  // the info block
  chain.Write({{15, 0}}, HostBytes(100, 11, false));  // a VLIR file's index block
  // Entry bytes 21-24: info block, structure (0 one chain, 1 VLIR), GEOS type.
  for (int k = 0; k < 2; ++k) {
    disk.Entry(1, k, 0x83, k == 0 ? "GEOS SEQ" : "GEOS VLIR", 3);
    const std::size_t e = kEntry + 32 * static_cast<std::size_t>(k);
    disk.At(e + 21) = 16;
    disk.At(e + 22) = 0;
    disk.At(e + 23) = static_cast<std::uint8_t>(k);
    disk.At(e + 24) = 6;
  }
  ChainWriter(disk).Point(1, {15, 0});
  DiskFileReader reader;
  ASSERT_EQ(reader.OpenBytes("geos.d64", disk.Bytes()), LoadOutcome::Loaded);
  const FileRead sequential = reader.Read(0);
  EXPECT_EQ(sequential.Stop, FileStop::Whole) << sequential.Reason();
  EXPECT_TRUE(sequential.Bytes == data);
  const FileRead vlir = reader.Read(1);
  EXPECT_EQ(vlir.Stop, FileStop::GeosRecords);
  EXPECT_FALSE(vlir.IsWhole());
}

}  // namespace
}  // namespace velmarine
