#pragma once

#include <string>
#include <vector>

#include "disk/directory_listing.h"

using namespace velmarine::disk;

namespace velmarine::test {

// The file names a listing shows, slot 0 to LastEntry, read back from the
// screen codes between the quotes (letters as upper case, code 0 as '@').
std::vector<std::string> ShownNames(const DirectoryListing& listing);

}  // namespace velmarine::test
