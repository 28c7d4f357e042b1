#include "render/terminal_listing.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "render/listing_colours.h"
#include "text/screen_code_unicode.h"
#include "text/text_encoding.h"

namespace velmarine::render {

using disk::DirectoryListing;
using disk::TypeColumnLead;
using text::CharacterSet;
using text::IsReverseVideoCode;
using text::ListingLine;
using text::ScreenCodeCodePoint;
namespace text_encoding = text::text_encoding;

namespace {

constexpr int kColumns = 28;
constexpr int kNameColumn = 5;  // as the picture places them
constexpr int kTypeColumn = 24;
constexpr std::size_t kBlocksCodes = 5;  // a count of up to five digits ends before the name
constexpr std::size_t kNameCodes = 18;
constexpr std::size_t kTypeCodes = 5;  // "*", three letters, "<"

constexpr Rgb kC64Foreground{156, 156, 255};  // the light blue of the glyph sheets

// One row of the grid: a listing code per cell, or none for a blank cell.
using Row = std::array<std::optional<std::uint16_t>, kColumns>;

void Place(Row& row, int column, const ListingLine& line, std::size_t count) {
  const std::size_t n = std::min(count, line.size());
  for (std::size_t i = 0; i < n && column + static_cast<int>(i) < kColumns; ++i)
    row[static_cast<std::size_t>(column) + i] = line[i];
}

void AppendColour(std::string& out, int selector, const Rgb& c) {
  out += "\033[" + std::to_string(selector) + ";2;" + std::to_string(c.R) + ";" + std::to_string(c.G) + ";" +
         std::to_string(c.B) + "m";
}

void AppendRow(std::string& out, const Row& row, CharacterSet characterSet, TerminalColours colours) {
  if (colours == TerminalColours::TrueColour) {
    AppendColour(out, 38, kC64Foreground);
    AppendColour(out, 48, kC64Background);
  }
  bool reverse = false;
  for (const auto& cell : row) {
    const bool cellReverse = cell && IsReverseVideoCode(*cell);
    if (cellReverse != reverse) {
      out += cellReverse ? "\033[7m" : "\033[27m";
      reverse = cellReverse;
    }
    if (cell) {
      text_encoding::AppendCodePoint(out, ScreenCodeCodePoint(*cell, characterSet));
    } else {
      out += ' ';
    }
  }
  out += "\033[0m\n";
}

}  // namespace

std::string TerminalListing(const DirectoryListing& listing, CharacterSet characterSet, TerminalColours colours) {
  // The header, a row for each slot up to the last shown (one without an entry stays blank), the footer.
  const int entryRows = listing.NoEntryRows ? 0 : listing.LastShownSlot() + 1;
  std::vector<Row> rows(static_cast<std::size_t>(entryRows) + 2);
  Place(rows.front(), 0, listing.HeaderLine, listing.HeaderLine.size());
  for (const auto [slot, entry] : listing.Shown()) {
    Row& row = rows[static_cast<std::size_t>(slot) + 1];
    Place(row, 0, entry.BlocksColumn, kBlocksCodes);
    Place(row, kNameColumn, entry.NameColumn, kNameCodes);
    Place(row, kTypeColumn - static_cast<int>(TypeColumnLead(entry.TypeColumn)), entry.TypeColumn, kTypeCodes);
  }
  Place(rows.back(), 0, listing.FooterLine, listing.FooterCodesShown);

  std::string out;
  for (const Row& row : rows) AppendRow(out, row, characterSet, colours);
  return out;
}

bool AnnouncesTrueColour(const char* colorterm) {
  return colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
}

}  // namespace velmarine::render
