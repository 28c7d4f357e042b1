#include "export/listing_text.h"

#include <algorithm>
#include <cstring>

#include "text/latin1_text.h"
#include "text/screen_code_text.h"
#include "text/text_encoding.h"

namespace velmarine::exporting {

using disk::DirectoryEntry;
using disk::DirectoryListing;
using disk::ShownEntry;
using text::BodyTextTable;
using text::CharacterSet;
using text::kMaxListingLineText;
using text::LineRule;
using text::ListingLine;
using text::WriteBodyLineText;
using text::WriteLatin1AsUtf8;
using text::WriteListingLineText;
namespace text_encoding = text::text_encoding;

bool IsBlankName(std::string_view convertedName) { return convertedName == std::string_view("                ", 16); }

void AppendUtf8(std::string& out, std::string_view utf8, TextForm form) {
  if (form != TextForm::Windows1252CrLf || text_encoding::IsAscii(utf8)) {
    out += utf8;
  } else {
    out += text_encoding::Utf8ToWindows1252(utf8);
  }
}

void AppendLineEnd(std::string& out, TextForm form) {
  out += form == TextForm::Utf8Lf ? std::string_view("\n") : std::string_view("\r\n");
}

namespace {

// The most bytes WriteText writes for a line: two for every character in UTF-8.
constexpr std::size_t kMaxLineBytes = 2 * kMaxListingLineText + 2;

// Writes listing text in the form to `to`, left-aligned in a field of width
// characters (padded with blanks, or cut); width 0 takes the text as it is.
// Returns the end of what was written.
char* WriteText(char* to, const char* latin1, std::size_t length, std::size_t width, TextForm form) {
  const std::size_t taken = width == 0 ? length : std::min(length, width);
  // Listing text is ASCII and the pound sign, the same byte in Windows-1252;
  // text without the pound sign is the same in every form.
  // Fields are short: a plain loop beats a call to the library's copy.
  unsigned char high = 0;
  for (std::size_t i = 0; i < taken; ++i) {
    to[i] = latin1[i];
    high |= static_cast<unsigned char>(latin1[i]);
  }
  if (form == TextForm::Windows1252CrLf || high < 0x80) {
    to += taken;
    for (std::size_t i = taken; i < width; ++i) *to++ = ' ';
    return to;
  }
  to = WriteLatin1AsUtf8(to, {latin1, taken});
  for (std::size_t i = taken; i < width; ++i) *to++ = ' ';
  return to;
}

char* WriteLineEnd(char* to, TextForm form) {
  if (form != TextForm::Utf8Lf) *to++ = '\r';
  *to++ = '\n';
  return to;
}

}  // namespace

void AppendLatin1(std::string& out, std::string_view latin1, TextForm form) {
  for (std::size_t at = 0; at < latin1.size(); at += kMaxListingLineText) {
    char bytes[kMaxLineBytes];
    const std::string_view part = latin1.substr(at, kMaxListingLineText);
    out.append(bytes, WriteText(bytes, part.data(), part.size(), 0, form));
  }
}

namespace {

void AppendLine(std::string& out, const ListingLine& line, LineRule rule, CharacterSet characterSet, TextForm form) {
  char text[kMaxListingLineText];
  char bytes[kMaxLineBytes];
  char* end = WriteText(bytes, text, WriteListingLineText(text, line, rule, characterSet), 0, form);
  out.append(bytes, WriteLineEnd(end, form));
}

}  // namespace

namespace {

// The width of an entry line's fields: blocks, name and type. The blocks field
// is wider for a count of five digits, which is never cut.
constexpr std::size_t kBlocksWidth = 4;
constexpr std::size_t kWidestBlocks = 5;
constexpr std::size_t kNameWidth = 18;
constexpr std::size_t kTypeWidth = 4;
// Room to build an entry line in ISO 8859-1: a column may write its whole
// text before it is cut to its field.
constexpr std::size_t kEntryLineRoom = kWidestBlocks + kNameWidth + kTypeWidth + kMaxListingLineText + kNameWidth;

// Cuts or pads the text written at `field` to its width; returns the field's
// end. The padding may run on past the field: the next field overwrites it.
char* FitField(char* field, std::size_t length, std::size_t width) {
  std::memset(field + length, ' ', kNameWidth);  // a fixed length is a few plain stores
  return field + width;
}

// An entry line written by WriteEntryLatin1.
struct EntryLineText {
  std::size_t Width;  // 26 characters, more with a five-digit block count or a five-character type
  bool Blank;         // the name is one the text exports leave out (IsBlankName)
};

// Writes an entry's line in ISO 8859-1 into `line` (room for kEntryLineRoom),
// each column's text cut or padded to its field, with the set's
// BodyTextTable.
EntryLineText WriteEntryLatin1(char* line, const DirectoryEntry& entry, const char* table) {
  // Left to right: what a column writes beyond its field, the next one overwrites.
  const std::size_t blocksLength = WriteBodyLineText(line, entry.BlocksColumn, table);
  const std::size_t blocksWidth = std::max(kBlocksWidth, blocksLength);
  char* const name = FitField(line, blocksLength, blocksWidth);
  const std::size_t nameLength = WriteBodyLineText(name, entry.NameColumn, table);
  const bool blank = IsBlankName({name, nameLength});
  char* const type = FitField(name, nameLength, kNameWidth);
  std::size_t typeLength = WriteBodyLineText(type, entry.TypeColumn, table);
  // An unclosed, locked file's type ("*PRG<") widens the field; the blank
  // after any other type's letters is the field's own.
  while (typeLength > kTypeWidth && type[typeLength - 1] == ' ') --typeLength;
  const std::size_t typeWidth = std::max(kTypeWidth, typeLength);
  FitField(type, typeLength, typeWidth);
  return {blocksWidth + kNameWidth + typeWidth, blank};
}

// Appends an entry line built by WriteEntryLatin1 in the form, with its line
// end when asked for. `line` has room for the line end after the line.
void AppendEntryLatin1(std::string& out, char* line, std::size_t width, TextForm form, bool withLineEnd) {
  // Listing text is ASCII and the pound sign, the same byte in Windows-1252.
  if (form == TextForm::Windows1252CrLf || text_encoding::IsAscii({line, width})) {
    out.append(line, withLineEnd ? WriteLineEnd(line + width, form) : line + width);
    return;
  }
  char bytes[kMaxLineBytes];
  char* end = WriteText(bytes, line, width, 0, form);
  if (withLineEnd) end = WriteLineEnd(end, form);
  out.append(bytes, end);
}

}  // namespace

void AppendEntryLine(std::string& out, const DirectoryEntry& entry, CharacterSet characterSet, TextForm form) {
  char line[kEntryLineRoom];
  const EntryLineText written = WriteEntryLatin1(line, entry, BodyTextTable(characterSet));
  AppendEntryLatin1(out, line, written.Width, form, false);
}

void AppendRegularTextBlock(std::string& out, TextForm form, std::string_view path, const DirectoryListing& listing,
                            CharacterSet characterSet) {
  // A line break inside a file name would split the block's first line in two.
  const std::size_t pathAt = out.size();
  AppendUtf8(out, path, form);
  for (std::size_t i = pathAt; i < out.size(); ++i)
    if (out[i] == '\r' || out[i] == '\n') out[i] = '?';
  out += ':';
  AppendLineEnd(out, form);
  out += kRuleLine;
  AppendLineEnd(out, form);
  AppendLine(out, listing.HeaderLine, LineRule::Header, characterSet, form);
  out += kRuleLine;
  AppendLineEnd(out, form);
  char line[kEntryLineRoom];
  const char* table = BodyTextTable(characterSet);
  for (const ShownEntry shown : listing.Shown()) {
    const EntryLineText written = WriteEntryLatin1(line, shown.Entry, table);
    if (!written.Blank) AppendEntryLatin1(out, line, written.Width, form, true);
  }
  AppendLine(out, listing.FooterLine, LineRule::Body, characterSet, form);
  out += kRuleLine;
  for (int i = 0; i < 4; ++i) AppendLineEnd(out, form);
}

}  // namespace velmarine::exporting
