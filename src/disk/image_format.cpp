/*
 * Matches file names against the format table's extensions, ignoring letter case, in three degrees
 * of strictness. FormatClaimedBy takes what follows the last point. EndsWithFormatExtension looks
 * only at the name's tail. MentionsDiskImage tries every point in the name. FormatName and
 * FormatNames give the table's names for messages.
 */
#include "disk/image_format.h"

#include <algorithm>

#include "disk/format_table.h"

namespace velmarine::disk {

namespace {

// Only ASCII A to Z are lowered, and only on the first side: SameNoCase expects its second
// argument already lower-case, so an extension in the table with a capital letter never matches.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() &&
         std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) { return Lower(a) == b; });
}

// The format one of whose extensions `ext` is ("d64", "T64", ...); none for others.
std::optional<ImageFormat> FormatOfExtension(std::string_view ext) {
  for (const FormatRow& row : FormatTable())
    for (const std::string_view extension : row.Extensions)
      if (SameNoCase(ext, extension)) return row.Id;
  return std::nullopt;
}

}  // namespace

std::optional<ImageFormat> FormatClaimedBy(std::string_view name) {
  const auto dot = name.find_last_of('.');
  // A leading point, as in ".d64", claims no format.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string_view ext = name.substr(dot + 1);
  // A quoted list line such as `game.d64" prg` leaves "d64".
  if (const auto quote = ext.find('"'); quote != std::string_view::npos) ext = ext.substr(0, quote);
  // "a.d64 x" or "a.d64/b" is not an extension.
  if (ext.find_first_of(" /") != std::string_view::npos) return std::nullopt;
  return FormatOfExtension(ext);
}

bool EndsWithFormatExtension(std::string_view name) {
  for (const FormatRow& row : FormatTable()) {
    for (const std::string_view extension : row.Extensions) {
      // At least one character must precede the point: "a.d64" qualifies, ".d64" is skipped.
      if (name.size() <= extension.size() + 1) continue;
      const std::string_view end = name.substr(name.size() - extension.size() - 1);
      if (end[0] == '.' && SameNoCase(end.substr(1), extension)) return true;
    }
  }
  return false;
}

bool MentionsDiskImage(std::string_view name) {
  // Near the end the substring can be shorter than the extension and then fails on size;
  // "game.d64.zip" matches at its first point.
  for (std::size_t dot = name.find('.'); dot != std::string_view::npos; dot = name.find('.', dot + 1))
    for (const FormatRow& row : FormatTable())
      for (const std::string_view extension : row.Extensions)
        if (SameNoCase(name.substr(dot + 1, extension.size()), extension)) return true;
  return false;
}

std::string_view FormatName(ImageFormat format) { return RowOf(format).Name; }

std::string FormatNames(std::string_view beforeLast) {
  std::string names;
  const std::span<const FormatRow> rows = FormatTable();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // With rows named D64, D71 and D81, " or " gives "D64, D71 or D81".
    if (i > 0) names += i + 1 == rows.size() ? beforeLast : std::string_view(", ");
    names += rows[i].Name;
  }
  return names;
}

}  // namespace velmarine::disk
