#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "disk/directory_listing.h"

namespace velmarine {

// The rule line of the text exports: 26 underscores.
inline constexpr std::string_view kRuleLine = "__________________________";

// Converts one entry row to the three field texts (ISO 8859-1).
struct EntryText {
  std::string blocks;
  std::string name;
  std::string type;
};
EntryText ConvertEntry(const DirectoryEntry& entry, int charsetOffset);

// An entry whose converted name is exactly 16 blanks is left out of the text exports.
bool IsBlankNameEntry(const EntryText& entry);

// Left-aligns text in a field of width characters: padded with blanks, or cut.
std::string Field(std::string_view text, std::size_t width);

// The lines the regular text export writes for one disk, as UTF-8 without line
// ends: the path with ":" (a CR or LF in it written as "?"), rule, header,
// rule, the entry lines, the footer, rule and three empty lines.
std::vector<std::string> RegularTextBlock(std::string_view path, const DirectoryListing& listing,
                                          int charsetOffset);

}  // namespace velmarine
