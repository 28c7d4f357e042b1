#include "disk/image_region.h"

#include <algorithm>
#include <cstring>

namespace velmarine {

void ImageRegion::Take(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  if (offset < 0) return;
  const std::int64_t end = offset + static_cast<std::int64_t>(bytes.size());
  imageSize_ = std::max(imageSize_, end);
  const std::int64_t from = std::max(offset, d64::kTrack18);
  const std::int64_t to = std::min(end, d64::kReadEnd);
  if (from >= to) return;
  std::memcpy(bytes_.data() + (from - d64::kTrack18), bytes.data() + (from - offset),
              static_cast<std::size_t>(to - from));
}

void ImageRegion::Clear() {
  bytes_.fill(0);
  imageSize_ = 0;
}

}  // namespace velmarine
