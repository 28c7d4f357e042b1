#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "disk/d64_layout.h"

namespace velmarine {

// The bytes of a D64 image a load reads (image offsets d64::kTrack18 up to
// d64::kReadEnd) and the size of the image they came from. An image that
// arrives as a stream (a disk inside an archive) passes through Take, which
// keeps only these bytes.
class ImageRegion {
 public:
  static constexpr std::size_t kSize = static_cast<std::size_t>(d64::kReadEnd - d64::kTrack18);

  // Keeps what falls in the region of the image bytes at [offset, offset + size),
  // and grows the image size to cover them. Bytes never given read as 0.
  void Take(std::int64_t offset, std::span<const std::uint8_t> bytes);

  // The region as a buffer to read a file into; the caller sets the file's size.
  std::span<std::uint8_t> Buffer() { return bytes_; }
  void SetImageSize(std::int64_t size) { imageSize_ = size; }

  std::span<const std::uint8_t> Bytes() const { return bytes_; }
  std::int64_t ImageSize() const { return imageSize_; }

  // Back to no bytes at all, ready for the next image.
  void Clear();

 private:
  std::array<std::uint8_t, kSize> bytes_{};
  std::int64_t imageSize_ = 0;
};

}  // namespace velmarine
