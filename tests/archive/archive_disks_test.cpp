#include <sys/stat.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_disk_source.h"
#include "archive/archive_name.h"
#include "disk/disk_loader.h"
#include "queue/archive_scan.h"
#include "support/archive_builder.h"
#include "support/cli_runner.h"
#include "support/d64_builder.h"
#include "text/screen_code_text.h"

namespace velmarine {
namespace {

using test::ArchiveEntry;
using test::ArchiveKind;
using test::D64Builder;

// A disk whose name tells which it is.
std::vector<std::uint8_t> Disk(const std::string& name) {
  D64Builder image;
  image.DiskName(name).Entry(1, 0, 0x82, name, 9);
  return image.Bytes();
}

std::vector<std::uint8_t> SmallDisk() {
  D64Builder image;
  image.Size(99999);
  return image.Bytes();
}

// What the disk loaded as: its name as the header shows it.
std::string DiskNameOf(const DirectoryListing& listing) {
  std::string name = ConvertListingLine(listing.HeaderLine, LineRule::Header, 0);
  name = name.substr(5, 16);  // after '0   "'
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

// What each archive holds, what the queue takes from it and how each queued disk loads.
struct ArchiveCase {
  const char* name;
  const char* file;  // the archive's file name
  ArchiveKind kind;
  std::vector<ArchiveEntry> entries;
  const char* passphrase;
  std::vector<std::string> queued;    // paths inside, in order
  std::vector<std::string> outcomes;  // per queued disk: the disk's name, or the reason it was declined
};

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

class ArchiveDisksTest : public ::testing::TestWithParam<ArchiveCase> {
 protected:
  void SetUp() override { loader.SetImageSource(&source); }
  test::TempDir dir{"archive-disks"};
  ArchiveDiskSource source;
  DiskLoader loader;
};

TEST_P(ArchiveDisksTest, QueuesTheDisksInsideAndLoadsThem) {
  const ArchiveCase& c = GetParam();
  const std::string archive = test::WriteArchive(dir.File(c.file), c.kind, c.entries, c.passphrase);
  ProcessQueue queue;
  const ArchiveScanOutcome scan = AddArchive(queue, archive);
  EXPECT_EQ(scan.error, "");
  std::vector<std::string> expected;
  for (const std::string& inner : c.queued) expected.push_back(archive + "/" + inner);
  ASSERT_EQ(queue.Paths(), expected);

  for (std::size_t i = 0; i < expected.size(); ++i) {
    DirectoryListing listing;
    const LoadOutcome outcome = loader.LoadDisk(expected[i], listing);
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

INSTANTIATE_TEST_SUITE_P(Archives, ArchiveDisksTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ArchiveCase>& info) {
                           return std::string(info.param.name);
                         });

class DamagedArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override { loader.SetImageSource(&source); }
  std::string Zip(const std::string& name) {
    return test::WriteArchive(dir.File(name), ArchiveKind::Zip, {{"one.d64", Disk("ONE")}, {"two.d64", Disk("TWO")}});
  }
  void Write(const std::string& path, const std::string& bytes) {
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
  bytes.resize(bytes.size() / 2);
  Write(zip, bytes);
  ProcessQueue queue;
  const ArchiveScanOutcome scan = AddArchive(queue, zip);
  EXPECT_EQ(scan.error.rfind("damaged archive (", 0), 0u) << scan.error;
  EXPECT_EQ(queue.Count(), 0u);
  EXPECT_EQ(loader.LoadDisk(zip + "/two.d64", listing), LoadOutcome::DamagedArchive);
}

TEST_F(DamagedArchiveTest, DamagedDataDeclinesItsDiskAndLeavesTheListing) {
  const std::string zip = Zip("flipped.zip");
  ASSERT_EQ(loader.LoadDisk(zip + "/one.d64", listing), LoadOutcome::Loaded);
  const std::string before = listing.HeaderLine.CodeDump();
  // Damage the first member's compressed data; the archive's index is intact.
  std::string bytes = test::ReadFileBytes(zip);
  for (std::size_t i = 200; i < 260; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  Write(zip, bytes);
  ProcessQueue queue;
  EXPECT_EQ(AddArchive(queue, zip).error, "");
  EXPECT_EQ(queue.Count(), 2u);
  EXPECT_EQ(loader.LoadDisk(zip + "/one.d64", listing), LoadOutcome::DamagedArchive);
  EXPECT_EQ(listing.HeaderLine.CodeDump(), before);
  // The next member is still read.
  ASSERT_EQ(loader.LoadDisk(zip + "/two.d64", listing), LoadOutcome::Loaded);
  EXPECT_EQ(DiskNameOf(listing), "TWO");
}

TEST_F(DamagedArchiveTest, AGzFileThatIsNoGzipIsDamaged) {
  const std::string path = dir.File("plain.d64.gz");
  Write(path, std::string(174848, 'x'));
  ProcessQueue queue;
  EXPECT_EQ(AddArchive(queue, path).error, "damaged archive (not gzip data)");
  EXPECT_EQ(loader.LoadDisk(path + "/plain.d64", listing), LoadOutcome::DamagedArchive);
}

TEST_F(DamagedArchiveTest, AnArchiveThatChangesIsReadAfresh) {
  const std::string zip = Zip("changing.zip");
  ASSERT_EQ(loader.LoadDisk(zip + "/one.d64", listing), LoadOutcome::Loaded);
  test::WriteArchive(zip, ArchiveKind::Zip, {{"one.d64", Disk("NEW ONE")}, {"two.d64", Disk("NEW TWO")}, {"x", {1}}});
  ASSERT_EQ(loader.LoadDisk(zip + "/two.d64", listing), LoadOutcome::Loaded);
  EXPECT_EQ(DiskNameOf(listing), "NEW TWO");
}

TEST_F(DamagedArchiveTest, FoldersAndMissingMembers) {
  const std::string zip =
      test::WriteArchive(dir.File("folders.zip"), ArchiveKind::Zip, {{"Games/", {}}, {"Games/a.d64", Disk("A")}});
  EXPECT_EQ(loader.LoadDisk(zip + "/Games", listing), LoadOutcome::IsDirectory);
  EXPECT_EQ(loader.LoadDisk(zip + "/Games/b.d64", listing), LoadOutcome::NotFound);
  EXPECT_EQ(loader.LoadDisk(zip + "/Games/a.d64", listing), LoadOutcome::Loaded);
}

TEST(ArchiveName, KnowsTheArchiveKinds) {
  for (const char* name : {"a.zip", "A.ZIP", "b.7z", "c.tar", "d.tar.gz", "e.tgz", "f.d64.gz", "dir/g.Zip"})
    EXPECT_TRUE(IsArchiveName(name)) << name;
  for (const char* name : {"a.d64", "zip", ".zip", "a.zip/x.d64", "a.gzip"}) EXPECT_FALSE(IsArchiveName(name)) << name;
  EXPECT_TRUE(IsSingleGzipName("f.d64.gz"));
  EXPECT_FALSE(IsSingleGzipName("d.tar.gz"));
  EXPECT_FALSE(IsSingleGzipName("a.zip"));
}

TEST(ArchiveName, SplitsAtTheFirstArchiveFile) {
  test::TempDir dir("archive-name");
  const std::string zip = test::WriteArchive(dir.File("games.zip"), ArchiveKind::Zip, {{"a.d64", Disk("A")}});
  std::filesystem::create_directory(dir.File("folder.zip"));
  const auto split = SplitArchiveDiskPath(zip + "/Elite/elite.d64");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->Archive, zip);
  EXPECT_EQ(split->Inner, "Elite/elite.d64");
  EXPECT_FALSE(SplitArchiveDiskPath(dir.File("folder.zip/a.d64")));  // a folder is no archive
  EXPECT_FALSE(SplitArchiveDiskPath(dir.File("missing.zip/a.d64")));
  EXPECT_FALSE(SplitArchiveDiskPath(zip + "/"));
  EXPECT_FALSE(SplitArchiveDiskPath(zip));
  EXPECT_EQ(ArchiveDiskName("games.zip", "Elite/elite.d64"), "games.zip/Elite/elite.d64");
}

}  // namespace
}  // namespace velmarine
