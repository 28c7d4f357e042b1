#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "disk/directory_listing.h"
#include "text/character_set.h"

namespace velmarine::exporting {

// The rule line of the text exports: 26 underscores.
inline constexpr std::string_view kRuleLine = "__________________________";

// An entry whose converted name is exactly 16 blanks is left out of the text exports.
bool IsBlankName(std::string_view convertedName);

// How text blocks are written: the export files are Windows-1252 (or, on
// request, UTF-8) with CR LF, the command line's listing UTF-8 with LF.
enum class TextForm { Windows1252CrLf, Utf8CrLf, Utf8Lf };

// Append text in the form's encoding and line end: listing text (ISO 8859-1,
// as ConvertListingLine gives it) or UTF-8 text (paths, the program's texts).
void AppendLatin1(std::string& out, std::string_view latin1, TextForm form);
void AppendUtf8(std::string& out, std::string_view utf8, TextForm form);
void AppendLineEnd(std::string& out, TextForm form);

// Appends an entry's line as the text export writes it, without its line
// end: blocks, name and type in fields of 4, 18 and 4 characters (the export
// leaves out entries whose name IsBlankName).
void AppendEntryLine(std::string& out, const disk::DirectoryEntry& entry, text::CharacterSet characterSet,
                     TextForm form);

// Appends the block the regular text export writes for one disk: the path
// with ":" (a CR or LF in it written as "?"), rule, header, rule, the entry
// lines (blocks, name and type in fields of 4, 18 and 4 characters), the
// footer, rule and three empty lines.
// Built in place, without a string per line, as exports write many of them.
void AppendRegularTextBlock(std::string& out, TextForm form, std::string_view path,
                            const disk::DirectoryListing& listing, text::CharacterSet characterSet);

}  // namespace velmarine::exporting
