#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pdf/pdf_buffer.h"

namespace velmarine {

// What the image parsers find in an image file: everything an image object
// needs except its object number and resource index.
struct ParsedImage {
  std::string filter;      // "FlateDecode", "DCTDecode", "JPXDecode" or "WMF"
  std::string colorSpace;  // "DeviceGray", "DeviceRGB", "DeviceCMYK" or "Indexed"
  std::string decodeParms; // the whole "/DecodeParms ..." line for a PNG, else empty
  std::int32_t bitsPerComponent = 0;
  std::int32_t width = 0;  // pixels; a metafile: window extent
  std::int32_t height = 0;
  std::int32_t originX = 0;  // metafile window origin
  std::int32_t originY = 0;
  PdfBuffer palette;     // PNG "PLTE" data
  PdfBuffer streamData;  // IDAT data, the whole JPEG/JPEG 2000 file, or metafile operators
};

// The writer's error codes that image parsing can give.
namespace image_error {
inline constexpr int kPng16Bit = 1;
inline constexpr int kPngAlpha = 2;
inline constexpr int kPngCompression = 3;
inline constexpr int kPngFilter = 4;
inline constexpr int kPngInterlace = 5;
inline constexpr int kPngMissingPalette = 6;
inline constexpr int kJpegUnsupported = 7;
inline constexpr int kReadingImage = 9;
inline constexpr int kNotJpeg = 11;
inline constexpr int kIncorrectPng = 12;
inline constexpr int kMetafileNotConverted = 13;
inline constexpr int kUnknownImageType = 14;
inline constexpr int kOutOfMemory = 18;
}  // namespace image_error

// Each parser returns 0 on success or the writer's error code (see the error
// table of PdfDocument). They are bounds-checked: any input, however broken,
// gives a code and never reads outside the span.

// Looks at the first bytes, picks the parser and fills image (the image-type step of loadImage).
int parseImageBytes(std::span<const std::uint8_t> bytes, ParsedImage& image);
int parsePng(std::span<const std::uint8_t> bytes, ParsedImage& image);
int parseJpeg(std::span<const std::uint8_t> bytes, ParsedImage& image);
int parseJpeg2000(std::span<const std::uint8_t> bytes, ParsedImage& image);
int parseWmf(std::span<const std::uint8_t> bytes, ParsedImage& image);

}  // namespace velmarine
