// Picks the parser for an image from its first bytes.

#include "pdf/detail/image_parsers.h"

#include <cstdint>
#include <span>

namespace velmarine::pdf {

namespace {
bool StartsWith(std::span<const std::uint8_t> bytes, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                std::uint8_t b3) {
  return bytes.size() >= 4 && bytes[0] == b0 && bytes[1] == b1 && bytes[2] == b2 && bytes[3] == b3;
}
}  // namespace

int ParseImageBytes(std::span<const std::uint8_t> bytes, ParsedImage& image) {
  using namespace pdf_error;
  image = ParsedImage{};
  if (bytes.empty()) return kReadingImage;

  if (StartsWith(bytes, 0xFF, 0x4F, 0xFF, 0x51)) return ParseJpeg2000(bytes, image);

  if (StartsWith(bytes, 0xFF, 0xD8, 0xFF, 0xE0)) {
    const int result = ParseJpeg(bytes, image);
    // Running out of memory is reported as such, not as a bad file.
    if (result == 0 || result == kOutOfMemory) return result;
    return kNotJpeg;
  }

  if (StartsWith(bytes, 0x89, 0x50, 0x4E, 0x47)) {
    if (bytes.size() < 16 || bytes[12] != 'I' || bytes[13] != 'H' || bytes[14] != 'D' || bytes[15] != 'R') {
      return kIncorrectPng;
    }
    return ParsePng(bytes, image);
  }

  if (StartsWith(bytes, 0xD7, 0xCD, 0xC6, 0x9A)) {
    const int result = ParseWmf(bytes, image);
    if (result == 0 || result == kOutOfMemory) return result;
    return kMetafileNotConverted;
  }

  return kUnknownImageType;
}

}  // namespace velmarine::pdf
