// libFuzzer harness for the G64 reader: any bytes taken as a G64 image give a
// well-formed listing (its chain may lead to any track), a read error only
// with the track and sector it names, and never an out-of-bounds access or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "disk/disk_loader.h"
#include "fuzz_checks_listing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmarine::disk::ImageRegion region;
  region.Reset(velmarine::disk::ImageFormat::G64);
  // Fed in two pieces, as a stream from an archive arrives.
  const std::size_t half = size / 2;
  region.Take(0, std::span<const std::uint8_t>(data, half));
  region.Take(static_cast<std::int64_t>(half), std::span<const std::uint8_t>(data + half, size - half));
  velmarine::disk::DiskLoader loader;
  velmarine::disk::DirectoryListing listing;
  const velmarine::disk::LoadOutcome outcome = loader.LoadDiskFromRegion("fuzz.g64", region, listing);
  if (outcome != velmarine::disk::LoadOutcome::Loaded) {
    if (outcome != velmarine::disk::NotOfFormat(velmarine::disk::ImageFormat::G64) || listing.LastEntry != -1)
      std::abort();
    return 0;
  }
  velmarine::fuzz::CheckListing(listing, 26, velmarine::disk::DirectoryListing::kCapacity);
  if (!listing.ReadError.empty()) {
    // "T/S: reason", T a track 1-42, S a sector.
    int track = -1;
    int sector = -1;
    if (std::sscanf(listing.ReadError.c_str(), "%d/%d:", &track, &sector) != 2 || track < 1 || track > 42 ||
        sector < 0 || sector > 20)
      std::abort();
  }
  return 0;
}
