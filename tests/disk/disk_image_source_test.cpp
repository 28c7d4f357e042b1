#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "disk/disk_image_source.h"
#include "disk/disk_loader.h"
#include "support/d64_builder.h"

using namespace velmarine::disk;

namespace velmarine {
namespace {

using test::D64Builder;

// Hands out images held in memory, streamed through the region in small blocks.
class MemorySource : public DiskImageSource {
 public:
  std::map<std::string, std::vector<std::uint8_t>> images;
  std::map<std::string, LoadOutcome> failures;
  std::vector<std::string> asked;

  LoadOutcome ReadRegion(const std::string& path, ImageRegion& region) override {
    asked.push_back(path);
    if (const auto f = failures.find(path); f != failures.end()) return f->second;
    const auto it = images.find(path);
    if (it == images.end()) return LoadOutcome::NotFound;
    const std::vector<std::uint8_t>& bytes = it->second;
    for (std::size_t at = 0; at < bytes.size(); at += 1000)
      region.Take(static_cast<std::int64_t>(at),
                  std::span<const std::uint8_t>(bytes).subspan(at, std::min<std::size_t>(1000, bytes.size() - at)));
    return LoadOutcome::Loaded;
  }
};

class DiskImageSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { loader.SetImageSource(&source); }
  test::TempDir dir{"image-source"};
  MemorySource source;
  DiskLoader loader;
  DirectoryListing listing;
};

TEST_F(DiskImageSourceTest, APathThatIsNoFileIsAskedOfTheSource) {
  D64Builder image;
  image.DiskName("INSIDE").Entry(1, 0, 0x82, "GAME", 33);
  source.images["games.zip/inside.d64"] = image.Bytes();
  ASSERT_EQ(loader.LoadDisk("games.zip/inside.d64", listing), LoadOutcome::Loaded);
  EXPECT_EQ(listing.LastEntry, 0);
  EXPECT_EQ(listing.Entries[0].BlocksColumn.CodeDump(), "051.051.096");
}

TEST_F(DiskImageSourceTest, APlainFileOfTheNameComesFirst) {
  D64Builder onDisk;
  onDisk.Entry(1, 0, 0x82, "ON DISK", 7);
  const std::string path = onDisk.WriteTo(dir.File("both.d64"));
  D64Builder inSource;
  source.images[path] = inSource.Bytes();
  ASSERT_EQ(loader.LoadDisk(path, listing), LoadOutcome::Loaded);
  EXPECT_TRUE(source.asked.empty());
  EXPECT_EQ(listing.Entries[0].BlocksColumn.CodeDump(), "055.096.096");
  // A file that is too small is declined as a file; the source is not asked either.
  D64Builder small;
  small.Size(5000);
  EXPECT_EQ(loader.LoadDisk(small.WriteTo(dir.File("small.d64")), listing), LoadOutcome::TooSmall);
  EXPECT_TRUE(source.asked.empty());
}

TEST_F(DiskImageSourceTest, ADeclinedDiskChangesNothing) {
  D64Builder first;
  first.Entry(1, 0, 0x82, "FIRST", 1);
  source.images["a.zip/first.d64"] = first.Bytes();
  ASSERT_EQ(loader.LoadDisk("a.zip/first.d64", listing), LoadOutcome::Loaded);
  const std::string before = listing.Entries[0].NameColumn.CodeDump();

  D64Builder small;
  small.Size(99999);
  source.images["a.zip/small.d64"] = small.Bytes();
  source.failures["a.zip/damaged.d64"] = LoadOutcome::DamagedArchive;
  source.failures["a.zip/secret.d64"] = LoadOutcome::EncryptedArchive;
  EXPECT_EQ(loader.LoadDisk("a.zip/small.d64", listing), LoadOutcome::TooSmall);
  EXPECT_EQ(loader.LoadDisk("a.zip/damaged.d64", listing), LoadOutcome::DamagedArchive);
  EXPECT_EQ(loader.LoadDisk("a.zip/secret.d64", listing), LoadOutcome::EncryptedArchive);
  EXPECT_EQ(loader.LoadDisk("a.zip/missing.d64", listing), LoadOutcome::NotFound);
  EXPECT_EQ(listing.Entries[0].NameColumn.CodeDump(), before);
  EXPECT_EQ(DescribeOutcome(LoadOutcome::DamagedArchive), "damaged archive");
  EXPECT_EQ(DescribeOutcome(LoadOutcome::EncryptedArchive), "encrypted archive");
}

TEST(DiskLoaderWithoutSource, APathThatIsNoFileIsNotFound) {
  DiskLoader loader;
  DirectoryListing listing;
  EXPECT_EQ(loader.LoadDisk("/nonexistent/games.zip/inside.d64", listing), LoadOutcome::NotFound);
}

TEST(ImageRegion, KeepsOnlyTheRegionOfAStreamAndCountsItsSize) {
  std::vector<std::uint8_t> image(174848);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  // Blocks of an odd size, so some straddle the region's ends.
  ImageRegion region;
  for (std::size_t at = 0; at < image.size(); at += 4099)
    region.Take(static_cast<std::int64_t>(at),
                std::span<const std::uint8_t>(image).subspan(at, std::min<std::size_t>(4099, image.size() - at)));
  EXPECT_EQ(region.ImageSize(), 174848);
  EXPECT_TRUE(std::equal(region.Bytes().begin(), region.Bytes().end(), image.begin() + d64::kTrack18));
  region.Clear();
  EXPECT_EQ(region.ImageSize(), 0);
  EXPECT_EQ(region.Bytes()[0], 0);
}

TEST(ImageRegion, ShortImageKeepsWhatItHas) {
  ImageRegion region;
  const std::vector<std::uint8_t> head(92000, 0xAB);
  region.Take(0, head);
  EXPECT_EQ(region.ImageSize(), 92000);
  EXPECT_EQ(region.Bytes()[92000 - d64::kTrack18 - 1], 0xAB);
  EXPECT_EQ(region.Bytes()[92000 - d64::kTrack18], 0);
}

}  // namespace
}  // namespace velmarine
