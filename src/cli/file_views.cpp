#include "cli/file_views.h"

#include <cstdio>

namespace velmarine::cli {

namespace {

// Offset, 16 bytes a line, and the bytes that are printable ASCII.
std::string HexDump(const FileRead& file) {
  std::string out;
  char line[96];
  for (std::size_t at = 0; at < file.Bytes.size(); at += 16) {
    int n = std::snprintf(line, sizeof line, "%06zx ", at);
    out.append(line, static_cast<std::size_t>(n));
    std::string shown;
    for (std::size_t i = at; i < at + 16; ++i) {
      if (i < file.Bytes.size()) {
        n = std::snprintf(line, sizeof line, " %02x", file.Bytes[i]);
        out.append(line, static_cast<std::size_t>(n));
        const std::uint8_t b = file.Bytes[i];
        shown += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
      } else {
        out += "   ";
      }
    }
    out += "  ";
    out += shown;
    out += '\n';
  }
  return out;
}

}  // namespace

std::string FileViewText(std::string_view /*view*/, const DirectoryEntry& /*entry*/, const FileRead& file,
                         CharacterSet /*characterSet*/) {
  return HexDump(file);
}

}  // namespace velmarine::cli
