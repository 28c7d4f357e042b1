#pragma once

#include <string>
#include <string_view>

namespace velmarine {

// ISO 8859-1 text (one byte per character) as UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);
// The same, appended to utf8.
void AppendLatin1AsUtf8(std::string& utf8, std::string_view latin1);
// The same, written to `to` (room for two bytes a character); returns the end of what was written.
char* WriteLatin1AsUtf8(char* to, std::string_view latin1);

}  // namespace velmarine
