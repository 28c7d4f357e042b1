#pragma once

#include <string>
#include <string_view>

namespace velmarine::text {

// Appends text as a quoted JSON string, as the program's JSON Lines write
// every text: ", \ and the controls below U+0020 escaped (\b \t \n \f \r, the
// others as \u00xx), DEL and U+0080 to U+009F as \u escapes too (the same
// text to a JSON reader, but nothing a terminal acts on), everything else as
// its UTF-8 bytes. Bytes that are not valid UTF-8 read U+FFFD, one for each
// longest run that starts a valid sequence (or for a lone byte that starts
// none), as the Unicode standard recommends.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace velmarine::text
