/*
 * Checks how archives join the queue. A folder scan lists the disks inside archives only when
 * asked with ArchivesInScan::Opened. A path list may name an archive or one disk inside it. A real
 * file under a folder named like an archive is taken as a plain file. The fixture builds a fresh
 * tree for each test: a zip holding a full disk, a text file and a 5000-byte disk; a 7z file
 * holding only text; and a plain disk beside them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "queue/directory_scan.h"
#include "queue/path_list_import.h"
#include "queue/process_queue.h"
#include "support/archive_builder.h"
#include "support/d64_builder.h"

using namespace velmarine::queue;

namespace velmarine {
namespace {

namespace fs = std::filesystem;
using test::ArchiveKind;

// Builds a disk image of the given size in memory. The default is the builder's full image size;
// smaller sizes make disks that the path list import rejects as too small.
std::vector<std::uint8_t> Disk(std::size_t size = test::D64Builder::kImageSize) {
  test::D64Builder image;
  image.Size(size);
  return image.Bytes();
}

class ArchiveQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.File("set/sub"));
    zip = test::WriteArchive(dir.File("set/sub/games.zip"), ArchiveKind::Zip,
                             {{"Elite/elite.d64", Disk()}, {"notes.txt", {1, 2}}, {"small.d64", Disk(5000)}});
    broken = dir.File("set/broken.7z");
    std::ofstream(broken, std::ios::binary) << "not an archive at all";
    plain = test::D64Builder().WriteTo(dir.File("set/plain.d64"));
  }
  test::TempDir dir{"archive-queue"};
  std::string zip, broken, plain;
  ProcessQueue queue;
};

TEST_F(ArchiveQueueTest, DirectoryScanOpensArchivesOnlyWhenAsked) {
  // With archives left closed, only the plain disk is queued, and the broken 7z is not reported as
  // unreadable at all.
  const ScanOutcome without = AddDirectory(queue, dir.File("set"));
  EXPECT_EQ(queue.Paths(), std::vector<std::string>{plain});
  EXPECT_TRUE(without.Unreadable.empty());

  queue.RemoveAll();
  const ScanOutcome with = AddDirectory(queue, dir.File("set"), NullQueueObserver(), ArchivesInScan::Opened);
  std::vector<std::string> paths = queue.Paths();
  std::sort(paths.begin(), paths.end());  // the file system's order
  // The scan queues the 5000-byte small.d64 from inside the zip, though the path list below
  // rejects the same disk as too small; notes.txt is passed over.
  EXPECT_EQ(paths, (std::vector<std::string>{plain, zip + "/Elite/elite.d64", zip + "/small.d64"}));
  EXPECT_EQ(with.Added, 3u);
  ASSERT_EQ(with.Unreadable.size(), 1u);
  EXPECT_EQ(with.Unreadable[0].Path, broken);
  // rfind with position 0 returns 0 only when the message begins with the prefix, so any detail
  // after it is left open.
  EXPECT_EQ(with.Unreadable[0].Why.Message.rfind("damaged archive (", 0), 0u) << with.Unreadable[0].Why.Message;
}

TEST_F(ArchiveQueueTest, PathListNamesArchivesAndDisksInsideThem) {
  const std::string list = dir.File("list.txt");
  std::ofstream(list, std::ios::binary) << zip << "/Elite/elite.d64\n"  // a disk inside: taken
                                        << zip << "/small.d64\n"        // too small inside: skipped
                                        << zip << "/missing.d64\n"      // not inside: skipped
                                        << zip << "\n"                  // the archive: its large-enough disks
                                        << broken << "/x.d64\n"         // inside an unreadable archive: skipped
                                        << plain << "\n";
  const ImportOutcome r = ImportPathList(queue, list);
  ASSERT_TRUE(r.ListRead.Ok());
  // The bare archive line adds only Elite/elite.d64, since small.d64 is under the size floor, so
  // that disk appears twice: the import keeps duplicates. The three skipped lines are small,
  // missing and broken, in list order.
  EXPECT_EQ(queue.Paths(), (std::vector<std::string>{zip + "/Elite/elite.d64", zip + "/Elite/elite.d64", plain}));
  EXPECT_EQ(r.Taken, 3u);
  EXPECT_EQ(r.Skipped, 3u);
  std::vector<std::string> reasons;
  for (const SkippedListLine& line : r.SkippedLines) reasons.push_back(line.Why.Message);
  ASSERT_EQ(reasons.size(), 3u);
  EXPECT_EQ(reasons[0], "smaller than 100000 bytes");
  EXPECT_EQ(reasons[1], "not found");
  EXPECT_EQ(reasons[2].rfind("damaged archive (", 0), 0u) << reasons[2];
}

TEST_F(ArchiveQueueTest, APlainFileOfAnArchiveDiskNameComesFirst) {
  // A folder named like an archive holds a real file of the same name as a disk inside an archive would have.
  fs::create_directories(dir.File("look.zip"));
  const std::string real = test::D64Builder().WriteTo(dir.File("look.zip/real.d64"));
  const std::string list = dir.File("list2.txt");
  std::ofstream(list, std::ios::binary) << real << "\n";
  // The path goes through the folder look.zip, yet it is taken once as a plain disk file, not
  // looked up inside an archive.
  EXPECT_EQ(ImportPathList(queue, list).Taken, 1u);
  EXPECT_EQ(queue.Paths(), std::vector<std::string>{real});
}

}  // namespace
}  // namespace velmarine
