#include "disk/image_format.h"

#include <array>

namespace velmarine {

namespace {

struct Extension {
  char Letter;  // lower case
  char Digits[2];
  ImageFormat Format;
};

constexpr std::array<Extension, 5> kExtensions{{
    {'d', {'6', '4'}, ImageFormat::D64},
    {'d', {'7', '1'}, ImageFormat::D71},
    {'d', {'8', '1'}, ImageFormat::D81},
    {'g', {'6', '4'}, ImageFormat::G64},
    {'t', {'6', '4'}, ImageFormat::T64},
}};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The format of three characters "d64", "T64", ...; none for others.
std::optional<ImageFormat> FormatOfExtension(std::string_view ext) {
  if (ext.size() != 3) return std::nullopt;
  for (const Extension& e : kExtensions)
    if (Lower(ext[0]) == e.Letter && ext[1] == e.Digits[0] && ext[2] == e.Digits[1]) return e.Format;
  return std::nullopt;
}

}  // namespace

std::optional<ImageFormat> FormatClaimedBy(std::string_view name) {
  const auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string_view ext = name.substr(dot + 1);
  if (const auto quote = ext.find('"'); quote != std::string_view::npos) ext = ext.substr(0, quote);
  if (ext.find_first_of(" /") != std::string_view::npos) return std::nullopt;
  return FormatOfExtension(ext);
}

bool MentionsDiskImage(std::string_view name) {
  for (std::size_t i = 0; i + 4 <= name.size(); ++i)
    if (name[i] == '.' && FormatOfExtension(name.substr(i + 1, 3))) return true;
  return false;
}

std::string_view FormatName(ImageFormat format) {
  switch (format) {
    case ImageFormat::D64: return "D64";
    case ImageFormat::D71: return "D71";
    case ImageFormat::D81: return "D81";
    case ImageFormat::G64: return "G64";
    case ImageFormat::T64: return "T64";
  }
  return "D64";
}

}  // namespace velmarine
