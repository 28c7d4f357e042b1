#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "disk/directory_listing.h"
#include "disk/entry_search.h"

namespace velmarine::cli {

// The entry type an option names ("prg", "seq", "usr", "rel", "del"); none for another word.
std::optional<disk::FileType> FileTypeNamed(const std::string& name);

// A found entry as `find` and `catalog search` print it: the disk's path
// (shown with TerminalSafe), ": ", then the entry as the text listing writes it.
std::string FoundEntryLine(const std::string& disk, const disk::DirectoryEntry& entry, text::CharacterSet characterSet);

// The same entry as a JSON object: path (and pathBytes), slot, blocks (a number,
// both bytes of the count), name and type.
nlohmann::json FoundEntryJson(const std::string& disk, const disk::DirectoryEntry& entry, int slot,
                              text::CharacterSet characterSet);

}  // namespace velmarine::cli
