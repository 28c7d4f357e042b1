/*
 * Builds the viewer's worded texts, choosing singular or plural by count.
 */
#include "window/viewer_texts.h"

#include <cctype>

namespace velmarine::window::viewer_texts {

std::string TitleOf(const std::string& name) { return "\"" + name + "\" - File Viewer"; }

std::string SavedPartText(std::size_t bytes, const std::string& readError) {
  // One byte reads "1 byte"; any other count reads "bytes".
  return "Only the " + std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes") + " read were saved: " + readError +
         ".";
}

std::string SizeText(std::size_t bytes, int blocks) {
  return std::to_string(bytes) + (bytes == 1 ? " byte, " : " bytes, ") + std::to_string(blocks) +
         (blocks == 1 ? " block" : " blocks");
}

// Drops one leading dot: ".prg" and ".p00" give "PRG file (*.prg)|*.prg|PC64 file (*.p00)|*.p00";
// equal extensions give only the first pair.
std::string SavePatterns(std::string_view rawExtension, std::string_view pc64Extension) {
  const std::string raw(rawExtension.substr(rawExtension.starts_with('.') ? 1 : 0));
  std::string upper = raw;
  // Only the label is uppercased; the patterns keep the extension as given.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string patterns = upper + " file (*." + raw + ")|*." + raw;
  if (pc64Extension == rawExtension) return patterns;
  const std::string pc64(pc64Extension.substr(pc64Extension.starts_with('.') ? 1 : 0));
  return patterns + "|PC64 file (*." + pc64 + ")|*." + pc64;
}

}  // namespace velmarine::window::viewer_texts
