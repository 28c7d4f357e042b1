#pragma once

#include <optional>
#include <string>
#include <vector>

#include "disk/directory_listing.h"
#include "text/character_set.h"
#include "text/name_pattern.h"

namespace velmarine::disk {

// The five file types a 1541 lists.
enum class FileType { Del, Seq, Prg, Usr, Rel };

// The type a type column names, read from its three letters (a locked or
// unclosed mark beside them does not matter); nothing for a scratched entry
// ("---") or a column that names no type.
std::optional<FileType> FileTypeOf(const text::ListingLine& typeColumn);

// The name between an entry's quotes as the text listing shows it in the set
// chosen by characterSet (ISO 8859-1); what follows the closing quote is not
// part of it. Empty for an empty slot.
std::string ShownName(const DirectoryEntry& entry, text::CharacterSet characterSet);

// The name a pattern is matched against: the shown name, less the blanks a
// tape pads its names with (a tape's names hold no 0xA0 to end them; a disk
// name that fills its sixteen bytes with blanks ends the same way).
std::string MatchedName(const DirectoryEntry& entry, text::CharacterSet characterSet);

// The slots of the shown entries (DirectoryListing::Shown) whose matched name
// matches the pattern and, when a type is given, whose type is that type.
std::vector<int> FindEntries(const DirectoryListing& listing, const text::NamePattern& pattern,
                             std::optional<FileType> type, text::CharacterSet characterSet);

}  // namespace velmarine::disk
