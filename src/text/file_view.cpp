/*
 * Turns a C64 file's bytes into lines for a viewer in one of three forms. The first is a BASIC
 * listing that detokenizes V2 or 7.0 programs by following their line links. The second is a
 * PETSCII text view split at carriage returns, and the third is a hex dump. AutoView picks the
 * view by checking that the BASIC listing comes out whole, and ViewOf builds the chosen one.
 * FileViewText turns any view's lines into UTF-8 through the screen-code tables of a character
 * set. A BASIC listing that cannot be followed to its end gets a note line and is marked not
 * whole.
 */
#include "text/file_view.h"

#include <array>
#include <cstdio>
#include <set>

#include "text/screen_code_unicode.h"
#include "text/screen_codes.h"
#include "text/text_encoding.h"

namespace velmarine::text {

namespace {

// BASIC V2's keywords, tokens 0x80-0xCB.
constexpr std::array<std::string_view, 76> kV2Keywords = {
    "END",  "FOR",     "NEXT",   "DATA",   "INPUT#", "INPUT", "DIM",   "READ",   "LET",  "GOTO", "RUN",
    "IF",   "RESTORE", "GOSUB",  "RETURN", "REM",    "STOP",  "ON",    "WAIT",   "LOAD", "SAVE", "VERIFY",
    "DEF",  "POKE",    "PRINT#", "PRINT",  "CONT",   "LIST",  "CLR",   "CMD",    "SYS",  "OPEN", "CLOSE",
    "GET",  "NEW",     "TAB(",   "TO",     "FN",     "SPC(",  "THEN",  "NOT",    "STEP", "+",    "-",
    "*",    "/",       "^",      "AND",    "OR",     ">",     "=",     "<",      "SGN",  "INT",  "ABS",
    "USR",  "FRE",     "POS",    "SQR",    "RND",    "LOG",   "EXP",   "COS",    "SIN",  "TAN",  "ATN",
    "PEEK", "LEN",     "STR$",   "VAL",    "ASC",    "CHR$",  "LEFT$", "RIGHT$", "MID$", "GO"};

// BASIC 7.0's one-byte keywords after V2's, tokens 0xCC-0xFE; the two
// prefixes (0xCE, 0xFE) are empty here.
constexpr std::array<std::string_view, 51> kV70Keywords = {
    "RGR",     "RCLR",    "",        "JOY",     "RDOT",   "DEC",    "HEX$",   "ERR$",      "INSTR",
    "ELSE",    "RESUME",  "TRAP",    "TRON",    "TROFF",  "SOUND",  "VOL",    "AUTO",      "PUDEF",
    "GRAPHIC", "PAINT",   "CHAR",    "BOX",     "CIRCLE", "GSHAPE", "SSHAPE", "DRAW",      "LOCATE",
    "COLOR",   "SCNCLR",  "SCALE",   "HELP",    "DO",     "LOOP",   "EXIT",   "DIRECTORY", "DSAVE",
    "DLOAD",   "HEADER",  "SCRATCH", "COLLECT", "COPY",   "RENAME", "BACKUP", "DELETE",    "RENUMBER",
    "KEY",     "MONITOR", "USING",   "UNTIL",   "WHILE",  ""};

// BASIC 7.0's keywords after the prefix 0xCE, second bytes 0x02-0x0A.
constexpr std::array<std::string_view, 9> kV70CeKeywords = {"POT",      "BUMP", "PEN",     "RSPPOS", "RSPRITE",
                                                            "RSPCOLOR", "XOR",  "RWINDOW", "POINTER"};

// BASIC 7.0's keywords after the prefix 0xFE, second bytes 0x02-0x26 (0x20
// and 0x22 are none).
constexpr std::array<std::string_view, 37> kV70FeKeywords = {
    "BANK",    "FILTER",    "PLAY",   "TEMPO",  "MOVSPR", "SPRITE", "SPRCOLOR", "RREG",   "ENVELOPE", "SLEEP",
    "CATALOG", "DOPEN",     "APPEND", "DCLOSE", "BSAVE",  "BLOAD",  "RECORD",   "CONCAT", "DVERIFY",  "DCLEAR",
    "SPRSAV",  "COLLISION", "BEGIN",  "BEND",   "WINDOW", "BOOT",   "WIDTH",    "SPRDEF", "QUIT",     "STASH",
    "",        "FETCH",     "",       "SWAP",   "OFF",    "FAST",   "SLOW"};

constexpr std::uint8_t kRemToken = 0x8F;
// Pi is a byte above 0x7F that is no token, so both dialects list it as it stands.
constexpr std::uint8_t kPiByte = 0xFF;
constexpr std::uint8_t kQuote = 0x22;
// Ends a line in the text view and is not kept as a character.
constexpr std::uint8_t kCarriageReturn = 0x0D;
// TextView watches for these codes so that the characters after RVS ON are stored reversed until
// RVS OFF or a carriage return.
constexpr std::uint8_t kRvsOn = 0x12;
constexpr std::uint8_t kRvsOff = 0x92;
// V2's LIST fails at this byte outside quotes (its keyword table ends there)
// and reads the bytes after it round the table again: 0xCD lists as FOR.
constexpr std::uint8_t kV2ListStops = 0xCC;
// This equals the V2 keyword count of 76. A byte above 0xCC minus this value lands back in the
// table, so 0xCD - 0x4C = 0x81, the index of FOR.
constexpr std::uint8_t kV2WrapDistance = 0x4C;

// The names collectors' listings give the control bytes; the rest are "$xx".
struct ControlName {
  std::uint8_t Byte;
  std::string_view Name;
};
// ControlMnemonic searches this table in order; any byte not in it falls back to the hex form.
constexpr std::array<ControlName, 41> kControlNames = {{
    {0x03, "stop"}, {0x05, "wht"},    {0x08, "dish"}, {0x09, "ensh"},    {0x0D, "return"}, {0x0E, "swlc"},
    {0x11, "down"}, {0x12, "rvs on"}, {0x13, "home"}, {0x14, "del"},     {0x1C, "red"},    {0x1D, "rght"},
    {0x1E, "grn"},  {0x1F, "blu"},    {0x81, "orng"}, {0x85, "f1"},      {0x86, "f3"},     {0x87, "f5"},
    {0x88, "f7"},   {0x89, "f2"},     {0x8A, "f4"},   {0x8B, "f6"},      {0x8C, "f8"},     {0x8D, "sret"},
    {0x8E, "swuc"}, {0x90, "blk"},    {0x91, "up"},   {0x92, "rvs off"}, {0x93, "clr"},    {0x94, "inst"},
    {0x95, "brn"},  {0x96, "lred"},   {0x97, "gry1"}, {0x98, "gry2"},    {0x99, "lgrn"},   {0x9A, "lblu"},
    {0x9B, "gry3"}, {0x9C, "pur"},    {0x9D, "left"}, {0x9E, "yel"},     {0x9F, "cyn"},
}};

// Each character of plain ASCII text becomes one view character with its byte unchanged and both
// flags clear. Keywords, line numbers, hex text and notes all go in this way.
void AddAscii(ViewLine& line, std::string_view text) {
  for (const char c : text) line.Chars.push_back({static_cast<std::uint8_t>(c), false, false});
}

// A note line holding the given text; BasicView adds one whenever the listing stops before its
// end.
ViewLine NoteLine(std::string_view text) {
  ViewLine line;
  line.Note = true;
  AddAscii(line, text);
  return line;
}

// Upper-case hex, zero-padded to at least the given number of digits: Hex(0x801, 4) gives 0801.
std::string Hex(unsigned value, int digits) {
  std::array<char, 16> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%0*X", digits, value);
  return buffer.data();
}

// Little-endian word starting at the given offset; each caller checks that the following byte is
// in range first. Bytes 01 08 give 0x0801.
std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Lists one line's text from `at` to its zero byte (or the end of the
// bytes) into line; returns the offset of the zero byte (bytes.size() when
// there is none), or nothing when LIST stops inside the line.
struct LineText {
  // The offset of the line's zero byte, of the 0xCC byte where LIST stopped, or bytes.size() when
  // the bytes run out first.
  std::size_t End = 0;
  bool ListStopped = false;
};

// Quote marks toggle quote mode and are always listed raw. Inside quotes, after a 7.0 REM, below
// 0x80 and for pi, a byte is also listed raw; every other byte is expanded as a keyword.
LineText ListLineText(std::span<const std::uint8_t> bytes, std::size_t at, BasicDialect dialect, ViewLine& line) {
  bool quote = false;
  bool literal = false;  // a 7.0 REM's text shows as it is
  // Raw bytes keep their PETSCII value; FileViewText later shows the control bytes among them as
  // mnemonics in braces.
  const auto raw = [&line](std::uint8_t b) { line.Chars.push_back({b, IsPetsciiControl(b), false}); };
  std::size_t i = at;
  for (; i < bytes.size() && bytes[i] != 0; ++i) {
    const std::uint8_t b = bytes[i];
    if (b == kQuote) {
      quote = !quote;
      raw(b);
      continue;
    }
    if (quote || literal || b < 0x80 || b == kPiByte) {
      raw(b);
      continue;
    }
    if (dialect == BasicDialect::V2) {
      // V2 stops listing here; End holds this byte's offset, and BasicView turns the flag into a
      // syntax-error note.
      if (b == kV2ListStops) return {i, true};
      // Bytes 0xCD-0xFE wrap to 0x81-0xB2 before the lookup, while 0x80-0xCB are looked up
      // directly.
      const std::uint8_t token = b > kV2ListStops ? static_cast<std::uint8_t>(b - kV2WrapDistance) : b;
      AddAscii(line, BasicKeyword(dialect, token));
      continue;
    }
    if (b == 0xCE || b == 0xFE) {
      // A prefix as the last byte pairs with 0, which names no keyword, so the prefix is listed
      // raw.
      const std::uint8_t second = i + 1 < bytes.size() ? bytes[i + 1] : 0;
      const std::string_view keyword = BasicKeyword(dialect, b, second);
      // An unknown pair lists the prefix raw and leaves the second byte to the next pass of the
      // loop.
      if (keyword.empty()) {
        raw(b);
        continue;
      }
      AddAscii(line, keyword);
      // The second byte belonged to the keyword, so it is skipped.
      ++i;
      continue;
    }
    AddAscii(line, BasicKeyword(dialect, b));
    if (b == kRemToken) literal = true;
  }
  return {i, false};
}

}  // namespace

// V2 tokens 0x80-0xCB name the same keywords in both dialects. Beyond them only 7.0 has names,
// found at index token - 0xCC, or at second - 2 after a prefix. For example, 0xFE then 0x02 gives
// BANK and 0xCE then 0x0A gives POINTER. Anything out of range or without a name gives an empty
// view.
std::string_view BasicKeyword(BasicDialect dialect, std::uint8_t token, std::uint8_t second) {
  if (token >= 0x80 && token < 0x80 + kV2Keywords.size()) return kV2Keywords[token - 0x80];
  if (dialect != BasicDialect::V70 || token < 0xCC || token == kPiByte) return {};
  if (token == 0xCE) return second >= 2 && second - 2u < kV70CeKeywords.size() ? kV70CeKeywords[second - 2] : "";
  if (token == 0xFE) return second >= 2 && second - 2u < kV70FeKeywords.size() ? kV70FeKeywords[second - 2] : "";
  return kV70Keywords[token - 0xCC];
}

// A named control byte gives its name; any other byte gives "$" and two lower-case hex digits, so
// 0x01 gives $01 and 0xAB gives $ab.
std::string ControlMnemonic(std::uint8_t petscii) {
  for (const ControlName& name : kControlNames)
    if (name.Byte == petscii) return std::string(name.Name);
  std::string text = "$" + Hex(petscii, 2);
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
  return text;
}

// A file that starts with the 7.0 load address reads as 7.0. Any other file, even one too short to
// hold an address, reads as V2.
BasicDialect DialectOf(std::span<const std::uint8_t> file) {
  return file.size() >= 2 && Word(file, 0) == kBasic70Start ? BasicDialect::V70 : BasicDialect::V2;
}

// Follows the link chain from the load address as LIST does, listing each line as its number, a
// space and its text. Every early stop adds a note line and clears Whole. A link with a zero high
// byte ends the listing without a note.
FileViewLines BasicView(std::span<const std::uint8_t> file, BasicDialect dialect) {
  FileViewLines view;
  view.Kind = FileView::Basic;
  view.Dialect = dialect;
  const auto stop = [&view](std::string_view note) {
    view.Lines.push_back(NoteLine(note));
    view.Whole = false;
  };
  if (file.size() < 2) {
    stop("NO LOAD ADDRESS");
    return view;
  }
  const std::uint16_t load = Word(file, 0);
  // The program's bytes from its load address on; a line's address is its offset there plus load.
  const std::span<const std::uint8_t> bytes = file.subspan(2);
  // Addresses of lines already listed, so that a link back to one is reported as a loop instead of
  // being listed again without end.
  std::set<unsigned> lineStarts;
  std::vector<std::pair<unsigned, unsigned>> lines;  // each line's address and number
  unsigned address = load;
  for (;;) {
    // The address is never below load here, because the first pass uses load and the only links
    // followed lie past the current line's start.
    const std::size_t at = address - load;
    // LIST ends where a link's high byte is zero.
    if (at + 2 > bytes.size()) {
      stop("NO END: THE PROGRAM RUNS PAST ITS BYTES");
      return view;
    }
    const std::uint16_t link = Word(bytes, at);
    if ((link >> 8) == 0) return view;
    // The line number needs two more bytes after the link.
    if (at + 4 > bytes.size()) {
      stop("NO END: THE PROGRAM RUNS PAST ITS BYTES");
      return view;
    }
    const unsigned number = Word(bytes, at + 2);
    ViewLine line;
    AddAscii(line, std::to_string(number) + " ");
    const LineText text = ListLineText(bytes, at + 4, dialect, line);
    view.Lines.push_back(std::move(line));
    lineStarts.insert(address);
    lines.emplace_back(address, number);
    if (text.ListStopped) {
      stop("?SYNTAX  ERROR: LIST STOPS AT $CC IN LINE " + std::to_string(number));
      return view;
    }
    // No zero byte came before the bytes ran out; the line has been listed but has no end.
    if (text.End >= bytes.size()) {
      stop("NO END: LINE " + std::to_string(number) + " RUNS PAST THE BYTES");
      return view;
    }
    // The address just past the line's zero byte, where the next line normally starts. With load
    // 0x0801 and the zero byte at offset 10, this gives 0x080C.
    const unsigned lineEnd = load + static_cast<unsigned>(text.End) + 1;
    // A link into the line just listed is followed as LIST follows it when
    // an end mark stands there (a link to the line's own zero byte, which
    // with the zero after it ends the program, is a common short cut).
    const std::size_t linkAt = static_cast<std::size_t>(link - load);
    // The byte after the link target is the high byte of the next link read there, so a zero there
    // means the listing ends at that address.
    const bool endMarkThere = link > address && linkAt + 1 < bytes.size() && bytes[linkAt + 1] == 0;
    // Links at or past the line's end are followed, even across unused bytes.
    if (link >= lineEnd || endMarkThere) {
      // A forward link beyond the file's bytes cannot be read.
      if (linkAt >= bytes.size()) {
        stop("NO END: THE LINK $" + Hex(link, 4) + " IS PAST THE BYTES");
        return view;
      }
      address = link;
      continue;
    }
    // The note names the earlier line that the link returns to.
    if (lineStarts.contains(link)) {
      for (const auto& [start, n] : lines)
        if (start == link) stop("LINK LOOPS BACK TO LINE " + std::to_string(n));
      return view;
    }
    // The link points backwards, to an address that starts no listed line.
    if (link < address) {
      stop("LINK POINTS BACK TO $" + Hex(link, 4));
      return view;
    }
    // The only case left is a link inside the line just listed, with no end mark at its target.
    stop("LINK POINTS INTO LINE " + std::to_string(number) + " AT $" + Hex(link, 4));
    return view;
  }
}

// Splits the bytes at carriage returns, which are not kept. A control byte is never marked
// reversed, and control bytes carry their own flag. A trailing line without a carriage return is
// kept only when it has characters, so an empty file gives no lines.
FileViewLines TextView(std::span<const std::uint8_t> file) {
  FileViewLines view;
  view.Kind = FileView::Text;
  ViewLine line;
  bool reverse = false;
  for (std::size_t i = 0; i < file.size(); ++i) {
    const std::uint8_t b = file[i];
    if (b == kCarriageReturn) {
      view.Lines.push_back(std::move(line));
      line = ViewLine{};
      reverse = false;  // a carriage return ends reverse video on the C64
      continue;
    }
    // The RVS codes are control bytes themselves, so they are stored but not marked reversed.
    if (b == kRvsOn) reverse = true;
    if (b == kRvsOff) reverse = false;
    const bool control = IsPetsciiControl(b);
    line.Chars.push_back({b, reverse && !control, control});
  }
  if (!line.Chars.empty()) view.Lines.push_back(std::move(line));
  return view;
}

// For a program, the first line states the load address. Each following line holds an offset, 16
// bytes in hex with a wider gap after the eighth, and then the same bytes as characters, with
// control bytes shown as dots.
FileViewLines HexView(std::span<const std::uint8_t> file, bool hasLoadAddress) {
  FileViewLines view;
  view.Kind = FileView::Hex;
  if (hasLoadAddress && file.size() >= 2) {
    ViewLine line;
    AddAscii(line, "LOAD ADDRESS $" + Hex(Word(file, 0), 4));
    view.Lines.push_back(std::move(line));
  }
  // Six offset digits are used only once offsets can pass 0xFFFF; a file of exactly 0x10000 bytes
  // still ends at offset FFF0.
  const int digits = file.size() > 0x10000 ? 6 : 4;
  constexpr std::size_t kPerLine = 16;
  for (std::size_t offset = 0; offset < file.size(); offset += kPerLine) {
    ViewLine line;
    std::string text = Hex(static_cast<unsigned>(offset), digits) + " ";
    for (std::size_t i = 0; i < kPerLine; ++i) {
      text += i == kPerLine / 2 ? "  " : " ";
      // Missing bytes on a short last line are padded with spaces so that the character column
      // stays aligned.
      text += offset + i < file.size() ? Hex(file[offset + i], 2) : "  ";
    }
    text += "  ";
    AddAscii(line, text);
    for (std::size_t i = offset; i < file.size() && i < offset + kPerLine; ++i) {
      const std::uint8_t b = file[i];
      line.Chars.push_back({IsPetsciiControl(b) ? static_cast<std::uint8_t>('.') : b, false, false});
    }
    view.Lines.push_back(std::move(line));
  }
  // With four digits this gives 4 + 1 + 48 + 1 + 2 + 16 = 72: the offset and its space, three
  // places per byte, the extra gap, the two spaces and the characters.
  view.Columns = static_cast<int>(digits + 1 + kPerLine * 3 + 1 + 2 + kPerLine);
  return view;
}

// Text files view as text. A program views as BASIC only when it loads at one of the two BASIC
// starts and its listing reaches its end with at least one line. Everything else views as hex.
FileView AutoView(std::span<const std::uint8_t> file, ViewedFile kind) {
  if (kind == ViewedFile::Text) return FileView::Text;
  if (kind != ViewedFile::Program || file.size() < 2) return FileView::Hex;
  const std::uint16_t load = Word(file, 0);
  if (load != kBasicV2Start && load != kBasic70Start) return FileView::Hex;
  const FileViewLines basic = BasicView(file, DialectOf(file));
  return basic.Whole && !basic.Lines.empty() ? FileView::Basic : FileView::Hex;
}

FileViewLines ViewOf(FileView view, std::span<const std::uint8_t> file, ViewedFile kind) {
  switch (view) {
    case FileView::Basic: return BasicView(file, DialectOf(file));
    case FileView::Text: return TextView(file);
    case FileView::Hex: return HexView(file, kind == ViewedFile::Program);
  }
  // Reached only for a value outside the enum's three.
  return HexView(file, kind == ViewedFile::Program);
}

// Control bytes become their mnemonic in braces, such as {clr} for 0x93. Every other byte is
// mapped to its screen code and then to that code's Unicode character in the chosen set. Each line
// ends with LF.
std::string FileViewText(const FileViewLines& view, CharacterSet characterSet) {
  std::string text;
  for (const ViewLine& line : view.Lines) {
    for (const ViewChar& c : line.Chars) {
      if (IsPetsciiControl(c.Petscii)) {
        text += '{';
        text += ControlMnemonic(c.Petscii);
        text += '}';
        continue;
      }
      text_encoding::AppendCodePoint(text, ScreenCodeCodePoint(ScreenCodeOf(c.Petscii), characterSet));
    }
    text += '\n';
  }
  return text;
}

}  // namespace velmarine::text
