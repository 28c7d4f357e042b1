#pragma once

#include <string>
#include <string_view>

namespace velmarine::text {

// Text the program shows on a terminal that may hold bytes it did not choose:
// a path, an archive member's name, a message naming one. A control would act
// instead of show (ESC starts a command that may set the window title or the
// clipboard, CR and BS overwrite what came before, LF forges a line), so each
// byte of a C0 control (0x00-0x1F), of DEL (0x7F) and of a C1 control (U+0080
// to U+009F in UTF-8) is written as "\x" and two lower-case hex digits, as in a
// shell's $'...' and printf. So is each byte that is not part of a valid UTF-8
// character: 0x80-0x9F is C1 to an 8-bit terminal, and a UTF-8 terminal shows
// the others as U+FFFD or not at all, so that two names would look alike.
// The result is valid UTF-8; valid UTF-8 text (other than the controls) stays
// as it is.
void AppendTerminalSafe(std::string& out, std::string_view bytes);
std::string TerminalSafe(std::string_view bytes);

}  // namespace velmarine::text
