#pragma once

#include <string>

#include "disk/directory_listing.h"

using namespace velmarine::disk;
using namespace velmarine::text;

namespace velmarine::test {

inline std::string Repeat(const std::string& piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

// A disk named TEST, ID AB, DOS type 2A, with a 12-block PRG file HELLO and
// 664 blocks free.
inline DirectoryListing HelloListing() {
  DirectoryListing listing;
  listing.HeaderLine =
      ListingLine::FromCodeDump("048.032.162.148.133.147.148" + Repeat(".224", 12) + ".162.160.129.130.224.178.129");
  listing.Entries[0].BlocksColumn = ListingLine::FromCodeDump("049.050.096");
  listing.Entries[0].NameColumn = ListingLine::FromCodeDump("034.008.005.012.012.015.034" + Repeat(".096", 11));
  listing.Entries[0].TypeColumn = ListingLine::FromCodeDump("016.018.007.096");
  listing.LastEntry = 0;
  listing.FooterLine =
      ListingLine::FromCodeDump("054.054.052.096.002.012.015.003.011.019.096.006.018.005.005.046.096.096");
  return listing;
}

}  // namespace velmarine::test
