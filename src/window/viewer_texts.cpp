#include "window/viewer_texts.h"

#include <algorithm>
#include <cctype>

namespace velmarine::viewer_texts {

std::string TitleOf(const std::string& name) { return "\"" + name + "\" - File Viewer"; }

std::string SizeText(std::size_t bytes, int blocks) {
  return std::to_string(bytes) + (bytes == 1 ? " byte, " : " bytes, ") + std::to_string(blocks) +
         (blocks == 1 ? " block" : " blocks");
}

std::string SavePatterns(const std::string& type) {
  const bool letters = !type.empty() && std::all_of(type.begin(), type.end(), [](char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
  });
  std::string lower = letters ? type : "prg";
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string upper = lower;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string container = std::string(1, upper[0]) + "00";
  std::string containerLower = container;
  containerLower[0] = lower[0];
  return upper + " file (*." + lower + ")|*." + lower + "|PC64 file (*." + containerLower + ")|*." + containerLower;
}

}  // namespace velmarine::viewer_texts
