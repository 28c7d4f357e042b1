#pragma once

#include <cstdint>

#include "pdf/pdf_buffer.h"

namespace velmarine {

// One page of the document being built.
struct PdfPage {
  PdfBuffer buffer;               // the content stream, one operator line after another
  std::int32_t customSize = 0;    // 1 when begun with its own format or a non-default orientation
  std::int32_t objectNumber = 0;  // assigned when the file is written
  float widthPt = 0;
  float heightPt = 0;
};

}  // namespace velmarine
