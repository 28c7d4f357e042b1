// JPEG embedding: finds the frame header for the size and colour space; the
// file itself goes into the PDF unchanged.

#include <cstdint>
#include <span>

#include "pdf/detail/image_bytes.h"
#include "pdf/detail/image_parsers.h"

namespace velmarine::pdf {

namespace {

bool IsFrameHeader(std::uint16_t marker) { return marker >= 0xFFC0 && marker <= 0xFFC2; }

// Markers followed by a segment length. Besides the tables, application and
// comment segments this takes in DNL, DRI, DHP and EXP, whose payload would
// otherwise be read as markers.
bool HasSegmentLength(std::uint16_t marker) {
  return (marker >= 0xFFC3 && marker <= 0xFFCF) || (marker >= 0xFFDA && marker <= 0xFFDF) ||
         (marker >= 0xFFE0 && marker <= 0xFFEF) || marker == 0xFFFE;
}

}  // namespace

int ParseJpeg(std::span<const std::uint8_t> bytes, ParsedImage& image) {
  using namespace pdf_error;
  image = ParsedImage{};
  std::size_t at = 0;
  while (const auto marker = ReadBigEndian16(bytes, at)) {
    if (*marker == 0xFFD8) {
      at += 2;
    } else if (IsFrameHeader(*marker)) {
      const auto precision = ReadByte(bytes, at + 4);
      const auto height = ReadBigEndian16(bytes, at + 5);
      const auto width = ReadBigEndian16(bytes, at + 7);
      const auto components = ReadByte(bytes, at + 9);
      if (!precision || !height || !width || !components) return kJpegUnsupported;
      // PDF's DCT filter takes 8-bit samples in 1, 3 or 4 components; a height
      // of 0 (size given later in the scan) leaves the image without a size.
      if (*precision != 8 || *width == 0 || *height == 0) return kJpegUnsupported;
      switch (*components) {
        case 1: image.ColorSpace = "DeviceGray"; break;
        case 3: image.ColorSpace = "DeviceRGB"; break;
        case 4: image.ColorSpace = "DeviceCMYK"; break;
        default: image.ColorSpace.clear(); return kJpegUnsupported;
      }
      if (!image.StreamData.Append(bytes)) {
        image = ParsedImage{};
        return kOutOfMemory;
      }
      image.Filter = "DCTDecode";
      image.BitsPerComponent = *precision;
      image.Width = *width;
      image.Height = *height;
      return 0;
    } else if (HasSegmentLength(*marker)) {
      const auto length = ReadBigEndian16(bytes, at + 2);
      // The length counts itself; a smaller one, or a segment running past
      // the end, means the file is damaged.
      if (!length || *length < 2 || *length > bytes.size() - at - 2) return kJpegUnsupported;
      at += 2 + *length;
    } else if (*marker == 0xFFD9) {
      break;
    } else {
      at += 1;
    }
  }
  return kJpegUnsupported;
}

}  // namespace velmarine::pdf
