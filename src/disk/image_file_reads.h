#pragma once

#include <cstdint>
#include <span>

#include "disk/image_region.h"
#include "disk/load_outcome.h"

namespace velmarine::disk {

// Reads of an open image file into a region, each in one read so that a
// decoder sees one consistent snapshot of the file. A read past the image's
// end leaves the rest 0; a file that ends before its size said is Unreadable.
class ImageFileReads {
 public:
  explicit ImageFileReads(int fd) : fd_(fd) {}

  // The bytes at `offset` into `into`, as far as the image (of `size` bytes) goes.
  LoadOutcome ReadAt(std::span<std::uint8_t> into, std::int64_t offset, std::int64_t size) const;
  // Into a window the region holds already.
  LoadOutcome ReadRange(ImageRegion& image, std::int64_t offset, std::int64_t size) const;
  // Adds a window, cut to the image's end, and reads it.
  LoadOutcome ReadWindow(ImageRegion& image, std::int64_t offset, std::int64_t size) const;
  // The error bytes of a block image that has them: a sector they mark as
  // unreadable ends a directory there.
  LoadOutcome ReadErrorBytes(ImageRegion& image) const;

 private:
  int fd_;
};

}  // namespace velmarine::disk
