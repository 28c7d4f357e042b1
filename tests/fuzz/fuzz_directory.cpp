// libFuzzer harness for the directory decoder: any bytes in track 18 must give
// a well-formed listing, never an out-of-bounds access.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "disk/directory_decoder.h"

using namespace velmarine::disk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmarine::disk::DirectoryListing listing;
  const velmarine::disk::Track18Bytes image(std::span<const std::uint8_t>(data, size));
  listing.HiddenText = velmarine::disk::DecodeHiddenText(image);
  velmarine::disk::DecodeDirectory(image, listing);
  // Blocks free has at most four digits (34 counts of at most 255).
  if (listing.HeaderLine.size() != 26 || listing.FooterLine.size() < 16 || listing.FooterLine.size() > 19) std::abort();
  // The chain reads each of track 18's 19 sectors at most once: at most 152 entries.
  if (listing.LastEntry < -1 || listing.LastEntry >= 19 * 8) std::abort();
  for (int k = 0; k <= listing.LastEntry; ++k) {
    const auto& e = listing.Entries[static_cast<std::size_t>(k)];
    if (e.NameColumn.size() != 18 || e.BlocksColumn.size() < 3 || e.BlocksColumn.size() > 5 ||
        e.TypeColumn.size() != 4 + TypeColumnLead(e.TypeColumn))
      std::abort();
  }
  return 0;
}
