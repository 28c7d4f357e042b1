#include "pdf/pdf_image_stream.h"

#include <array>
#include <new>
#include <utility>

namespace velmarine::pdf {

using io::Status;
using io::ZlibDeflater;

namespace {

constexpr std::size_t kMostColours = 256;
// The compressor counts bytes in 32 bits; a stream's length is a 32-bit number in the document too.
constexpr std::size_t kLargestPicture = std::size_t{1} << 30;

// A small open-addressing map from 24-bit colours to palette indices.
class ColourIndex {
 public:
  // The colour's index, adding it; -1 once a 257th colour turns up.
  int IndexOf(std::uint32_t rgb, std::vector<std::uint8_t>& palette) {
    std::size_t slot = (rgb * 2654435761u) >> (32 - kBits);
    while (keys_[slot] != 0) {
      if (keys_[slot] == rgb + 1) return indices_[slot];
      slot = (slot + 1) & (kSlots - 1);
    }
    const std::size_t count = palette.size() / 3;
    if (count == kMostColours) return -1;
    keys_[slot] = rgb + 1;
    indices_[slot] = static_cast<std::uint8_t>(count);
    palette.insert(palette.end(), {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                   static_cast<std::uint8_t>(rgb)});
    return indices_[slot];
  }

 private:
  static constexpr int kBits = 10;
  static constexpr std::size_t kSlots = std::size_t{1} << kBits;  // at most a quarter full
  std::array<std::uint32_t, kSlots> keys_{};                      // colour + 1; 0 = free
  std::array<std::uint8_t, kSlots> indices_{};
};

// Fills indices with one palette index a pixel and palette with the colours
// in the order they first appear; false when there are more than 256.
bool IndexColours(std::span<const std::uint8_t> rgb, std::vector<std::uint8_t>& indices,
                  std::vector<std::uint8_t>& palette) {
  palette.clear();
  indices.resize(rgb.size() / 3);
  ColourIndex index;
  // The last two colours met, with their indices: a listing's glyphs switch
  // between two colours all along a line, and these answer without the map.
  std::uint32_t previous = 0xFFFFFFFF;  // no colour
  std::uint32_t other = 0xFFFFFFFF;
  int previousIndex = 0;
  int otherIndex = 0;
  const std::uint8_t* pixel = rgb.data();
  std::uint8_t* out = indices.data();
  for (std::size_t i = 0; i < indices.size(); ++i, pixel += 3) {
    const std::uint32_t colour = (std::uint32_t{pixel[0]} << 16) | (std::uint32_t{pixel[1]} << 8) | pixel[2];
    if (colour != previous) {
      std::swap(previous, other);
      std::swap(previousIndex, otherIndex);
      if (colour != previous) {
        previousIndex = index.IndexOf(colour, palette);
        if (previousIndex < 0) return false;
        previous = colour;
      }
    }
    out[i] = static_cast<std::uint8_t>(previousIndex);
  }
  return true;
}

// Packs rows of one index a byte in place to depth bits a pixel, each row
// starting on a byte; returns the bytes a row then takes.
std::size_t PackRows(std::vector<std::uint8_t>& indices, std::size_t width, std::size_t height, std::size_t depth) {
  if (depth == 8) return width;
  const std::size_t rowBytes = (width * depth + 7) / 8;
  // A row is written at or before where it is read from, and each byte is
  // written after the pixels it takes were read.
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* from = indices.data() + y * width;
    std::uint8_t* to = indices.data() + y * rowBytes;
    const std::size_t firstShift = 8 - depth;
    std::size_t shift = firstShift;
    std::uint8_t packed = 0;
    for (std::size_t x = 0; x < width; ++x) {
      // Pixels fill each byte from its high bits down.
      packed = static_cast<std::uint8_t>(packed | from[x] << shift);
      if (shift == 0) {
        *to++ = packed;
        packed = 0;
        shift = firstShift;
      } else {
        shift -= depth;
      }
    }
    if (shift != firstShift) *to = packed;
  }
  indices.resize(rowBytes * height);
  return rowBytes;
}

}  // namespace

PdfImageEncoder::PdfImageEncoder() : deflater_(std::make_unique<ZlibDeflater>()) {}
PdfImageEncoder::~PdfImageEncoder() = default;

Status PdfImageEncoder::Encode(std::span<const std::uint8_t> rgb, int width, int height, PdfImageStream& image) {
  image.Data.clear();
  image.Palette.clear();
  if (width <= 0 || height <= 0) return Status::Failure("cannot store an empty picture");
  const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (rgb.size() != 3 * pixels) return Status::Failure("cannot store a picture whose pixels do not match its size");
  if (rgb.size() > kLargestPicture) return Status::Failure("cannot store a picture of more than 1 GB");
  try {
    image.Width = width;
    image.Height = height;
    std::span<const std::uint8_t> rows = rgb;
    if (IndexColours(rgb, rows_, image.Palette)) {
      const std::size_t colours = image.Palette.size() / 3;
      const std::size_t depth = colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
      const std::size_t rowBytes =
          PackRows(rows_, static_cast<std::size_t>(width), static_cast<std::size_t>(height), depth);
      image.BitsPerComponent = static_cast<std::int32_t>(depth);
      rows = std::span<const std::uint8_t>(rows_.data(), rowBytes * static_cast<std::size_t>(height));
    } else {
      // Over 256 colours: the pixels are the rows as they are.
      image.Palette.clear();
      image.BitsPerComponent = 8;
    }

    // Sheets are flat areas of a few colours: the deflater's fast level
    // makes them in a fraction of the time other compressors take.
    if (Status compressed = deflater_->Compress(rows); !compressed)
      return Status::Failure("cannot store the picture: " + compressed.Error);
    image.Data.assign(deflater_->Stream().begin(), deflater_->Stream().end());
    return {};
  } catch (const std::bad_alloc&) {
    image.Data.clear();
    image.Palette.clear();
    return Status::Failure("cannot store the picture: out of memory");
  }
}

}  // namespace velmarine::pdf
