// PNG embedding: reads the header and gathers the compressed pixel data
// without inflating it; the PDF reader decodes it with the PNG predictor.

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "pdf/detail/image_bytes.h"
#include "pdf/detail/image_parsers.h"

namespace velmarine::pdf {

namespace {

constexpr std::size_t kHeaderChunkLengthAt = 8;
constexpr std::size_t kHeaderChunkTypeAt = 12;
constexpr std::uint32_t kHeaderDataLength = 13;
constexpr std::size_t kFirstChunkAt = 33;   // signature (8) + IHDR chunk (25)
constexpr std::size_t kChunkOverhead = 12;  // length, type and CRC
constexpr std::size_t kMaxPaletteBytes = 256 * 3;

bool ChunkTypeIs(std::span<const std::uint8_t> bytes, std::size_t at, const char (&type)[5]) {
  return bytes[at] == static_cast<std::uint8_t>(type[0]) && bytes[at + 1] == static_cast<std::uint8_t>(type[1]) &&
         bytes[at + 2] == static_cast<std::uint8_t>(type[2]) && bytes[at + 3] == static_cast<std::uint8_t>(type[3]);
}

bool IsValidBitDepth(int depth) { return depth == 1 || depth == 2 || depth == 4 || depth == 8; }

// Appends the blocks in one go, so a file of many small chunks costs one allocation.
bool AppendAll(PdfBuffer& buffer, const std::vector<std::span<const std::uint8_t>>& blocks) {
  std::int64_t total = 0;
  for (const auto& block : blocks) total += static_cast<std::int64_t>(block.size());
  if (total == 0) return true;
  if (!buffer.Reserve(total)) return false;
  for (const auto& block : blocks) {
    if (!buffer.Append(block)) return false;
  }
  return true;
}

int Fail(ParsedImage& image, int code) {
  image = ParsedImage{};
  return code;
}

}  // namespace

int ParsePng(std::span<const std::uint8_t> bytes, ParsedImage& image) {
  using namespace pdf_error;
  image = ParsedImage{};
  if (bytes.size() < kFirstChunkAt || *ReadBigEndian32(bytes, kHeaderChunkLengthAt) != kHeaderDataLength ||
      !ChunkTypeIs(bytes, kHeaderChunkTypeAt, "IHDR")) {
    return kIncorrectPng;
  }

  const std::uint32_t width = *ReadBigEndian32(bytes, 16);
  const std::uint32_t height = *ReadBigEndian32(bytes, 20);
  const int bitDepth = bytes[24];
  const int colourType = bytes[25];
  if (bitDepth > 8) return kPng16Bit;

  int colours = 0;
  switch (colourType) {
    case 0:
      image.ColorSpace = "DeviceGray";
      colours = 1;
      break;
    case 2:
      image.ColorSpace = "DeviceRGB";
      colours = 3;
      break;
    case 3:
      image.ColorSpace = "Indexed";
      colours = 1;
      break;
    default: return Fail(image, kPngAlpha);
  }
  if (bytes[26] != 0) return Fail(image, kPngCompression);
  if (bytes[27] != 0) return Fail(image, kPngFilter);
  if (bytes[28] != 0) return Fail(image, kPngInterlace);

  // Header values no decoder could honour: the PDF reader would fail on them.
  constexpr std::uint32_t kMaxDimension = std::numeric_limits<std::int32_t>::max();
  if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension || !IsValidBitDepth(bitDepth) ||
      (colourType == 2 && bitDepth != 8)) {
    return Fail(image, kIncorrectPng);
  }

  // Walk the chunks, remembering where the palette and pixel data lie; only
  // blocks wholly inside the file count, so a hostile length never makes us
  // allocate more than the file holds.
  std::vector<std::span<const std::uint8_t>> paletteBlocks;
  std::vector<std::span<const std::uint8_t>> dataBlocks;
  std::size_t paletteBytes = 0;
  bool sawEnd = false;
  std::size_t at = kFirstChunkAt;
  while (at < bytes.size()) {
    if (bytes.size() - at < kChunkOverhead) return Fail(image, kIncorrectPng);
    const std::uint32_t length = *ReadBigEndian32(bytes, at);
    if (length > bytes.size() - at - kChunkOverhead) return Fail(image, kIncorrectPng);
    const std::span<const std::uint8_t> data = bytes.subspan(at + 8, length);
    if (ChunkTypeIs(bytes, at + 4, "IEND")) {
      sawEnd = true;
      break;
    }
    if (ChunkTypeIs(bytes, at + 4, "IDAT")) {
      dataBlocks.push_back(data);
    } else if (ChunkTypeIs(bytes, at + 4, "PLTE") && colourType == 3) {
      paletteBlocks.push_back(data);
      paletteBytes += length;
    }
    at += kChunkOverhead + length;
  }
  // A file without its end chunk has been cut short: its pixel data would be too.
  if (!sawEnd) return Fail(image, kIncorrectPng);

  if (colourType == 3) {
    if (paletteBytes == 0) return Fail(image, kPngMissingPalette);
    if (paletteBytes % 3 != 0 || paletteBytes > kMaxPaletteBytes) return Fail(image, kIncorrectPng);
  }
  if (dataBlocks.empty()) return Fail(image, kIncorrectPng);

  if (!AppendAll(image.Palette, paletteBlocks) || !AppendAll(image.StreamData, dataBlocks)) {
    return Fail(image, kOutOfMemory);
  }
  if (image.StreamData.length() == 0) return Fail(image, kIncorrectPng);

  image.Filter = "FlateDecode";
  image.BitsPerComponent = bitDepth;
  image.Width = static_cast<std::int32_t>(width);
  image.Height = static_cast<std::int32_t>(height);
  image.DecodeParms = "/DecodeParms <</Predictor 15 /Colors " + std::to_string(colours) + " /BitsPerComponent " +
                      std::to_string(bitDepth) + " /Columns " + std::to_string(width) + ">>";
  return 0;
}

}  // namespace velmarine::pdf
