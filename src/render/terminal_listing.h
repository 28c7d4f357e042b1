#pragma once

#include <string>

#include "disk/directory_listing.h"
#include "text/character_set.h"

namespace velmarine::render {

// How a terminal shows the listing's colours.
enum class TerminalColours {
  None,       // the terminal's own colours; reverse video only
  TrueColour  // the C64 scheme's light blue on blue as 24-bit colour
};

// Draws a listing for a terminal in the C64 character set, laid out on the
// picture's 28-column grid: header, entry rows, footer. Each screen code
// becomes its Unicode character, reverse-video codes are shown with SGR 7,
// and every row ends with the attributes reset. UTF-8, LF line ends.
std::string TerminalListing(const disk::DirectoryListing& listing, text::CharacterSet characterSet,
                            TerminalColours colours);

// Whether a COLORTERM value announces 24-bit colour ("truecolor" or "24bit").
bool AnnouncesTrueColour(const char* colorterm);

}  // namespace velmarine::render
