#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pdf/pdf_buffer.h"
#include "pdf/pdf_error.h"

namespace velmarine::pdf {

// What the image parsers find in an image file: everything an image object
// needs except its object number and resource index.
struct ParsedImage {
  std::string Filter;       // "FlateDecode", "DCTDecode", "JPXDecode" or "WMF"
  std::string ColorSpace;   // "DeviceGray", "DeviceRGB", "DeviceCMYK" or "Indexed"
  std::string DecodeParms;  // the whole "/DecodeParms ..." line for a PNG, else empty
  std::int32_t BitsPerComponent = 0;
  std::int32_t Width = 0;  // pixels; a metafile: window extent
  std::int32_t Height = 0;
  std::int32_t OriginX = 0;  // metafile window origin
  std::int32_t OriginY = 0;
  PdfBuffer Palette;     // PNG "PLTE" data
  PdfBuffer StreamData;  // IDAT data, the whole JPEG/JPEG 2000 file, or metafile operators
};

// Each parser returns pdf_error::kNone on success or the writer's error code. They are bounds-checked: any input, however broken,
// gives a code and never reads outside the span.

// Looks at the first bytes, picks the parser and fills image (the image-type step of LoadImage).
int ParseImageBytes(std::span<const std::uint8_t> bytes, ParsedImage& image);
int ParsePng(std::span<const std::uint8_t> bytes, ParsedImage& image);
int ParseJpeg(std::span<const std::uint8_t> bytes, ParsedImage& image);
int ParseJpeg2000(std::span<const std::uint8_t> bytes, ParsedImage& image);
int ParseWmf(std::span<const std::uint8_t> bytes, ParsedImage& image);

}  // namespace velmarine::pdf
