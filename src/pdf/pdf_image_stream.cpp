#include "pdf/pdf_image_stream.h"

#include <new>

#include "io/palette_pixels.h"

namespace velmarine::pdf {

using io::IndexBits;
using io::IndexColours;
using io::PackIndexRow;
using io::Status;
using io::ZlibDeflater;

namespace {

// The compressor counts bytes in 32 bits; a stream's length is a 32-bit number in the document too.
constexpr std::size_t kLargestPicture = std::size_t{1} << 30;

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
      // The rows packed in place, each starting on a byte.
      const auto columns = static_cast<std::size_t>(width);
      const std::size_t depth = IndexBits(image.Palette.size() / 3);
      const std::size_t rowBytes = (columns * depth + 7) / 8;
      for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y)
        PackIndexRow(rows_.data() + y * columns, columns, depth, rows_.data() + y * rowBytes);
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
