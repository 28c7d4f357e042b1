#pragma once

#include <string_view>

namespace velmarine::text {

// The order in which names are listed to the user, in the window's file
// browser and in a folder scan alike: letter case ignored (ASCII letters),
// runs of digits compared as numbers ("disk2" before "disk10"), other bytes
// by value. Names that differ only in case or leading zeros are ordered by
// their bytes, so the order is total and the same on every run.
// Negative when a comes first, 0 for equal names, positive otherwise.
int CompareNamesAsListed(std::string_view a, std::string_view b);

inline bool ListedBefore(std::string_view a, std::string_view b) { return CompareNamesAsListed(a, b) < 0; }

}  // namespace velmarine::text
