#pragma once

#include <string>
#include <string_view>

namespace velmarine {

// The text files Velmarine writes and reads use Windows-1252, the Windows
// "ANSI" code page of Western systems; inside the program text is UTF-8.

// UTF-8 to Windows-1252. Characters the code page lacks, and bytes that are
// not valid UTF-8, become "?".
std::string Utf8ToWindows1252(std::string_view utf8);

// Windows-1252 to UTF-8. The five bytes the code page leaves undefined map to
// the C1 controls of the same number, so nothing is lost.
std::string Windows1252ToUtf8(std::string_view cp1252);

bool IsValidUtf8(std::string_view text);

}  // namespace velmarine
