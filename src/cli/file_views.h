#pragma once

#include <string>
#include <string_view>

#include "disk/directory_listing.h"
#include "disk/file_reader.h"
#include "text/character_set.h"

namespace velmarine::cli {

// A file shown as text for `cat --view`: "basic", "text", "hex" or "auto".
std::string FileViewText(std::string_view view, const DirectoryEntry& entry, const FileRead& file,
                         CharacterSet characterSet);

}  // namespace velmarine::cli
