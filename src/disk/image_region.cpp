#include "disk/image_region.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "disk/d71_layout.h"
#include "disk/d81_layout.h"
#include "disk/t64_layout.h"

namespace velmarine {

namespace {

std::uint32_t Le32(std::span<const std::uint8_t> b) {
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

}  // namespace

std::int64_t LongestImageSize(ImageFormat format) {
  switch (format) {
    case ImageFormat::D64: return 206114;  // 42 tracks (802 sectors) and an error byte each
    case ImageFormat::D71: return d71::kImageSizeWithErrors;
    case ImageFormat::D81: return d81::kImageSizeWithErrors;
    case ImageFormat::G64:
      return g64::kTrackOffsets + 84 * 2 * g64::kTrackOffsetSize + 84 * (g64::kTrackLengthSize + g64::kLongestTrack);
    case ImageFormat::T64: return std::int64_t{16} * 1024 * 1024;
  }
  return 0;
}

std::int64_t WholeImageSize(ImageFormat format) {
  // A tape's listing needs its header and directory alone.
  if (format == ImageFormat::T64) return t64::kDirectoryReadEnd;
  return std::min(LongestImageSize(format), static_cast<std::int64_t>(ImageRegion::kMostBytes));
}

ImageRegion::ImageRegion() { Reset(ImageFormat::D64, RegionWindows::Listing); }

void ImageRegion::Reset(ImageFormat format, RegionWindows windows, std::int64_t size) {
  // Only the bytes a window took need clearing; a D64 load clears its track alone.
  if (used_ > 0) std::memset(bytes_.data(), 0, used_);
  format_ = format;
  windows_ = windows;
  windowList_.clear();
  used_ = 0;
  imageSize_ = 0;
  if (windows == RegionWindows::EveryByte) {
    const std::int64_t longest = LongestImageSize(format);
    AddWindow(0, size > 0 ? std::min(size, longest) : longest);
    return;
  }
  if (windows == RegionWindows::WholeImage && format != ImageFormat::T64) {
    AddWindow(0, WholeImageSize(format));
    return;
  }
  switch (format) {
    case ImageFormat::D64: AddWindow(d64::kTrack18, d64::kReadEnd - d64::kTrack18); break;
    case ImageFormat::D71:
      AddWindow(d64::kTrack18, d64::kReadEnd - d64::kTrack18);
      AddWindow(d71::kSecondSideBam, d71::kSecondSideBamEnd - d71::kSecondSideBam);
      break;
    case ImageFormat::D81: AddWindow(d81::kTrack40, d81::kTrack41 - d81::kTrack40); break;
    case ImageFormat::G64: AddWindow(0, g64::kTrackTableEnd); break;
    case ImageFormat::T64: AddWindow(0, t64::kDirectoryReadEnd); break;
  }
}

bool ImageRegion::AddWindow(std::int64_t offset, std::int64_t size) {
  const std::size_t most = windows_ == RegionWindows::EveryByte ? kMostEveryBytes : kMostBytes;
  if (windowList_.size() == kMostWindows || offset < 0 || size <= 0 || used_ >= most) return false;
  size = std::min(size, static_cast<std::int64_t>(most - used_));
  windowList_.push_back({offset, size, used_});
  used_ += static_cast<std::size_t>(size);
  if (bytes_.size() < used_) bytes_.resize(used_);
  return true;
}

void ImageRegion::Take(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  if (offset < 0) return;
  imageSize_ = std::max(imageSize_, offset + static_cast<std::int64_t>(bytes.size()));
  for (const Window& window : windowList_) CopyInto(window, offset, bytes);
  // A stream passes a G64's header before its tracks: once the header is in,
  // the track table names the window of track 18 (which may begin in these
  // bytes) when the whole image kept does not reach it.
  if (format_ == ImageFormat::G64 && windowList_.size() == 1 && imageSize_ >= g64::kHeaderReadEnd) {
    const std::uint32_t track = Le32(Range(g64::kDirectoryTrackOffset, g64::kTrackOffsetSize));
    const Window& first = windowList_.front();
    if (bytes_[g64::kHalfTrackCount] > g64::kDirectoryHalfTrack && track != 0 &&
        track + g64::kTrackLengthSize + g64::kLongestTrack > first.Offset + first.Size &&
        AddWindow(track, g64::kTrackLengthSize + g64::kLongestTrack))
      CopyInto(windowList_.back(), offset, bytes);
  }
}

void ImageRegion::CopyInto(const Window& window, std::int64_t offset, std::span<const std::uint8_t> bytes) {
  const std::int64_t from = std::max(offset, window.Offset);
  const std::int64_t to = std::min(offset + static_cast<std::int64_t>(bytes.size()), window.Offset + window.Size);
  if (from >= to) return;
  std::memcpy(bytes_.data() + window.At + (from - window.Offset), bytes.data() + (from - offset),
              static_cast<std::size_t>(to - from));
}

std::span<const std::uint8_t> ImageRegion::Range(std::int64_t offset, std::int64_t size) const {
  for (const Window& window : windowList_) {
    if (offset >= window.Offset && size >= 0 && offset + size <= window.Offset + window.Size)
      return {bytes_.data() + window.At + (offset - window.Offset), static_cast<std::size_t>(size)};
  }
  return {};
}

std::span<std::uint8_t> ImageRegion::MutableRange(std::int64_t offset, std::int64_t size) {
  const std::span<const std::uint8_t> range = std::as_const(*this).Range(offset, size);
  return {const_cast<std::uint8_t*>(range.data()), range.size()};
}

}  // namespace velmarine
