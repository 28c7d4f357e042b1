#include "export/listing_text.h"

#include "text/latin1_text.h"
#include "text/screen_code_text.h"

namespace velmarine {

EntryText ConvertEntry(const DirectoryEntry& entry, int charsetOffset) {
  return {ConvertListingLine(entry.BlocksColumn, LineRule::Body, charsetOffset),
          ConvertListingLine(entry.NameColumn, LineRule::Body, charsetOffset),
          ConvertListingLine(entry.TypeColumn, LineRule::Body, charsetOffset)};
}

bool IsBlankNameEntry(const EntryText& entry) {
  return entry.name == std::string(16, ' ');
}

std::string Field(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::vector<std::string> RegularTextBlock(std::string_view path, const DirectoryListing& listing,
                                          int charsetOffset) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(listing.LastEntry + 1) + 10);
  // A line break inside a file name would split the block's first line in two.
  std::string pathLine(path);
  for (char& c : pathLine)
    if (c == '\r' || c == '\n') c = '?';
  lines.push_back(pathLine + ":");
  lines.emplace_back(kRuleLine);
  lines.push_back(Latin1ToUtf8(ConvertListingLine(listing.HeaderLine, LineRule::Header, charsetOffset)));
  lines.emplace_back(kRuleLine);
  for (int k = 0; k <= listing.LastEntry; ++k) {
    const EntryText e = ConvertEntry(listing.Entries[static_cast<std::size_t>(k)], charsetOffset);
    if (IsBlankNameEntry(e)) continue;
    lines.push_back(Latin1ToUtf8(Field(e.blocks, 4) + Field(e.name, 18) + Field(e.type, 4)));
  }
  lines.push_back(Latin1ToUtf8(ConvertListingLine(listing.FooterLine, LineRule::Body, charsetOffset)));
  lines.emplace_back(kRuleLine);
  lines.insert(lines.end(), 3, std::string());
  return lines;
}

}  // namespace velmarine
