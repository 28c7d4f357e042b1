/*
 * Aborts the fuzz run when a loader's listing breaks its shape: a header of the width the caller
 * gives, a footer of 15 to 20 codes, and fixed column widths for every entry up to LastEntry.
 */
#pragma once

// What every listing a loader gives must satisfy, whatever the image held.

#include <cstdlib>

#include "disk/directory_listing.h"

using namespace velmarine::disk;

namespace velmarine::fuzz {

inline void CheckListing(const DirectoryListing& listing, std::size_t headerCodes, int mostEntries) {
  if (listing.HeaderLine.size() != headerCodes) std::abort();
  if (listing.FooterLine.size() < 15 || listing.FooterLine.size() > 20) std::abort();
  // LastEntry is -1 when there are no entries, and mostEntries bounds it from above.
  if (listing.LastEntry < -1 || listing.LastEntry >= mostEntries) std::abort();
  for (int k = 0; k <= listing.LastEntry; ++k) {
    const auto& e = listing.Entries[static_cast<std::size_t>(k)];
    if (e.NameColumn.size() != 18 || e.BlocksColumn.size() < 3 || e.BlocksColumn.size() > 5 ||
        e.TypeColumn.size() != 4 + TypeColumnLead(e.TypeColumn))
      std::abort();
  }
}

}  // namespace velmarine::fuzz
