// Where a block image's tracks and sectors lie, taken from the format table's
// rows, checked against the layout headers the decoders read by.
#include <gtest/gtest.h>

#include <string>

#include "disk/d64_layout.h"
#include "disk/d71_layout.h"
#include "disk/d81_layout.h"
#include "disk/disk_sectors.h"
#include "disk/format_table.h"

using namespace velmarine::disk;

namespace velmarine {
namespace {

struct GeometryCase {
  const char* name;
  ImageFormat format;
  std::int64_t size;
  int tracks;
  bool errorBytes;
  std::int64_t sectors;                          // on the whole disk
  std::vector<std::pair<int, std::int64_t>> at;  // tracks and where the layout header says they begin
};

class BlockGeometryTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(BlockGeometryTest, LiesWhereTheLayoutSays) {
  const GeometryCase& c = GetParam();
  const BlockGeometry geometry = BlockGeometryOf(c.format, c.size);
  EXPECT_EQ(geometry.Tracks, c.tracks);
  EXPECT_EQ(geometry.ErrorBytes, c.errorBytes);
  EXPECT_EQ(geometry.TotalSectors(), c.sectors);
  for (const auto& [track, offset] : c.at) EXPECT_EQ(geometry.TrackOffset(track), offset) << "track " << track;
  // A size the format comes in holds its sectors and, when it has them, their error bytes, and no more.
  if (c.size % 256 == 0 || c.errorBytes) {
    EXPECT_EQ(geometry.ErrorBytesOffset() + (c.errorBytes ? geometry.TotalSectors() : 0), c.size);
  }
  // Beyond the disk, nothing.
  EXPECT_EQ(geometry.SectorIndex(c.tracks + 1, 0), -1);
  EXPECT_EQ(geometry.SectorIndex(0, 0), -1);
  EXPECT_EQ(geometry.SectorIndex(1, geometry.SectorsOn(1)), -1);
  EXPECT_EQ(geometry.SectorIndex(c.tracks, geometry.SectorsOn(c.tracks) - 1), c.sectors - 1);
}

const std::vector<std::pair<int, std::int64_t>> kD64Tracks = {
    {1, 0}, {18, d64::kTrack18}, {19, d64::kTrack19}, {36, d64::kImageSize}};
const std::vector<std::pair<int, std::int64_t>> kD71Tracks = {
    {18, d64::kTrack18}, {36, d71::kSecondSide}, {53, d71::kSecondSideBam}};
const std::vector<std::pair<int, std::int64_t>> kD81Tracks = {{40, d81::kTrack40}, {41, d81::kTrack41}};

const GeometryCase kGeometryCases[] = {
    {"D64", ImageFormat::D64, d64::kImageSize, 35, false, 683, {{1, 0}, {18, d64::kTrack18}}},
    {"D64WithErrorBytes", ImageFormat::D64, d64::kImageSizeWithErrors, 35, true, 683, {}},
    {"D64OfFortyTracks", ImageFormat::D64, d64::kFortyTrackSize, 40, false, 768, kD64Tracks},
    {"D64OfFortyTracksWithErrorBytes", ImageFormat::D64, d64::kFortyTrackSizeWithErrors, 40, true, 768, kD64Tracks},
    // Any other size is taken as 35 tracks without error bytes.
    {"D64OfAnotherSize", ImageFormat::D64, 180000, 35, false, 683, {{18, d64::kTrack18}}},
    {"D71", ImageFormat::D71, d71::kImageSize, 70, false, 1366, kD71Tracks},
    {"D71WithErrorBytes", ImageFormat::D71, d71::kImageSizeWithErrors, 70, true, 1366, kD71Tracks},
    {"D81", ImageFormat::D81, d81::kImageSize, 80, false, 3200, kD81Tracks},
    {"D81WithErrorBytes", ImageFormat::D81, d81::kImageSizeWithErrors, 80, true, 3200, kD81Tracks},
};

INSTANTIATE_TEST_SUITE_P(Formats, BlockGeometryTest, ::testing::ValuesIn(kGeometryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each track has the sectors its drive's zone gives it: a 1541's (a D71's
// second side as its first), a 1581's forty.
TEST(BlockGeometry, EachTrackHasItsZonesSectors) {
  const BlockGeometry d64 = BlockGeometryOf(ImageFormat::D64, d64::kFortyTrackSize);
  for (int track = 1; track <= d64::kFortyTracks; ++track)
    EXPECT_EQ(d64.SectorsOn(track), d64::SectorsOnTrack(track)) << "D64 track " << track;
  const BlockGeometry d71 = BlockGeometryOf(ImageFormat::D71, d71::kImageSize);
  for (int track = 1; track <= d71::kLastTrack; ++track)
    EXPECT_EQ(d71.SectorsOn(track), d64::SectorsOnTrack(track > d64::kTracks ? track - d64::kTracks : track))
        << "D71 track " << track;
  const BlockGeometry d81 = BlockGeometryOf(ImageFormat::D81, d81::kImageSize);
  for (int track = 1; track <= d81::kTracks; ++track)
    EXPECT_EQ(d81.SectorsOn(track), d81::kSectorsPerTrack) << "D81 track " << track;
}

// Every block format's row is whole: each size it comes in holds exactly its
// tracks' sectors (and their error bytes), its zones rise, the sizes its
// test takes are among them, and its geometry has cases above against its
// layout header.
TEST(BlockGeometry, EveryBlockRowsSizesHoldItsTracks) {
  for (const FormatRow& row : FormatTable()) {
    if (!row.Blocks()) {
      EXPECT_TRUE(row.BlockSizes.empty()) << row.Name;
      EXPECT_EQ(BlockGeometryOf(row.Id, 174848).TotalSectors(), 0) << row.Name << " is no block image";
      continue;
    }
    bool checked = false;
    for (const GeometryCase& c : kGeometryCases) checked = checked || c.format == row.Id;
    EXPECT_TRUE(checked) << row.Name << " has no geometry case against its layout header";
    int last = 0;
    for (const TrackZone& zone : row.Zones) {
      EXPECT_GT(zone.LastTrack, last) << row.Name;
      EXPECT_GT(zone.Sectors, 0) << row.Name;
      last = zone.LastTrack;
    }
    ASSERT_FALSE(row.BlockSizes.empty()) << row.Name;
    for (const BlockSize& size : row.BlockSizes) {
      const BlockGeometry geometry = BlockGeometryOf(row.Id, size.Bytes);
      EXPECT_LE(size.Tracks, last) << row.Name;
      EXPECT_EQ(geometry.TotalSectors() * (size.ErrorBytes ? 257 : 256), size.Bytes) << row.Name << " " << size.Bytes;
    }
    for (const std::int64_t taken : row.Sizes) {
      bool listed = false;
      for (const BlockSize& size : row.BlockSizes) listed = listed || size.Bytes == taken;
      EXPECT_TRUE(listed) << row.Name << " takes " << taken << " bytes, a size its geometry does not know";
    }
  }
}

}  // namespace
}  // namespace velmarine
