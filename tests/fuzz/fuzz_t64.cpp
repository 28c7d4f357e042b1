// libFuzzer harness for the T64 reader: any bytes taken as a T64 image give a
// well-formed listing, one entry a used slot (at most 1024), never an
// out-of-bounds access.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "disk/disk_loader.h"
#include "fuzz_checks_listing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmarine::disk::ImageRegion region;
  region.Reset(velmarine::disk::ImageFormat::T64);
  region.Take(0, std::span<const std::uint8_t>(data, size));
  velmarine::disk::DiskLoader loader;
  velmarine::disk::DirectoryListing listing;
  const velmarine::disk::LoadOutcome outcome = loader.LoadDiskFromRegion("fuzz.t64", region, listing);
  if (outcome != velmarine::disk::LoadOutcome::Loaded) {
    if (outcome != velmarine::disk::NotOfFormat(velmarine::disk::ImageFormat::T64)) std::abort();
    return 0;
  }
  velmarine::fuzz::CheckListing(listing, 28, 1024);
  if (!listing.ReadError.empty() || listing.BlocksFree != 0) std::abort();
  // A file's blocks never exceed what the whole image, with a load address, would take on disk.
  for (int k = 0; k <= listing.LastEntry; ++k)
    if (listing.Entries[static_cast<std::size_t>(k)].Record.Blocks > (size + 2 + 253) / 254) std::abort();
  return 0;
}
