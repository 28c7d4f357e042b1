#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "io/status.h"
#include "io/zlib_deflater.h"

namespace velmarine::pdf {

// A picture ready to be placed in a document: its rows packed and
// compressed as the image object's stream (FlateDecode, no predictor), made
// on any thread and appended to the file as it is.
struct PdfImageStream {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  // With a palette: 1, 2, 4 or 8 bits a pixel; without: 8 bits a component.
  std::int32_t BitsPerComponent = 8;
  // R, G, B of each colour, when the picture is stored with a palette (then
  // an Indexed colour space); empty for 24-bit RGB (DeviceRGB).
  std::vector<std::uint8_t> Palette;
  // The zlib stream of the rows, each row starting on a byte.
  std::vector<std::uint8_t> Data;
};

// Makes image streams of 24-bit RGB pictures, exactly: a palette of the
// picture's own colours at the fewest bits a pixel when it has at most 256 of
// them, 24-bit RGB otherwise. Keeps its compressor and work buffers from one
// picture to the next; one encoder serves one thread at a time.
class PdfImageEncoder {
 public:
  PdfImageEncoder();
  ~PdfImageEncoder();
  PdfImageEncoder(const PdfImageEncoder&) = delete;
  PdfImageEncoder& operator=(const PdfImageEncoder&) = delete;

  // rgb holds height rows of width pixels of three bytes (R, G, B), one row
  // after the other. The stream replaces what image held (its buffers' room
  // is reused). Fails for an empty picture, pixels that do not match the
  // size, or when memory runs out.
  io::Status Encode(std::span<const std::uint8_t> rgb, int width, int height, PdfImageStream& image);

 private:
  std::unique_ptr<io::ZlibDeflater> deflater_;
  std::vector<std::uint8_t> rows_;  // the packed rows
};

}  // namespace velmarine::pdf
