// libFuzzer harness for the directory decoder: any bytes in track 18 must give
// a well-formed listing, never an out-of-bounds access.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "disk/directory_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmarine::DirectoryListing listing;
  const velmarine::Track18Bytes image(std::span<const std::uint8_t>(data, size));
  listing.HiddenText = velmarine::DecodeHiddenText(image);
  velmarine::DecodeDirectory(image, listing);
  if (listing.HeaderLine.size() != 26 || listing.FooterLine.size() < 16 || listing.FooterLine.size() > 18) std::abort();
  // The chain reads each of the directory sectors 1 to 18 at most once: at most 144 entries.
  if (listing.LastEntry < -1 || listing.LastEntry >= 18 * 8) std::abort();
  for (int k = 0; k <= listing.LastEntry; ++k) {
    const auto& e = listing.Entries[static_cast<std::size_t>(k)];
    if (e.NameColumn.size() != 18 || e.BlocksColumn.size() < 3 || e.BlocksColumn.size() > 5 ||
        e.TypeColumn.size() != 4 + TypeColumnLead(e.TypeColumn))
      std::abort();
  }
  return 0;
}
