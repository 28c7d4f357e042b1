#pragma once

#include <cstdint>
#include <string>

#include "pdf/pdf_buffer.h"

namespace velmarine::pdf {

// An image placed in the document: registered under its file name at its
// first placement, written as one image object (two for a palette image).
struct PdfImage {
  const std::uint8_t* SourceData = nullptr;  // a caller's image in memory, or null for a file
  std::int32_t SourceSize = 0;
  PdfBuffer Palette;
  PdfBuffer StreamData;
  // Where StreamData waits in a streamed document's scratch file (the buffer
  // is then released), or -1 while it is in memory.
  std::int64_t SpilledAt = -1;
  std::int32_t StreamLength = 0;  // bytes of StreamData, wherever they are
  // The same for the palette: a document of thousands of palette images
  // would otherwise hold a buffer for each until it is written.
  std::int64_t PaletteSpilledAt = -1;
  std::int32_t PaletteLength = 0;
  std::int32_t ObjectNumber = 0;
  std::int32_t Index = 0;  // 1-based; the resource name is "I" + index ("FO" + index for a metafile)
  std::int32_t BitsPerComponent = 0;
  std::int32_t OriginX = 0;
  std::int32_t OriginY = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::string FileName;
  std::string ColorSpace;
  std::string DecodeParms;
  std::string Filter;
};

}  // namespace velmarine::pdf
