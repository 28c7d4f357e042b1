#include "disk/entry_search.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "text/screen_code_text.h"

namespace velmarine::disk {

using text::CharacterSet;
using text::ListingLine;
using text::NamePattern;
using text::TableIndexText;

namespace {

constexpr std::uint16_t kQuote = 34;

}  // namespace

std::optional<FileType> FileTypeOf(const ListingLine& typeColumn) {
  std::string letters;
  for (const std::uint16_t code : typeColumn) letters += TableIndexText(code);
  static constexpr std::pair<std::string_view, FileType> kNames[] = {{"DEL", FileType::Del},
                                                                     {"SEQ", FileType::Seq},
                                                                     {"PRG", FileType::Prg},
                                                                     {"USR", FileType::Usr},
                                                                     {"REL", FileType::Rel}};
  for (const auto& [name, type] : kNames)
    if (letters.find(name) != std::string::npos) return type;
  return std::nullopt;
}

namespace {

// The shown name into text, which is emptied first (so a search reuses one buffer).
void ShownNameInto(const DirectoryEntry& entry, CharacterSet characterSet, std::string& text) {
  text.clear();
  const ListingLine& column = entry.NameColumn;
  const int setOffset = characterSet == CharacterSet::LowerCase ? 128 : 0;  // as the listing's text reads body codes
  for (std::size_t i = 1; i < column.size() && column[i] != kQuote; ++i) text += TableIndexText(column[i] + setOffset);
}

}  // namespace

std::string ShownName(const DirectoryEntry& entry, CharacterSet characterSet) {
  std::string text;
  ShownNameInto(entry, characterSet, text);
  return text;
}

namespace {

// Leaves out the blanks after a name that no 0xA0 ended (a tape's padding).
void TrimPadding(const DirectoryEntry& entry, std::string& name) {
  const auto& bytes = entry.Record.NameBytes;
  if (std::find(bytes.begin(), bytes.end(), 0xA0) == bytes.end()) name.erase(name.find_last_not_of(' ') + 1);
}

}  // namespace

std::string MatchedName(const DirectoryEntry& entry, CharacterSet characterSet) {
  std::string text = ShownName(entry, characterSet);
  TrimPadding(entry, text);
  return text;
}

std::vector<int> FindEntries(const DirectoryListing& listing, const NamePattern& pattern, std::optional<FileType> type,
                             CharacterSet characterSet) {
  std::vector<int> slots;
  std::string name;
  for (const auto [slot, entry] : listing.Shown()) {
    if (type && FileTypeOf(entry.TypeColumn) != type) continue;
    ShownNameInto(entry, characterSet, name);
    TrimPadding(entry, name);
    if (pattern.Matches(name)) slots.push_back(slot);
  }
  return slots;
}

}  // namespace velmarine::disk
