/*
 * Decodes an uncompressed true-colour TGA image held in memory into a Picture of three-byte RGB
 * pixels. ReadTga reads the 18-byte header and rejects image types, depths, sizes and pixel orders
 * it does not handle. It then skips the ID field and any colour map, checks that every pixel lies
 * inside the data, and copies the rows in top-down order.
 */
#include "render/tga_reader.h"

namespace velmarine::render {

using io::Result;

namespace {

constexpr std::size_t kHeaderSize = 18;
// Bigger sheets than this are not ours; the limit keeps a damaged header from
// asking for gigabytes.
constexpr int kMaximumSide = 16384;

// Little-endian 16-bit header field: bytes 0x80 0x02 give 640.
unsigned Word(std::span<const std::uint8_t> data, std::size_t at) {
  return static_cast<unsigned>(data[at]) | static_cast<unsigned>(data[at + 1]) << 8;
}

Result<Picture> Failure(const std::string& reason) { return Result<Picture>::Failure("TGA: " + reason); }

}  // namespace

Result<Picture> ReadTga(std::span<const std::uint8_t> data) {
  if (data.size() < kHeaderSize) return Failure("shorter than its 18-byte header");
  const std::size_t idLength = data[0];
  const unsigned colourMapType = data[1];
  const unsigned imageType = data[2];
  const unsigned colourMapLength = Word(data, 5);
  const int width = static_cast<int>(Word(data, 12));
  const int height = static_cast<int>(Word(data, 14));
  const unsigned bitsPerPixel = data[16];
  const unsigned descriptor = data[17];

  if (imageType != 2) return Failure("image type " + std::to_string(imageType) + " is not uncompressed true colour");
  if (bitsPerPixel != 24 && bitsPerPixel != 32)
    return Failure(std::to_string(bitsPerPixel) + " bits per pixel, expected 24 or 32");
  if (width <= 0 || height <= 0 || width > kMaximumSide || height > kMaximumSide)
    return Failure("bad size " + std::to_string(width) + " x " + std::to_string(height));
  if (descriptor & 0x10) return Failure("right-to-left pixel order is not supported");

  // A true-colour file may still carry a colour map; it is skipped.
  const std::size_t colourMapBytes =
      colourMapType != 0 ? static_cast<std::size_t>(colourMapLength) * ((data[7] + 7u) / 8u) : 0;
  // Colour-map bytes are the entry count times whole bytes per entry, so 256 entries of 24 bits
  // skip 768 bytes.
  const std::size_t pixelStart = kHeaderSize + idLength + colourMapBytes;
  const std::size_t bytesPerPixel = bitsPerPixel / 8;
  // At most 16384 x 16384 x 4 bytes, which is 1 GiB, so the product fits even a 32-bit size_t.
  const std::size_t pixelBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bytesPerPixel;
  // Testing pixelStart first keeps the subtraction from wrapping below zero.
  if (data.size() < pixelStart || data.size() - pixelStart < pixelBytes)
    return Failure("truncated: " + std::to_string(data.size()) + " bytes hold fewer than " + std::to_string(width) +
                   " x " + std::to_string(height) + " pixels");

  const bool topRowFirst = (descriptor & 0x20) != 0;
  Picture picture(width, height);
  const std::uint8_t* source = data.data() + pixelStart;
  for (int row = 0; row < height; ++row) {
    // Without bit 0x20 the rows are stored bottom first: with height 3, the first stored row lands
    // in picture row 2.
    std::uint8_t* target = picture.Row(topRowFirst ? row : height - 1 - row);
    for (int x = 0; x < width; ++x, source += bytesPerPixel) {
      // A 32-bit pixel's fourth byte is never read; the bytesPerPixel step passes over it.
      target[3 * x] = source[2];  // stored blue, green, red
      target[3 * x + 1] = source[1];
      target[3 * x + 2] = source[0];
    }
  }
  return picture;
}

}  // namespace velmarine::render
