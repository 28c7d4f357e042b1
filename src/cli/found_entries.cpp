#include "cli/found_entries.h"

#include "cli/json_lines.h"
#include "export/listing_text.h"
#include "text/latin1_text.h"
#include "text/screen_code_text.h"
#include "text/terminal_text.h"
#include "text/text_encoding.h"

namespace velmarine::cli {

using disk::DirectoryEntry;
using disk::FileType;
using disk::ShownName;
using exporting::AppendEntryLine;
using exporting::TextForm;
using text::CharacterSet;
using text::ConvertListingLine;
using text::Latin1ToUtf8;
using text::LineRule;
using text::TerminalSafe;
namespace text_encoding = text::text_encoding;

namespace {

// Listing text is padded with spaces alone.
std::string TrimRight(const std::string& text) { return std::string(text_encoding::TrimTrailingBlanks(text, " ")); }

}  // namespace

std::optional<FileType> FileTypeNamed(const std::string& name) {
  if (name == "del") return FileType::Del;
  if (name == "seq") return FileType::Seq;
  if (name == "prg") return FileType::Prg;
  if (name == "usr") return FileType::Usr;
  if (name == "rel") return FileType::Rel;
  return std::nullopt;
}

std::string FoundEntryLine(const std::string& disk, const DirectoryEntry& entry, CharacterSet characterSet) {
  std::string text;
  AppendEntryLine(text, entry, characterSet, TextForm::Utf8Lf);
  return TerminalSafe(disk) + ": " + TrimRight(text);
}

nlohmann::json FoundEntryJson(const std::string& disk, const DirectoryEntry& entry, int slot,
                              CharacterSet characterSet) {
  nlohmann::json line = {
      {"slot", slot},
      {"blocks", entry.Record.Blocks},
      {"name", Latin1ToUtf8(ShownName(entry, characterSet))},
      {"type", Latin1ToUtf8(TrimRight(ConvertListingLine(entry.TypeColumn, LineRule::Body, characterSet)))}};
  AddPathFields(line, disk);
  return line;
}

}  // namespace velmarine::cli
