/*
 * Finds an embedded sheet's TGA bytes by a linear scan of the generated table, taking the first
 * matching number.
 */
#include "resources/glyph_sheet_files.h"

namespace velmarine::resources {

std::span<const unsigned char> GlyphSheetFile(int sheetNumber) {
  for (std::size_t i = 0; i < kEmbeddedGlyphSheetCount; ++i)
    if (kEmbeddedGlyphSheets[i].SheetNumber == sheetNumber)
      return {kEmbeddedGlyphSheets[i].Data, kEmbeddedGlyphSheets[i].Size};
  return {};
}

}  // namespace velmarine::resources
