// JPEG 2000 embedding: the size comes from the codestream's SIZ segment; the
// codestream itself goes into the PDF unchanged.

#include <cstdint>
#include <limits>
#include <span>

#include "pdf/detail/image_bytes.h"
#include "pdf/detail/image_parsers.h"

namespace velmarine::pdf {

namespace {
// SIZ segment, right after the start-of-codestream marker.
constexpr std::size_t kSegmentLengthAt = 4;
constexpr std::size_t kGridWidthAt = 8;
constexpr std::size_t kGridHeightAt = 12;
constexpr std::size_t kImageOffsetXAt = 16;
constexpr std::size_t kImageOffsetYAt = 20;
constexpr std::size_t kComponentCountAt = 40;
constexpr std::size_t kFixedSegmentLength = 38;  // without the 3 bytes per component
constexpr std::size_t kSegmentLengthStart = 4;   // SOC and SIZ markers before the length
}  // namespace

int ParseJpeg2000(std::span<const std::uint8_t> bytes, ParsedImage& image) {
  using namespace pdf_error;
  image = ParsedImage{};
  const auto start = ReadBigEndian32(bytes, 0);
  const auto segmentLength = ReadBigEndian16(bytes, kSegmentLengthAt);
  const auto gridWidth = ReadBigEndian32(bytes, kGridWidthAt);
  const auto gridHeight = ReadBigEndian32(bytes, kGridHeightAt);
  const auto offsetX = ReadBigEndian32(bytes, kImageOffsetXAt);
  const auto offsetY = ReadBigEndian32(bytes, kImageOffsetYAt);
  const auto components = ReadBigEndian16(bytes, kComponentCountAt);
  if (!start || *start != 0xFF4FFF51 || !segmentLength || !gridWidth || !gridHeight || !offsetX || !offsetY ||
      !components) {
    return kNotJpeg;
  }
  // The whole SIZ segment must be present and agree with its component count.
  if (*components == 0 || *segmentLength != kFixedSegmentLength + 3u * *components ||
      bytes.size() < kSegmentLengthStart + *segmentLength) {
    return kNotJpeg;
  }
  // The image area is the reference grid less its offset.
  constexpr std::uint32_t kMaxDimension = std::numeric_limits<std::int32_t>::max();
  if (*offsetX >= *gridWidth || *offsetY >= *gridHeight || *gridWidth - *offsetX > kMaxDimension ||
      *gridHeight - *offsetY > kMaxDimension) {
    return kNotJpeg;
  }
  if (!image.StreamData.Append(bytes)) {
    image = ParsedImage{};
    return kOutOfMemory;
  }
  image.Filter = "JPXDecode";
  image.BitsPerComponent = 8;
  image.Width = static_cast<std::int32_t>(*gridWidth - *offsetX);
  image.Height = static_cast<std::int32_t>(*gridHeight - *offsetY);
  // A one-component codestream is grey; declaring it RGB makes readers reject it.
  image.ColorSpace = *components == 1 ? "DeviceGray" : "DeviceRGB";
  return 0;
}

}  // namespace velmarine::pdf
