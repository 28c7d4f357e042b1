#pragma once

#include <cstdint>

namespace velmarine::pdf::pdf_error {

// Every error code of the PDF writer: the reason a PdfDocument keeps for its last failure,
// what the image parsers return and what PdfDocument::ErrorText describes. The numbers are
// part of the writer's interface (17 and 19 are no longer raised); 0 is no error.
enum Code : std::int32_t {
  kNone = 0,
  kPng16Bit = 1,
  kPngAlpha = 2,
  kPngCompression = 3,
  kPngFilter = 4,
  kPngInterlace = 5,
  kPngMissingPalette = 6,
  kJpegUnsupported = 7,
  kOpeningImage = 8,
  kReadingImage = 9,
  kJfifMarkerMissing = 10,
  kNotJpeg = 11,
  kIncorrectPng = 12,
  kMetafileNotConverted = 13,
  kUnknownImageType = 14,
  kFileNameNotCorrect = 15,
  kCreatingFile = 16,
  kOutOfMemory = 18,
};

}  // namespace velmarine::pdf::pdf_error
