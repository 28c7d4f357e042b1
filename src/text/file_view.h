#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/character_set.h"

namespace velmarine::text {

// The three ways a file's bytes are shown.
enum class FileView { Basic, Text, Hex };

// What the directory says a file is, as far as choosing its view goes.
enum class ViewedFile {
  Program,  // PRG: BASIC when it parses as BASIC at $0801 or $1C01
  Text,     // SEQ and USR: PETSCII text
  Other,    // REL, DEL and the rest: bytes
};

// The BASIC a program is listed in.
enum class BasicDialect {
  V2,   // the C64's: tokens 0x80-0xCB and pi
  V70,  // the C128's BASIC 7.0: V2's, 0xCC-0xFD, and two-byte tokens after 0xCE and 0xFE
};

// One character of a view as the C64 prints it: a PETSCII byte, in reverse
// video or not. A control byte (0x00-0x1F, 0x80-0x9F) is written as its
// mnemonic in the text ("{clr}"); the picture shows it as the reverse glyph
// LIST shows it with in quote mode, or not at all when it acts rather than
// shows (the text view's {rvs on}, a colour), which Hidden says.
struct ViewChar {
  std::uint8_t Petscii = 0;
  bool Reverse = false;
  bool Hidden = false;
  friend bool operator==(const ViewChar&, const ViewChar&) = default;
};

// One line of a view. A note line is the view's own word (where and why a
// listing stops), in PETSCII capitals as the C64 words its messages.
struct ViewLine {
  std::vector<ViewChar> Chars;
  bool Note = false;
};

// A file's bytes in one view: its lines as the C64 prints them.
struct FileViewLines {
  FileView Kind = FileView::Hex;
  BasicDialect Dialect = BasicDialect::V2;  // a BASIC view's
  std::vector<ViewLine> Lines;
  // False when a BASIC listing stopped before the program's end (a link
  // loop, a link back, no end, garbage); its last line is the note saying so.
  bool Whole = true;
  // The screen columns the lines are laid out in: 40 as the C64's screen
  // wraps them; a hex view's lines are wider and never wrap.
  int Columns = 40;
};

// The load addresses at which a program is BASIC V2 and BASIC 7.0.
inline constexpr std::uint16_t kBasicV2Start = 0x0801;
inline constexpr std::uint16_t kBasic70Start = 0x1C01;

// The program listed as LIST lists it. file holds the load address in its
// first two bytes. A line is its number, a blank and its text: tokens
// spelled out, strings in quote mode (their control bytes shown, not
// acted on), REM text as the dialect's LIST shows it (V2 spells out shifted
// characters as keywords; 7.0 shows them as they are). Lines are followed by
// their links as LIST follows them; a link that loops, points back or into
// the line before, a program that runs past its bytes, and a byte LIST stops
// at end the listing with a note.
FileViewLines BasicView(std::span<const std::uint8_t> file, BasicDialect dialect);
// The dialect of a program by its load address: 7.0 at $1C01, else V2.
BasicDialect DialectOf(std::span<const std::uint8_t> file);
// PETSCII text: a carriage return ends a line; {rvs on} and {rvs off} take
// effect in the picture, other control bytes are only named in the text.
FileViewLines TextView(std::span<const std::uint8_t> file);
// Offset, 16 bytes a line in hex, the PETSCII column ('.' for a control
// byte); a program's first line names its load address.
FileViewLines HexView(std::span<const std::uint8_t> file, bool hasLoadAddress);
// The view a file is shown in first: BASIC for a program that lists as BASIC
// to its end at $0801 (V2) or $1C01 (7.0), text for SEQ and USR, else hex.
FileView AutoView(std::span<const std::uint8_t> file, ViewedFile kind);
// One of the three views of a file.
FileViewLines ViewOf(FileView view, std::span<const std::uint8_t> file, ViewedFile kind);

// The view as Unicode text, UTF-8, a '\n' after every line: each character
// as its glyph shows in the character set (pi, the graphics), each control
// byte as its mnemonic in braces.
std::string FileViewText(const FileViewLines& view, CharacterSet characterSet);

// The mnemonic of a control byte ("clr", "rvs on", "down"; "$xx" for one
// without a name), without the braces.
std::string ControlMnemonic(std::uint8_t petscii);
// Whether a PETSCII byte is a control byte rather than a character.
constexpr bool IsPetsciiControl(std::uint8_t b) { return (b & 0x7F) < 0x20; }

// The keyword of a BASIC token as LIST spells it; empty for a byte that
// is no token of the dialect. second is the byte after a 0xCE or 0xFE prefix.
std::string_view BasicKeyword(BasicDialect dialect, std::uint8_t token, std::uint8_t second = 0);

}  // namespace velmarine::text
