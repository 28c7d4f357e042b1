#pragma once

#include <string>
#include <string_view>

namespace velmarine::text {

// ISO 8859-1 text (one byte per character) as UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);
// The same, appended to utf8.
void AppendLatin1AsUtf8(std::string& utf8, std::string_view latin1);
// The same, written to `to` (room for two bytes a character); returns the end of what was written.
char* WriteLatin1AsUtf8(char* to, std::string_view latin1);

// UTF-8 text as ISO 8859-1: a character Latin-1 lacks becomes SUB (0x1A),
// so that it matches no name's character; a malformed sequence decodes as
// DecodeUtf8 decodes it.
std::string Utf8ToLatin1(std::string_view utf8);

}  // namespace velmarine::text
