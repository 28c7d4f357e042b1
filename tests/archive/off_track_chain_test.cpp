// A disk inside an archive lists whole when its directory leads off track
// 18, read in order or held for later.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_disk_source.h"
#include "archive/archive_name.h"
#include "disk/disk_loader.h"
#include "support/archive_builder.h"
#include "support/d64_builder.h"
#include "support/image_builders.h"
#include "support/shown_names.h"

using namespace velmarine::archive;
using namespace velmarine::disk;

namespace velmarine {
namespace {

// A disk whose second directory sector is 17/3 and third 19/0, eight files each.
std::vector<std::uint8_t> OffTrackDisk(std::size_t size) {
  test::D64Builder d64;
  d64.Size(size).FilesInChain({1}, 8).SectorLink(1, 17, 3);
  std::vector<std::uint8_t> bytes = d64.Bytes();
  test::WriteDirectorySector(bytes, 16 * 21 * 256 + 3 * 256, 19, 0, 9);  // 17/3
  test::WriteDirectorySector(bytes, 96256, 0, 0xFF, 17);                 // 19/0
  return bytes;
}

std::vector<std::string> Files(int last) {
  std::vector<std::string> names;
  for (int n = 1; n <= last; ++n) names.push_back("FILE" + std::to_string(n));
  return names;
}

TEST(OffTrackChainInArchive, ListsWholeInOrderAndHeldForLater) {
  test::TempDir dir("off-track-archive");
  const std::string zip = test::WriteArchive(
      dir.File("disks.zip"), test::ArchiveKind::Zip,
      {{"first.d64", OffTrackDisk(174848)}, {"second.d64", OffTrackDisk(175531)}, {"third.d64", OffTrackDisk(196608)}});
  const std::vector<std::string> paths = {ArchiveDiskName(zip, "third.d64"), ArchiveDiskName(zip, "second.d64"),
                                          ArchiveDiskName(zip, "first.d64")};
  ArchiveDiskSource archives;
  DiskLoader loader;
  loader.SetImageSource(&archives);
  loader.Expect(paths);  // the first two of the archive are held while the third is read
  for (const std::string& path : paths) {
    DirectoryListing listing;
    ASSERT_EQ(loader.LoadDisk(path, listing), LoadOutcome::Loaded) << path;
    EXPECT_EQ(test::ShownNames(listing), Files(24)) << path;
  }
}

// A held disk keeps what its listing reads, not its whole image.
TEST(OffTrackChainInArchive, AHeldDiskKeepsOnlyWhatItsListingReads) {
  ImageRegion region;
  region.Reset(ImageFormat::D64);
  const std::vector<std::uint8_t> bytes = OffTrackDisk(174848);
  region.Take(0, bytes);
  KeepListedBytes(region);
  EXPECT_EQ(region.Windows(), RegionWindows::Listing);
  EXPECT_TRUE(region.Range(0, 256).empty());                         // track 1 is not kept
  EXPECT_FALSE(region.Range(16 * 21 * 256 + 3 * 256, 256).empty());  // 17/3 is
  DiskLoader loader;
  DirectoryListing listing;
  ASSERT_EQ(loader.LoadDiskFromRegion("held.d64", region, listing), LoadOutcome::Loaded);
  EXPECT_EQ(test::ShownNames(listing), Files(24));
}

}  // namespace
}  // namespace velmarine
