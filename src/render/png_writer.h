#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/status.h"
#include "render/picture.h"

namespace velmarine::render {

// How a picture's pixels are laid out in its PNG file. Either way the file
// holds the picture's pixels exactly.
enum class PngLayout {
  // 24-bit RGB without alpha.
  Rgb,
  // A palette of the picture's own colours when it has at most 256 of them,
  // at 1, 2, 4 or 8 bits a pixel as the count allows; 24-bit RGB otherwise.
  // Pictures of a few flat colours (the PDF export's sheets) come out several
  // times smaller.
  FewestBits,
};

// Encodes pictures as PNG file images, keeping its work buffers and
// compressors from one picture to the next (a picture's worth of fresh memory
// costs as much as a good part of the compressing). One encoder serves one
// thread at a time.
class PngEncoder {
 public:
  PngEncoder();
  ~PngEncoder();
  PngEncoder(const PngEncoder&) = delete;
  PngEncoder& operator=(const PngEncoder&) = delete;

  // The picture's PNG file image, into bytes (replacing what was there).
  // Fails only for an empty picture or when memory runs out.
  io::Status Encode(const Picture& picture, PngLayout layout, std::vector<std::uint8_t>& bytes);

 private:
  struct Compressors;
  std::vector<std::uint8_t> indices_;
  std::vector<std::uint8_t> rows_;
  std::vector<std::uint8_t> compressed_;  // the compressor's output, as large as the largest bound so far
  std::unique_ptr<Compressors> compressors_;
};

// Encodes one picture with an encoder of its own.
io::Status EncodePng(const Picture& picture, PngLayout layout, std::vector<std::uint8_t>& bytes);

// Saves the picture as a PNG file. The file is saved through a
// SafeFileWriter, so a failed save leaves any earlier file intact and no
// partial file behind.
io::Status SavePng(const Picture& picture, const std::string& path, PngLayout layout = PngLayout::Rgb);

}  // namespace velmarine::render
