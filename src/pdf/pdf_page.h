#pragma once

#include <cstdint>

#include "pdf/pdf_buffer.h"

namespace velmarine::pdf {

// One page of the document being built.
struct PdfPage {
  PdfBuffer Buffer;               // the content stream, one operator line after another
  bool CustomSize = false;        // begun with its own format or a non-default orientation
  std::int32_t ObjectNumber = 0;  // assigned when the file is written
  float WidthPt = 0;
  float HeightPt = 0;
};

}  // namespace velmarine::pdf
