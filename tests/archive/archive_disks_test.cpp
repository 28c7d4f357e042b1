/*
 * Checks that disk images inside zip, 7z, tar, gzipped tar and single-gzip archives are queued by
 * AddArchive and loaded by a DiskLoader that reads through an ArchiveDiskSource. It also covers
 * damaged, encrypted, non-ASCII, hard-linked, sparse, deep-path and duplicate-name members, and
 * members packed with a method the reader lacks. Archives are built in a temporary folder by test
 * helpers, and some tests run the command-line tool and check its exit status, stdout and stderr.
 * A loader must get its source through SetImageSource before loading. Where no earlier load may
 * help, a test makes a fresh pair.
 */
#include <locale.h>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_disk_source.h"
#include "archive/archive_name.h"
#include "archive/archive_reader.h"
#include "archive/path_claims.h"
#include "disk/d64_layout.h"
#include "disk/disk_loader.h"
#include "io/path_parts.h"
#include "queue/archive_scan.h"
#include "support/archive_builder.h"
#include "support/cli_runner.h"
#include "support/d64_builder.h"
#include "text/screen_code_text.h"

using namespace velmarine::archive;
using namespace velmarine::disk;
using namespace velmarine::io;
using namespace velmarine::queue;
using namespace velmarine::text;

namespace velmarine {
namespace {

using test::ArchiveEntry;
using test::ArchiveKind;
using test::D64Builder;

// A disk whose name tells which it is.
std::vector<std::uint8_t> Disk(const std::string& name) {
  // Gives the image this disk name and one directory entry under the same name, so a loaded
  // listing's header tells which disk it came from.
  D64Builder image;
  image.DiskName(name).Entry(1, 0, 0x82, name, 9);
  return image.Bytes();
}

// A size of 99999 is one byte under the 100000 bytes named in the TooSmallImageAndNoDisk case's
// expected outcome, so loading this image is declined rather than read.
std::vector<std::uint8_t> SmallDisk() {
  D64Builder image;
  image.Size(99999);
  return image.Bytes();
}

// What the disk loaded as: its name as the header shows it.
std::string DiskNameOf(const DirectoryListing& listing) {
  // Converts the raw header line with the header rule and the upper-case set, so names compare as
  // plain text such as "ONE".
  std::string name = ConvertListingLine(listing.HeaderLine, LineRule::Header, CharacterSet::UpperCase);
  name = name.substr(5, 16);  // after '0   "'
  // Drops the padding after the name, so "ONE" followed by 13 spaces gives "ONE"; an all-space
  // field makes find_last_not_of return npos, npos + 1 wraps to 0, and the result is empty.
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

// What each archive holds, what the queue takes from it and how each queued disk loads.
struct ArchiveCase {
  const char* name;
  const char* file;  // the archive's file name
  ArchiveKind kind;
  std::vector<ArchiveEntry> entries;
  // Null for an unprotected archive; the EncryptedZip case sets it, and its disk is then declined
  // as an encrypted archive.
  const char* passphrase;
  std::vector<std::string> queued;    // paths inside, in order
  // Indexed in step with queued, so the two vectors must have the same length.
  std::vector<std::string> outcomes;  // per queued disk: the disk's name, or the reason it was declined
};

// The queue follows the archive's own order, as TarGz shows by putting two before one.
// NestedFolders expects folder entries skipped and a leading "./" dropped. TooSmallImageAndNoDisk
// expects the text file and the empty image left out, while the undersized image is queued and
// then declined at load.
std::vector<ArchiveCase> Cases() {
  return {
      {"Zip",
       "games.zip",
       ArchiveKind::Zip,
       {{"one.d64", Disk("ONE")}, {"two.d64", Disk("TWO")}},
       nullptr,
       {"one.d64", "two.d64"},
       {"ONE", "TWO"}},
      {"SevenZip",
       "games.7z",
       ArchiveKind::SevenZip,
       {{"one.d64", Disk("ONE")}, {"two.d64", Disk("TWO")}},
       nullptr,
       {"one.d64", "two.d64"},
       {"ONE", "TWO"}},
      {"Tar", "games.tar", ArchiveKind::Tar, {{"one.d64", Disk("ONE")}}, nullptr, {"one.d64"}, {"ONE"}},
      {"TarGz",
       "games.tar.gz",
       ArchiveKind::TarGz,
       {{"two.d64", Disk("TWO")}, {"one.d64", Disk("ONE")}},
       nullptr,
       {"two.d64", "one.d64"},
       {"TWO", "ONE"}},
      {"GzippedImage",
       "elite.d64.gz",
       ArchiveKind::Gzip,
       {{"elite.d64", Disk("ELITE")}},
       nullptr,
       {"elite.d64"},
       {"ELITE"}},
      {"NestedFolders",
       "collection.zip",
       ArchiveKind::Zip,
       {{"Games/", {}},
        {"Games/Elite/", {}},
        {"Games/Elite/elite.d64", Disk("ELITE")},
        {"Demos/x/SIDE A.D64", Disk("SIDE A")},
        {"./top.d64", Disk("TOP")}},
       nullptr,
       {"Games/Elite/elite.d64", "Demos/x/SIDE A.D64", "top.d64"},
       {"ELITE", "SIDE A", "TOP"}},
      {"TooSmallImageAndNoDisk",
       "mixed.zip",
       ArchiveKind::Zip,
       {{"small.d64", SmallDisk()}, {"readme.txt", {'h', 'i'}}, {"empty.d64", {}}, {"good.d64", Disk("GOOD")}},
       nullptr,
       {"small.d64", "good.d64"},
       {"smaller than 100000 bytes", "GOOD"}},
      {"EncryptedZip",
       "secret.zip",
       ArchiveKind::Zip,
       {{"one.d64", Disk("ONE")}},
       "c64",
       {"one.d64"},
       {"encrypted archive"}},
  };
}

// Runs once per ArchiveCase, and the loader reads members through source, which SetUp wires in
// before each test.
class ArchiveDisksTest : public ::testing::TestWithParam<ArchiveCase> {
 protected:
  // The loader keeps only a pointer to source; members are destroyed in reverse order, so loader
  // goes before the source it points at.
  void SetUp() override { loader.SetImageSource(&source); }
  test::TempDir dir{"archive-disks"};
  ArchiveDiskSource source;
  DiskLoader loader;
};

TEST_P(ArchiveDisksTest, QueuesTheDisksInsideAndLoadsThem) {
  const ArchiveCase& c = GetParam();
  // Writes the archive into the temp dir and returns its path, which prefixes every expected queue
  // entry.
  const std::string archive = test::WriteArchive(dir.File(c.file), c.kind, c.entries, c.passphrase);
  ProcessQueue queue;
  // An empty Read.Error means the archive opened and its member list was read.
  const ArchiveScanOutcome scan = AddArchive(queue, archive);
  EXPECT_EQ(scan.Read.Error, "");
  std::vector<std::string> expected;
  // A queue entry is the archive's path, a '/', then the member's path inside, e.g.
  // games.zip/one.d64 under the temp dir.
  for (const std::string& inner : c.queued) expected.push_back(archive + "/" + inner);
  ASSERT_EQ(queue.Paths(), expected);

  for (std::size_t i = 0; i < expected.size(); ++i) {
    DirectoryListing listing;
    const LoadOutcome outcome = loader.LoadDisk(expected[i], listing);
    // A loaded disk yields its header name and any other outcome its description, so one expected
    // string covers both, e.g. "ONE" or "encrypted archive".
    const std::string got =
        outcome == LoadOutcome::Loaded ? DiskNameOf(listing) : std::string(DescribeOutcome(outcome));
    EXPECT_EQ(got, c.outcomes[i]) << expected[i];
  }
  // Asked again, in the reverse order, the disks load the same.
  for (std::size_t i = expected.size(); i-- > 0;) {
    DirectoryListing listing;
    const LoadOutcome outcome = loader.LoadDisk(expected[i], listing);
    const std::string got =
        outcome == LoadOutcome::Loaded ? DiskNameOf(listing) : std::string(DescribeOutcome(outcome));
    EXPECT_EQ(got, c.outcomes[i]) << expected[i] << " (again)";
  }
}

// Names each instance after its case, e.g.
// Archives/ArchiveDisksTest.QueuesTheDisksInsideAndLoadsThem/Zip.
INSTANTIATE_TEST_SUITE_P(Archives, ArchiveDisksTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ArchiveCase>& info) {
                           return std::string(info.param.name);
                         });

// One loader, source and listing are shared across each test, so later loads in a test meet
// whatever state earlier loads left.
class DamagedArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override { loader.SetImageSource(&source); }
  // Writes a zip holding one.d64 and two.d64, whose disks load with the names ONE and TWO.
  std::string Zip(const std::string& name) {
    return test::WriteArchive(dir.File(name), ArchiveKind::Zip, {{"one.d64", Disk("ONE")}, {"two.d64", Disk("TWO")}});
  }
  void Write(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // next line reads the file; trunc makes a shorter write replace the whole old file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  test::TempDir dir{"damaged-archive"};
  ArchiveDiskSource source;
  DiskLoader loader;
  DirectoryListing listing;
};

TEST_F(DamagedArchiveTest, ATruncatedArchiveIsReportedAndAddsNothing) {
  const std::string zip = Zip("cut.zip");
  std::string bytes = test::ReadFileBytes(zip);
  // Halving the file cuts off the end of the zip, where its central directory lies, so neither the
  // member list nor any member can be found.
  bytes.resize(bytes.size() / 2);
  Write(zip, bytes);
  ProcessQueue queue;
  const ArchiveScanOutcome scan = AddArchive(queue, zip);
  // rfind from position 0 can match only at the start, so this checks that the message begins with
  // "damaged archive (", whatever detail follows.
  EXPECT_EQ(scan.Read.Error.rfind("damaged archive (", 0), 0u) << scan.Read.Error;
  EXPECT_EQ(queue.Count(), 0u);
  // Loading a member by its path meets the same damage and reports DamagedArchive rather than
  // NotFound.
  EXPECT_EQ(loader.LoadDisk(zip + "/two.d64", listing), LoadOutcome::DamagedArchive);
}

TEST_F(DamagedArchiveTest, DamagedDataDeclinesItsDiskAndLeavesTheListing) {
  const std::string zip = Zip("flipped.zip");
  // Loads once first so listing holds ONE's header; the dump taken next is what a failed load must
  // leave in place.
  ASSERT_EQ(loader.LoadDisk(zip + "/one.d64", listing), LoadOutcome::Loaded);
  const std::string before = listing.HeaderLine.CodeDump();
  // Damage the first member's compressed data; the archive's index is intact.
  std::string bytes = test::ReadFileBytes(zip);
  // XORs the 60 bytes at offsets 200 to 259 with 0x5A; each of them changes because the mask is
  // non-zero.
  for (std::size_t i = 200; i < 260; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  Write(zip, bytes);
  ProcessQueue queue;
  // The central directory still lists both members, so the scan reports no error and queues two.
  EXPECT_EQ(AddArchive(queue, zip).Read.Error, "");
  EXPECT_EQ(queue.Count(), 2u);
  EXPECT_EQ(loader.LoadDisk(zip + "/one.d64", listing), LoadOutcome::DamagedArchive);
  EXPECT_EQ(listing.HeaderLine.CodeDump(), before);
  // The next member is still read.
  ASSERT_EQ(loader.LoadDisk(zip + "/two.d64", listing), LoadOutcome::Loaded);
  EXPECT_EQ(DiskNameOf(listing), "TWO");
}

TEST_F(DamagedArchiveTest, AGzFileThatIsNoGzipIsDamaged) {
  const std::string path = dir.File("plain.d64.gz");
  // The file holds only repeated 'x' bytes under a name that claims gzip, so it has no gzip header
  // at all.
  Write(path, std::string(174848, 'x'));
  ProcessQueue queue;
  EXPECT_EQ(AddArchive(queue, path).Read.Error, "damaged archive (not gzip data)");
  // A .d64.gz holds one image named as the file without .gz, as the GzippedImage case shows, so
  // plain.d64 is the member asked for.
  EXPECT_EQ(loader.LoadDisk(path + "/plain.d64", listing), LoadOutcome::DamagedArchive);
}

TEST_F(DamagedArchiveTest, AnArchiveThatChangesIsReadAfresh) {
  const std::string zip = Zip("changing.zip");
  // The first load reads the old archive. The rewrite below keeps the path, changes both disks and
  // adds a third member, and the next load must return the new content.
  ASSERT_EQ(loader.LoadDisk(zip + "/one.d64", listing), LoadOutcome::Loaded);
  test::WriteArchive(zip, ArchiveKind::Zip, {{"one.d64", Disk("NEW ONE")}, {"two.d64", Disk("NEW TWO")}, {"x", {1}}});
  ASSERT_EQ(loader.LoadDisk(zip + "/two.d64", listing), LoadOutcome::Loaded);
  EXPECT_EQ(DiskNameOf(listing), "NEW TWO");
}

TEST_F(DamagedArchiveTest, FoldersAndMissingMembers) {
  const std::string zip =
      test::WriteArchive(dir.File("folders.zip"), ArchiveKind::Zip, {{"Games/", {}}, {"Games/a.d64", Disk("A")}});
  // Names the folder entry Games without its trailing '/', and it is still recognised as a folder.
  EXPECT_EQ(loader.LoadDisk(zip + "/Games", listing), LoadOutcome::IsDirectory);
  // A missing member inside an existing folder is NotFound, an outcome apart from the directory
  // and damage ones.
  EXPECT_EQ(loader.LoadDisk(zip + "/Games/b.d64", listing), LoadOutcome::NotFound);
  EXPECT_EQ(loader.LoadDisk(zip + "/Games/a.d64", listing), LoadOutcome::Loaded);
}

// Standard reflected CRC-32, as zip headers carry it: start from all ones, fold in each byte bit
// by bit, and invert at the end.
std::uint32_t Crc32(const std::vector<std::uint8_t>& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t byte : data) {
    crc ^= byte;
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in only for a set bit, without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A zip of one member whose header names the packing method `method` (9 is
// Deflate64); the data is stored as it is.
std::string ZipWithMethod(const std::string& name, const std::vector<std::uint8_t>& data, std::uint16_t method) {
  // Writes a local file header, the data as it stands, one central-directory entry and the
  // end-of-central-directory record; with nothing packed, compressed and uncompressed sizes are
  // both data.size().
  std::string out;
  // Little-endian, as every zip field is: low byte first, so 0x1234 gives 0x34 then 0x12.
  auto u16 = [&](std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8 & 0xFF));
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  const auto size = static_cast<std::uint32_t>(data.size());
  u32(0x04034B50);
  // Version needed 20, flags 0, the method, then a zero time and date.
  for (std::uint32_t v : {20u, 0u, std::uint32_t{method}, 0u, 0u}) u16(v);
  // CRC of the stored bytes, then compressed and uncompressed size, equal because nothing is
  // packed.
  for (std::uint32_t v : {Crc32(data), size, size}) u32(v);
  u16(static_cast<std::uint32_t>(name.size()));
  // No extra field.
  u16(0);
  out += name;
  out.append(data.begin(), data.end());
  // The central directory starts right after the member's data, and this offset goes into the end
  // record.
  const auto central = static_cast<std::uint32_t>(out.size());
  u32(0x02014B50);
  // Version made by and version needed, then flags, method, time and date as in the local header.
  for (std::uint32_t v : {20u, 20u, 0u, std::uint32_t{method}, 0u, 0u}) u16(v);
  for (std::uint32_t v : {Crc32(data), size, size}) u32(v);
  u16(static_cast<std::uint32_t>(name.size()));
  // Extra length, comment length, disk number and internal attributes, all zero.
  for (std::uint32_t v : {0u, 0u, 0u, 0u}) u16(v);
  // External attributes 0, then the local header's offset, which is 0 because that header opens
  // the file.
  u32(0);
  u32(0);
  out += name;
  // One central entry's size: 46 fixed bytes plus the name, e.g. 53 for one.d64.
  const auto centralSize = static_cast<std::uint32_t>(out.size()) - central;
  u32(0x06054B50);
  // This disk is 0 and the central directory is on disk 0, with one entry on this disk and one in
  // all.
  for (std::uint32_t v : {0u, 0u, 1u, 1u}) u16(v);
  u32(centralSize);
  u32(central);
  // No archive comment.
  u16(0);
  return out;
}

TEST_F(DamagedArchiveTest, AMemberPackedWithAMethodTheReaderLacksSaysSo) {
  const std::string zip = dir.File("deflate64.zip");
  // The headers name method 9 while the data is stored plainly, so only the method named can make
  // the load fail.
  Write(zip, ZipWithMethod("one.d64", Disk("ONE"), 9));
  ProcessQueue queue;
  // Listing members needs no unpacking, so the scan succeeds and queues the one member; only
  // loading it fails.
  EXPECT_EQ(AddArchive(queue, zip).Read.Error, "");
  ASSERT_EQ(queue.Count(), 1u);
  EXPECT_EQ(loader.LoadDisk(zip + "/one.d64", listing), LoadOutcome::UnsupportedMethod);
  EXPECT_EQ(DescribeOutcome(LoadOutcome::UnsupportedMethod), "compression method not supported");
  // The same member stored plainly loads.
  Write(zip, ZipWithMethod("one.d64", Disk("ONE"), 0));
  EXPECT_EQ(loader.LoadDisk(zip + "/one.d64", listing), LoadOutcome::Loaded);
}

// The reader answers a member it cannot read, and an archive it cannot go
// on reading, with a Status whose reason the load's outcome is made from.
TEST_F(DamagedArchiveTest, TheReaderSaysWhyWithItsReason) {
  struct Case {
    const char* name;
    std::string archive;
    std::optional<ArchiveFailure> reason;  // of the first read that failed; none: all read
    bool archiveReads;                     // the reader's state after it
    LoadOutcome load;
  };
  // Cut to half as in the truncated-archive test, so its central directory is gone.
  const std::string cut = Zip("cut.zip");
  std::string bytes = test::ReadFileBytes(cut);
  bytes.resize(bytes.size() / 2);
  Write(cut, bytes);
  const std::string deflate64 = dir.File("deflate64.zip");
  Write(deflate64, ZipWithMethod("one.d64", Disk("ONE"), 9));
  const Case cases[] = {
      {"Plain", Zip("plain.zip"), std::nullopt, true, LoadOutcome::Loaded},
      {"CutShort", cut, ArchiveFailure::Damaged, false, LoadOutcome::DamagedArchive},
      {"Encrypted", test::WriteArchive(dir.File("secret.zip"), ArchiveKind::Zip, {{"one.d64", Disk("ONE")}}, "c64"),
       ArchiveFailure::Encrypted, true, LoadOutcome::EncryptedArchive},
      {"Deflate64", deflate64, ArchiveFailure::UnsupportedMethod, true, LoadOutcome::UnsupportedMethod},
  };
  for (const Case& c : cases) {
    // The first failure met reading every member, or the reader's own.
    ArchiveReader reader(c.archive);
    ArchiveMember member;
    Status read;
    // Stops at the first failed read or when Next finds no more members; each member is read into
    // a region reset for the image format its path names.
    while (read.Ok() && reader.Next(member)) {
      ImageRegion region;
      region.Reset(FormatToRead(member.Path));
      read = reader.ReadMember(member, region);
    }
    // When no member read failed, the reader's own state is taken, so a failure met outside
    // ReadMember still counts.
    if (read.Ok()) read = reader.ReadState();
    // ReasonAs gives the failure's reason as an optional ArchiveFailure, which Plain expects to be
    // empty.
    EXPECT_EQ(read.ReasonAs<ArchiveFailure>(), c.reason) << c.name << ": " << read.Error;
    EXPECT_EQ(read.Ok(), !c.reason) << c.name;
    // After an encrypted member or one with an unsupported method the reader can still go on; only
    // the cut archive leaves it unable to read.
    EXPECT_EQ(reader.ReadState().Ok(), c.archiveReads) << c.name << ": " << reader.ReadState().Error;
    // LoadOutcomeOf maps the Status's reason to the outcome a load reports, e.g. Encrypted to
    // EncryptedArchive.
    EXPECT_EQ(LoadOutcomeOf(read), c.load) << c.name;
  }
  // The whole list of members fails alike, its reason kept through the Result.
  const Result<ArchiveMembers> members = ReadArchiveMembers(cut);
  ASSERT_FALSE(members.Ok());
  EXPECT_TRUE(members.Is(ArchiveFailure::Damaged)) << members.Error;
  EXPECT_EQ(members.Error.rfind("damaged archive (", 0), 0u) << members.Error;
}

// Files named like archives that libarchive cannot open: each is named with
// its reason, whatever way it comes in, and the rest goes on.
TEST_F(DamagedArchiveTest, FilesThatAreNoArchiveAreReportedEveryWayTheyComeIn) {
  const std::vector<std::uint8_t> disk = Disk("GOOD");
  const std::string folder = dir.File("in");
  std::filesystem::create_directories(folder);
  // Each file is named like an archive but holds nothing libarchive can open: no bytes, an HTML
  // page, noise, or a bare disk image.
  Write(folder + "/empty.zip", "");
  Write(folder + "/page.zip", "<!DOCTYPE html><html><body>Not found</body></html>\n");
  std::string noise;
  // 3000 bytes from a fixed arithmetic rule, the same on every run, written under both a .7z and a
  // .tar.gz name.
  for (int i = 0; i < 3000; ++i) noise.push_back(static_cast<char>(i * 7919 % 251));
  Write(folder + "/noise.7z", noise);
  Write(folder + "/noise.tar.gz", noise);
  Write(folder + "/disk.zip", std::string(disk.begin(), disk.end()));
  // A real disk that must still be listed, showing that the bad archives do not stop the run.
  Write(folder + "/good.d64", std::string(disk.begin(), disk.end()));
  const std::vector<std::string> archives = {"empty.zip", "page.zip", "noise.7z", "noise.tar.gz", "disk.zip"};

  for (const std::string& name : archives) {
    ProcessQueue queue;
    // Each bad archive must fail the scan with a message starting "damaged archive (", and loading
    // a member inside it must report DamagedArchive.
    EXPECT_EQ(AddArchive(queue, folder + "/" + name).Read.Error.rfind("damaged archive (", 0), 0u) << name;
    EXPECT_EQ(loader.LoadDisk(folder + "/" + name + "/a.d64", listing), LoadOutcome::DamagedArchive) << name;
  }
  std::string list;
  // CRLF line endings; each bad archive appears both alone and with a member path inside it, and
  // the good disk comes last.
  for (const std::string& name : archives) list += folder + "/" + name + "\r\n" + folder + "/" + name + "/a.d64\r\n";
  Write(dir.File("list.txt"), list + folder + "/good.d64\r\n");

  std::string inputs;
  for (const std::string& name : archives) inputs += " '" + folder + "/" + name + "'";
  // Four ways in: paths on the command line, an @ list file, a --archives scan of the folder, and
  // a member of disk.zip named directly beside the good disk.
  for (const std::string& command :
       {"list" + inputs + " '" + folder + "/good.d64'", "list '@" + dir.File("list.txt") + "'",
        "list --archives '" + folder + "'", "list '" + folder + "/disk.zip/a.d64' '" + folder + "/good.d64'"}) {
    const test::CliResult r = test::RunCli(command);
    // Exit status 1 while the good disk still appears on stdout and the damage on stderr.
    EXPECT_EQ(r.status, 1) << command << "\n" << r.err;
    EXPECT_NE(r.out.find("\"GOOD"), std::string::npos) << command << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find("damaged archive"), std::string::npos) << command << "\n" << r.err;
  }
}

TEST_F(DamagedArchiveTest, AnArchiveWithoutADiskIsNamedAndFailsTheRun) {
  // The archive holds only a text file and so no disk; both commands must name it as skipped and
  // exit with 1.
  const std::string zip = test::WriteArchive(dir.File("notes.zip"), ArchiveKind::Zip, {{"readme.txt", {'h', 'i'}}});
  for (const char* command : {"list", "export --txt -"}) {
    const test::CliResult r = test::RunCli(std::string(command) + " '" + zip + "'");
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_NE(r.err.find("skipped " + zip + ": no disk inside"), std::string::npos) << command << "\n" << r.err;
  }
}

// Writes archives with UTF-8 member names whatever the test's locale:
// libarchive's writer takes names in the thread's character set.
class Utf8Writing {
 public:
  // newlocale returns a null locale_t when C.UTF-8 is unavailable; then uselocale is not called
  // and previous_ stays null, so the destructor changes nothing.
  Utf8Writing() : utf8_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
    // uselocale changes only the calling thread's locale and returns the one it replaces, which is
    // kept to be restored.
    if (utf8_ != static_cast<locale_t>(nullptr)) previous_ = ::uselocale(utf8_);
  }
  ~Utf8Writing() {
    // Restores the old locale before freeing utf8_, since freeing a locale the thread is still
    // using is undefined.
    if (previous_ != static_cast<locale_t>(nullptr)) ::uselocale(previous_);
    if (utf8_ != static_cast<locale_t>(nullptr)) ::freelocale(utf8_);
  }
  // Copies are deleted so utf8_ is freed once.
  Utf8Writing(const Utf8Writing&) = delete;
  Utf8Writing& operator=(const Utf8Writing&) = delete;

 private:
  locale_t utf8_;
  locale_t previous_ = static_cast<locale_t>(nullptr);
};

struct NonAsciiCase {
  const char* name;
  const char* file;
  ArchiveKind kind;
  const char* locale;  // the tool's LC_ALL
};

class NonAsciiNameTest : public ::testing::TestWithParam<NonAsciiCase> {};

// Zips with the UTF-8 flag (as Python, 7-Zip and Windows write them) and every
// 7z hold names libarchive must convert; the tool sets no locale of its own.
TEST_P(NonAsciiNameTest, IsListedAndCanBeNamedInAnyLocale) {
  const NonAsciiCase& c = GetParam();
  test::TempDir dir("non-ascii");
  std::string archive;
  {
    // Scoped so the thread's locale is back before the tool runs; only the writing of the archive
    // sees UTF-8.
    const Utf8Writing utf8;
    // One member at the top level and one inside a folder, both with non-ASCII UTF-8 names, so
    // file and folder parts are both converted.
    archive = test::WriteArchive(dir.File(c.file), c.kind,
                                 {{"caf\xC3\xA9.d64", Disk("CAFE")}, {"\xE6\x97\xA5\xE6\x9C\xAC/z.d64", Disk("Z")}});
  }
  // The tool runs with this LC_ALL in its environment, so the names must list alike in the C and
  // the UTF-8 locale.
  const std::vector<std::string> env = {std::string("LC_ALL=") + c.locale};
  const test::CliResult scan = test::RunCli(test::CliRun{{"list", archive}, -1, "", false, env});
  EXPECT_EQ(scan.status, 0) << scan.err;
  // Each disk's block starts with its full path and a colon, so the names must come out as the
  // same UTF-8 bytes they were written with.
  EXPECT_NE(scan.out.find(archive + "/caf\xC3\xA9.d64:\n"), std::string::npos) << scan.out << scan.err;
  EXPECT_NE(scan.out.find(archive + "/\xE6\x97\xA5\xE6\x9C\xAC/z.d64:\n"), std::string::npos) << scan.out;
  EXPECT_NE(scan.out.find("\"Z "), std::string::npos) << scan.out;

  // Naming a member by its non-ASCII path must find it, so lookup by name converts names the same
  // way as listing does.
  const test::CliResult named = test::RunCli(test::CliRun{{"list", archive + "/caf\xC3\xA9.d64"}, -1, "", false, env});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_NE(named.out.find("\"CAFE"), std::string::npos) << named.out << named.err;
}

// Zip and 7z each run in both the C and the UTF-8 locale, tar only in C.
INSTANTIATE_TEST_SUITE_P(Archives, NonAsciiNameTest,
                         ::testing::Values(NonAsciiCase{"ZipInC", "u.zip", ArchiveKind::Zip, "C"},
                                           NonAsciiCase{"ZipInUtf8", "u.zip", ArchiveKind::Zip, "C.UTF-8"},
                                           NonAsciiCase{"SevenZipInC", "u.7z", ArchiveKind::SevenZip, "C"},
                                           NonAsciiCase{"SevenZipInUtf8", "u.7z", ArchiveKind::SevenZip, "C.UTF-8"},
                                           NonAsciiCase{"TarInC", "u.tar", ArchiveKind::Tar, "C"}),
                         [](const ::testing::TestParamInfo<NonAsciiCase>& info) {
                           return std::string(info.param.name);
                         });

// The disk names a folder of disks and the tar files GNU tar makes of it.
class TarMembersTest : public DamagedArchiveTest {
 protected:
  // Writes one disk, LINKED, as disks/a.d64 in the temp dir; tests add links beside it.
  std::string Folder() {
    const std::string folder = dir.File("disks");
    std::filesystem::create_directories(folder);
    const std::vector<std::uint8_t> disk = Disk("LINKED");
    Write(folder + "/a.d64", std::string(disk.begin(), disk.end()));
    return folder;
  }
  // The names of the disks a scan of the archive queues, and each one's load.
  std::vector<std::string> LoadedNames(const std::string& archive) {
    // Sorted so the result does not depend on queue order; each entry is the member's file name,
    // '=', then its disk name or outcome, e.g. "b.d64=LINKED".
    ProcessQueue queue;
    EXPECT_EQ(AddArchive(queue, archive).Read.Error, "") << archive;
    std::vector<std::string> names;
    for (const std::string& path : queue.Paths()) {
      const LoadOutcome outcome = loader.LoadDisk(path, listing);
      // FileNamePart drops the archive and folder parts, so members of one file name in different
      // places give alike prefixes.
      names.push_back(std::string(FileNamePart(path)) + "=" +
                      (outcome == LoadOutcome::Loaded ? DiskNameOf(listing) : std::string(DescribeOutcome(outcome))));
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(TarMembersTest, HardLinksReadTheDataOfTheirTarget) {
  const std::string folder = Folder();
  // b and c share a's data, so GNU tar stores all but one of the three names as hard-link entries
  // without data of their own.
  std::filesystem::create_hard_link(folder + "/a.d64", folder + "/b.d64");
  std::filesystem::create_hard_link(folder + "/a.d64", folder + "/c.d64");
  for (const char* file : {"links.tar", "links.tgz"}) {
    const std::string archive = dir.File(file);
    // Builds links.tar, and links.tgz with z added for gzip, from the disks folder, so members are
    // named disks/a.d64 and so on.
    const test::CommandResult made =
        test::RunCommand("tar -C '" + dir.path() + "' -c" + (std::string(file).ends_with("tgz") ? "z" : "") + "f '" +
                         archive + "' disks");
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_EQ(LoadedNames(archive), (std::vector<std::string>{"a.d64=LINKED", "b.d64=LINKED", "c.d64=LINKED"})) << file;
    // Named alone, out of the archive's order.
    for (const char* name : {"c.d64", "b.d64", "a.d64"}) {
      // A fresh source and loader per name, so a link cannot rely on its target having been read
      // by an earlier load.
      ArchiveDiskSource fresh;
      DiskLoader alone;
      alone.SetImageSource(&fresh);
      ASSERT_EQ(alone.LoadDisk(archive + "/disks/" + name, listing), LoadOutcome::Loaded) << file << " " << name;
      EXPECT_EQ(DiskNameOf(listing), "LINKED");
    }
  }
}

// c links to b, which links to a: GNU tar extracts all three as a's data, as
// it stood when each link was met (a later member named a does not change
// them), and so they read.
TEST_F(TarMembersTest, HardLinkChainsReadAsTarExtractsThem) {
  const std::vector<std::uint8_t> one = Disk("ONE");
  // a.d64 appears twice: b links to the first a, a second a brings other data, then c links to b
  // and d to c.
  const std::string archive = test::WriteArchive(dir.File("chain.tar"), ArchiveKind::Ustar,
                                                 {{"a.d64", one},
                                                  ArchiveEntry::HardLink("b.d64", "a.d64"),
                                                  {"a.d64", Disk("TWO")},
                                                  ArchiveEntry::HardLink("c.d64", "b.d64"),
                                                  ArchiveEntry::HardLink("d.d64", "c.d64")});
  const std::string out = dir.File("extracted");
  std::filesystem::create_directories(out);
  // GNU tar's extraction must give b, c and d the first a's bytes, the behaviour the reader is
  // held to below.
  const test::CommandResult extracted = test::RunCommand("tar -C '" + out + "' -xf '" + archive + "'");
  ASSERT_EQ(extracted.status, 0) << extracted.output;
  for (const char* name : {"b.d64", "c.d64", "d.d64"})
    EXPECT_EQ(test::ReadFileBytes(out + "/" + name), std::string(one.begin(), one.end())) << name;

  // Both a members are queued, each with its own data, while every link reads ONE.
  EXPECT_EQ(LoadedNames(archive),
            (std::vector<std::string>{"a.d64=ONE", "a.d64=TWO", "b.d64=ONE", "c.d64=ONE", "d.d64=ONE"}));
  for (const char* name : {"d.d64", "c.d64", "b.d64"}) {
    ArchiveDiskSource fresh;
    DiskLoader alone;
    alone.SetImageSource(&fresh);
    ASSERT_EQ(alone.LoadDisk(archive + "/" + name, listing), LoadOutcome::Loaded) << name;
    EXPECT_EQ(DiskNameOf(listing), "ONE") << name;
  }
}

// A link to a member that comes only after it cannot be extracted (GNU tar
// fails on it too): the scan names it and why, where it once passed it over
// without a word.
TEST_F(TarMembersTest, AHardLinkBeforeItsTargetIsNamed) {
  // early links to a member that comes after it and nowhere to a name no member has; both are
  // passed over with a reason, leaving only late queued.
  const std::string archive = test::WriteArchive(dir.File("ahead.tar"), ArchiveKind::Ustar,
                                                 {ArchiveEntry::HardLink("early.d64", "late.d64"),
                                                  {"late.d64", Disk("LATE")},
                                                  ArchiveEntry::HardLink("nowhere.d64", "missing.d64")});
  const std::string out = dir.File("extracted");
  std::filesystem::create_directories(out);
  // Extraction fails with a non-zero status, as the scan's refusal expects.
  EXPECT_NE(test::RunCommand("tar -C '" + out + "' -xf '" + archive + "'").status, 0);

  ProcessQueue queue;
  const ArchiveScanOutcome scanned = AddArchive(queue, archive);
  EXPECT_EQ(queue.Paths(), std::vector<std::string>{archive + "/late.d64"});
  ASSERT_EQ(scanned.PassedOver.size(), 2u);
  EXPECT_EQ(scanned.PassedOver[0].Disk, archive + "/early.d64");
  EXPECT_EQ(scanned.PassedOver[0].Why, "a hard link to late.d64, which no member before it holds");
  EXPECT_EQ(scanned.PassedOver[1].Disk, archive + "/nowhere.d64");

  // The tool exits 1, still lists LATE, and prints exactly one skipped line per passed-over link,
  // in archive order.
  const test::CliResult listed = test::RunCli("list '" + archive + "'");
  EXPECT_EQ(listed.status, 1) << listed.err;
  EXPECT_NE(listed.out.find("\"LATE"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.err, "skipped " + archive +
                            "/early.d64: a hard link to late.d64, which no member before it holds\n" + "skipped " +
                            archive + "/nowhere.d64: a hard link to missing.d64, which no member before it holds\n");

  // Named in a list of paths.
  const std::string list = dir.File("list.txt");
  Write(list, archive + "/early.d64\n" + archive + "/late.d64\n");
  // From a list file the message is prefixed with the list's line number, here 1 for early.d64.
  const test::CliResult fromList = test::RunCli("list '@" + list + "'");
  EXPECT_EQ(fromList.status, 1) << fromList.err;
  EXPECT_NE(
      fromList.err.find("line 1: " + archive + "/early.d64: a hard link to late.d64, which no member before it holds"),
      std::string::npos)
      << fromList.err;

  // Met in a folder's scan too.
  const std::string folder = dir.File("shelf");
  std::filesystem::create_directories(folder);
  // Moving the archive into a folder lets the --archives scan meet it, and its message carries the
  // new path.
  std::filesystem::rename(archive, folder + "/ahead.tar");
  const test::CliResult scannedFolder = test::RunCli("list --archives '" + folder + "'");
  EXPECT_EQ(scannedFolder.status, 1) << scannedFolder.err;
  EXPECT_NE(scannedFolder.err.find(folder + "/ahead.tar/early.d64: a hard link to late.d64"), std::string::npos)
      << scannedFolder.err;
}

TEST_F(TarMembersTest, ASparseMemberEndingInAHoleKeepsItsSize) {
  const std::string folder = dir.File("sparse");
  std::filesystem::create_directories(folder);
  const std::vector<std::uint8_t> disk = Disk("SPARSE");
  const std::string image = folder + "/s.d64";
  // Only track 18 is written: the rest of the image is a hole, its end too.
  { std::ofstream out(image, std::ios::binary); }
  // resize_file extends the empty file to the full image size without writing data, so unwritten
  // regions can stay holes.
  std::filesystem::resize_file(image, disk.size());
  {
    std::fstream out(image, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(d64::kTrack18);
    // Writes only the image's bytes from kTrack18 up to kReadEnd, so the regions before and after
    // stay holes.
    out.write(reinterpret_cast<const char*>(disk.data() + d64::kTrack18), d64::kReadEnd - d64::kTrack18);
  }
  const std::string archive = dir.File("sparse.tar");
  // -S makes GNU tar record holes as sparse regions; the member must still come out at its full
  // size for the disk to load.
  const test::CommandResult made = test::RunCommand("tar -S -C '" + dir.path() + "' -cf '" + archive + "' sparse");
  ASSERT_EQ(made.status, 0) << made.output;
  EXPECT_EQ(LoadedNames(archive), std::vector<std::string>{"s.d64=SPARSE"});
}

TEST_F(TarMembersTest, AMemberPathOfMoreThan4096BytesIsRead) {
  std::string inner;
  while (inner.size() < 4200) inner += std::string(100, 'f') + "/";
  inner += "deep.d64";
  const std::string tar = test::WriteArchive(dir.File("deep.tar"), ArchiveKind::Tar, {{inner, Disk("DEEP")}});
  // LoadedNames keeps only the file name, so the long folder chain does not show.
  EXPECT_EQ(LoadedNames(tar), std::vector<std::string>{"deep.d64=DEEP"});
  const test::CliResult r = test::RunCli("list '" + tar + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"DEEP"), std::string::npos) << r.err;
}

// One bit of a gzip'd image flipped: libarchive inflates it without a word;
// the checksum or length in the gzip trailer tells.
TEST_F(DamagedArchiveTest, AGzippedImageWithABitFlippedIsDamaged) {
  const std::string good = test::WriteArchive(dir.File("good.d64.gz"), ArchiveKind::Gzip, {{"good.d64", Disk("GOOD")}});
  const std::string bytes = test::ReadFileBytes(good);
  // The undamaged copy loads, so any failure below comes from the flipped bit.
  ASSERT_EQ(loader.LoadDisk(good + "/good.d64", listing), LoadOutcome::Loaded);
  struct Flip {
    const char* name;
    std::size_t fromEnd;  // the byte, counted from the end
  };
  // A gzip file ends in a 4-byte CRC and then a 4-byte length; counting from the end, byte 6 lies
  // in the CRC and byte 3 in the length, and data flips the byte halfway through.
  for (const Flip flip : {Flip{"crc", 6}, Flip{"length", 3}, Flip{"data", bytes.size() / 2}}) {
    const std::string path = dir.File(std::string(flip.name) + ".d64.gz");
    std::string damaged = bytes;
    // XOR with 0x10 flips exactly one bit of the chosen byte.
    damaged[damaged.size() - flip.fromEnd] = static_cast<char>(damaged[damaged.size() - flip.fromEnd] ^ 0x10);
    Write(path, damaged);
    // A fresh source and loader per flip, so nothing read from the good file is reused.
    ArchiveDiskSource fresh;
    DiskLoader alone;
    alone.SetImageSource(&fresh);
    // The member's name follows the file's name, e.g. crc.d64 inside crc.d64.gz.
    EXPECT_EQ(alone.LoadDisk(path + "/" + flip.name + ".d64", listing), LoadOutcome::DamagedArchive) << flip.name;
    const test::CliResult r = test::RunCli("list '" + path + "'");
    EXPECT_EQ(r.status, 1) << flip.name;
    // Nothing reaches stdout, so the damage is found before any listing is printed.
    EXPECT_EQ(r.out, "") << flip.name;
    EXPECT_NE(r.err.find("damaged archive"), std::string::npos) << flip.name << "\n" << r.err;
  }
}

TEST_F(DamagedArchiveTest, TwoMembersOfOneNameAreBothListedAndNamed) {
  // Two members with the same path, x/same.d64, holding different disks.
  const std::string zip = test::WriteArchive(dir.File("twice.zip"), ArchiveKind::Zip,
                                             {{"x/same.d64", Disk("FIRST")}, {"x/same.d64", Disk("SECOND")}});
  const test::CliResult r = test::RunCli("list '" + zip + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::size_t first = r.out.find("\"FIRST");
  const std::size_t second = r.out.find("\"SECOND");
  EXPECT_NE(first, std::string::npos) << r.out;
  EXPECT_NE(second, std::string::npos) << r.out;
  // Both are listed in archive order, and a warning names the repeated path.
  EXPECT_LT(first, second);
  EXPECT_NE(r.err.find("warning: " + zip + " holds more than one member named x/same.d64"), std::string::npos) << r.err;
  // By name, the first.
  const test::CliResult named = test::RunCli("list '" + zip + "/x/same.d64'");
  EXPECT_NE(named.out.find("\"FIRST"), std::string::npos) << named.out << named.err;
  // A folder scan that opens the archive says so too.
  const test::CliResult scanned = test::RunCli("list --archives '" + dir.path() + "'");
  EXPECT_NE(scanned.out.find("\"SECOND"), std::string::npos) << scanned.out;
  EXPECT_NE(scanned.err.find("warning: " + zip + " holds more than one member named x/same.d64"), std::string::npos)
      << scanned.err;
}

// A run of disks named out of the archive's order (a shuffled list) is read
// in one pass of the archive, and each disk loads as itself.
TEST_F(DamagedArchiveTest, DisksAnnouncedOutOfOrderAreReadInOnePass) {
  for (const ArchiveKind kind : {ArchiveKind::Zip, ArchiveKind::SevenZip, ArchiveKind::TarGz}) {
    // 40 disks, each followed by a text note the queue must skip, so the wanted members are not
    // next to each other.
    std::vector<ArchiveEntry> entries;
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
      names.push_back("D" + std::to_string(i));
      entries.push_back({"d" + std::to_string(i) + ".d64", Disk(names.back())});
      entries.push_back({"note" + std::to_string(i) + ".txt", {'x'}});
    }
    const std::string archive = test::WriteArchive(dir.File(kind == ArchiveKind::Zip        ? "many.zip"
                                                            : kind == ArchiveKind::SevenZip ? "many.7z"
                                                                                            : "many.tgz"),
                                                   kind, entries);
    std::vector<std::size_t> order(names.size());
    // 17 shares no factor with 40, so this is a permutation: i=0 gives 5, i=1 gives 22, i=2 gives
    // 39, i=3 gives 16.
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = (i * 17 + 5) % order.size();  // a shuffle
    std::vector<std::string> paths;
    for (const std::size_t i : order) paths.push_back(archive + "/d" + std::to_string(i) + ".d64");

    ArchiveDiskSource fresh;
    DiskLoader alone;
    alone.SetImageSource(&fresh);
    // Announces the whole run before the first load; the check below demands that all 40 loads
    // cost a single pass over the archive.
    alone.Expect(paths);
    for (std::size_t k = 0; k < paths.size(); ++k) {
      ASSERT_EQ(alone.LoadDisk(paths[k], listing), LoadOutcome::Loaded) << paths[k];
      // paths[k] names disk order[k], so its loaded name must be names[order[k]].
      EXPECT_EQ(DiskNameOf(listing), names[order[k]]) << paths[k];
    }
    EXPECT_EQ(fresh.Passes(), 1u) << archive;
  }
}

TEST(ArchiveName, KnowsTheArchiveKinds) {
  // The case of the extension does not matter, and a folder part may come first.
  for (const char* name : {"a.zip", "A.ZIP", "b.7z", "c.tar", "d.tar.gz", "e.tgz", "f.d64.gz", "dir/g.Zip"})
    EXPECT_TRUE(IsArchiveName(name)) << name;
  // Not archives: a disk image, a bare word, an extension with nothing before it, a path that
  // names a member inside an archive, and .gzip.
  for (const char* name : {"a.d64", "zip", ".zip", "a.zip/x.d64", "a.gzip"}) EXPECT_FALSE(IsArchiveName(name)) << name;
}

// Each name's archive type, the way its reader opens it.
TEST(ArchiveName, TellsEachNameItsType) {
  // .d64.gz is a single gzipped image and .tar.gz or .tgz is tar, in any case; ".tar.gz" with
  // nothing before it is expected as ZipOr7z, and a bare .gz or a .gzip file as none.
  const std::vector<std::pair<std::string, ArchiveType>> cases = {
      {"f.d64.gz", ArchiveType::SingleGzip}, {"F.D64.GZ", ArchiveType::SingleGzip}, {"d.tar.gz", ArchiveType::Tar},
      {"e.TGZ", ArchiveType::Tar},           {"c.tar", ArchiveType::Tar},           {"a.zip", ArchiveType::ZipOr7z},
      {"b.7z", ArchiveType::ZipOr7z},        {".tar.gz", ArchiveType::ZipOr7z},     {".gz", ArchiveType::None},
      {"dir.tar/a.gzip", ArchiveType::None}, {"a.d64", ArchiveType::None}};
  for (const auto& [name, type] : cases) EXPECT_EQ(ArchiveTypeOf(name), type) << name;
}

// One reading of a path's text: its file name's claims, and where a disk inside an archive may begin.
TEST(ArchiveName, ClassifiesAPathOnce) {
  // An upper-case .D71 still gives the D71 format, and with no archive part the path can name only
  // a disk file.
  const PathClaims disk = ClassifyPath("games/elite.D71");
  EXPECT_EQ(disk.Format, ImageFormat::D71);
  EXPECT_EQ(disk.Archive, ArchiveType::None);
  EXPECT_TRUE(disk.NamesDiskFile());
  EXPECT_FALSE(disk.MayNameMember());
  // ArchivePartEnd is where the first archive name ends: 13, the length of "c64/games.zip", even
  // though more.tar follows.
  const PathClaims member = ClassifyPath("c64/games.zip/more.tar/Elite/elite.d64");
  EXPECT_EQ(member.Format, ImageFormat::D64);
  EXPECT_EQ(member.ArchivePartEnd, std::string("c64/games.zip").size());
  EXPECT_TRUE(member.MayNameMember());
  // A .d64.gz names an archive, not a disk file, so it has no image format of its own.
  const PathClaims archive = ClassifyPath("c64/disks.d64.gz");
  EXPECT_FALSE(archive.Format.has_value());
  EXPECT_EQ(archive.Archive, ArchiveType::SingleGzip);
  EXPECT_FALSE(archive.NamesDiskFile());
}

TEST(ArchiveName, SplitsAtTheFirstArchiveFile) {
  test::TempDir dir("archive-name");
  const std::string zip = test::WriteArchive(dir.File("games.zip"), ArchiveKind::Zip, {{"a.d64", Disk("A")}});
  // A folder named like a zip, to check that the split needs an actual archive file.
  std::filesystem::create_directory(dir.File("folder.zip"));
  // Splits after the first archive part that exists as a file and keeps the rest as the member
  // path.
  const auto split = SplitArchiveDiskPath(zip + "/Elite/elite.d64");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->Archive, zip);
  EXPECT_EQ(split->Inner, "Elite/elite.d64");
  EXPECT_FALSE(SplitArchiveDiskPath(dir.File("folder.zip/a.d64")));  // a folder is no archive
  EXPECT_FALSE(SplitArchiveDiskPath(dir.File("missing.zip/a.d64")));
  // A trailing '/' or no inner part at all names no member, so there is nothing to split.
  EXPECT_FALSE(SplitArchiveDiskPath(zip + "/"));
  EXPECT_FALSE(SplitArchiveDiskPath(zip));
  // ArchiveDiskName joins the archive name and the member path with one '/'.
  EXPECT_EQ(ArchiveDiskName("games.zip", "Elite/elite.d64"), "games.zip/Elite/elite.d64");
}

}  // namespace
}  // namespace velmarine
