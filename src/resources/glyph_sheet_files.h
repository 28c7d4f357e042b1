#pragma once

#include <cstddef>
#include <span>

namespace velmarine::resources {

// One glyph sheet as embedded in the program: the bytes of its TGA file.
struct EmbeddedGlyphSheet {
  int SheetNumber;  // 1001, 2001, 1000 or 2000
  const unsigned char* Data;
  std::size_t Size;
};

// The table generated from the TGA files at build time.
extern const EmbeddedGlyphSheet kEmbeddedGlyphSheets[];
extern const std::size_t kEmbeddedGlyphSheetCount;

// The TGA bytes of a sheet by its number; empty for an unknown number.
std::span<const unsigned char> GlyphSheetFile(int sheetNumber);

}  // namespace velmarine::resources
