// The files of disks inside archives: read whole from the archive, every
// format, the archive read once for disks asked for in its order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_disk_source.h"
#include "disk/file_reader.h"
#include "support/archive_builder.h"
#include "support/d64_builder.h"
#include "support/image_builders.h"

using namespace velmarine::archive;
using namespace velmarine::disk;

namespace velmarine {
namespace {

// A D64 whose one file (18/1's first entry, on 17/0) holds `marker` in its two bytes.
std::vector<std::uint8_t> DiskWithFile(std::uint8_t marker) {
  test::D64Builder disk;
  disk.Entry(1, 0, 0x82, "FILE", 1);
  const std::size_t block = 16 * 21 * 256;  // 17/0: after 16 tracks of 21 sectors
  disk.At(block) = 0;
  disk.At(block + 1) = 3;
  disk.At(block + 2) = marker;
  disk.At(block + 3) = static_cast<std::uint8_t>(~marker);
  return disk.Bytes();
}

TEST(ArchiveFilesTest, TheFilesOfEveryDiskComeFromOnePassOverTheArchive) {
  test::TempDir dir("archive-files");
  std::vector<test::ArchiveEntry> entries;
  for (int n = 0; n < 40; ++n)
    entries.emplace_back("d/disk" + std::to_string(n) + ".d64", DiskWithFile(static_cast<std::uint8_t>(n)));
  // A tape last: a reader of files keeps all of its data, not only its directory.
  const std::vector<std::uint8_t> tape = test::T64Builder(2).File("TAPE", 5000).Bytes();
  entries.emplace_back("d/tape.t64", tape);
  const std::string zip = test::WriteArchive(dir.File("disks.zip"), test::ArchiveKind::Zip, entries);

  ArchiveDiskSource source;
  DiskFileReader reader;
  for (int n = 0; n < 40; ++n) {
    const std::string disk = zip + "/d/disk" + std::to_string(n) + ".d64";
    ASSERT_EQ(reader.Open(disk, &source), LoadOutcome::Loaded) << disk;
    const FileRead file = reader.Read(0);
    EXPECT_EQ(file.Stop, FileStop::Whole) << disk << ": " << file.Reason();
    EXPECT_EQ(file.Bytes, (std::vector<std::uint8_t>{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(~n)}));
  }
  ASSERT_EQ(reader.Open(zip + "/d/tape.t64", &source), LoadOutcome::Loaded);
  const FileRead file = reader.Read(0);
  EXPECT_EQ(file.Stop, FileStop::Whole) << file.Reason();
  ASSERT_EQ(file.Bytes.size(), 5002u);
  EXPECT_TRUE(std::equal(file.Bytes.begin() + 2, file.Bytes.end(), tape.end() - 5000));
  EXPECT_EQ(source.Passes(), 1u);

  // The last disk alone: one pass too.
  ArchiveDiskSource once;
  ASSERT_EQ(reader.Open(zip + "/d/disk39.d64", &once), LoadOutcome::Loaded);
  EXPECT_EQ(reader.Read(0).Bytes.front(), 39);
  EXPECT_EQ(once.Passes(), 1u);
}

}  // namespace
}  // namespace velmarine
