#pragma once

#include <cstdint>
#include <string>

#include "pdf/pdf_buffer.h"

namespace velmarine {

// An image placed in the document: registered under its file name at its
// first placement, written as one image object (two for a palette image).
struct PdfImage {
  const std::uint8_t* sourceData = nullptr;  // a caller's image in memory, or null for a file
  std::int32_t sourceSize = 0;
  PdfBuffer palette;
  PdfBuffer streamData;
  // Where streamData waits in a streamed document's scratch file (the buffer
  // is then released), or -1 while it is in memory.
  std::int64_t spilledAt = -1;
  std::int32_t streamLength = 0;  // bytes of streamData, wherever they are
  // The same for the palette: a document of thousands of palette images
  // would otherwise hold a buffer for each until it is written.
  std::int64_t paletteSpilledAt = -1;
  std::int32_t paletteLength = 0;
  std::int32_t objectNumber = 0;
  std::int32_t index = 0;  // 1-based; the resource name is "I" + index ("FO" + index for a metafile)
  std::int32_t bitsPerComponent = 0;
  std::int32_t originX = 0;
  std::int32_t originY = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::string fileName;
  std::string colorSpace;
  std::string decodeParms;
  std::string filter;
};

}  // namespace velmarine
