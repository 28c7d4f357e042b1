#pragma once

#include <string>
#include <string_view>

#include "disk/directory_listing.h"
#include "text/character_set.h"

namespace velmarine::exporting {

// Appends one disk's listing as one line of JSON Lines, written straight
// into out (no document is built): an object with its keys in byte order —
// "entries" (each with "blocks", "name" and "type"), "footer", "header" (each
// line an object of "codes", its screen codes, and "text", as the text
// exports convert it), "hiddenText", "lastEntry", "noEntryRows", "path", and
// "pathBytes" (the path's exact bytes in base64) only when the path is not
// valid UTF-8, "readError" only when the directory could not be read in full.
// Texts are written as AppendJsonString writes them.
void AppendListingJsonLine(std::string& out, std::string_view path, const disk::DirectoryListing& listing,
                           text::CharacterSet characterSet);

}  // namespace velmarine::exporting
