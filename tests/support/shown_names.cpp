#include "support/shown_names.h"

using namespace velmarine::disk;
using namespace velmarine::text;

namespace velmarine::test {

std::vector<std::string> ShownNames(const DirectoryListing& listing) {
  std::vector<std::string> names;
  for (int k = 0; k <= listing.LastEntry; ++k) {
    const ListingLine& column = listing.Entries[static_cast<std::size_t>(k)].NameColumn;
    std::string name;
    for (std::size_t i = 1; i < column.size() && column[i] != 34; ++i)
      name.push_back(static_cast<char>(column[i] < 32 ? column[i] + 64 : column[i]));
    names.push_back(name);
  }
  return names;
}

}  // namespace velmarine::test
