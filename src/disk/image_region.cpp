/*
 * Keeps chosen byte ranges (windows) of an image packed one after another in a single buffer, each
 * window recording where its bytes begin there. Reset sets the windows from the format's table row
 * and the mode. AddWindow appends room up to a byte cap. Take copies streamed bytes into each
 * window they overlap. Range and MutableRange find an image range inside one window. The buffer is
 * reused across Resets and zeroed only as far as the previous image used it.
 */
#include "disk/image_region.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "disk/format_table.h"

namespace velmarine::disk {

std::int64_t LongestImageSize(ImageFormat format) { return RowOf(format).LongestImage; }

std::int64_t WholeImageSize(ImageFormat format) { return RowOf(format).KeptWhole; }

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
    // A size of -1 (unknown) keeps the format's longest; a known size keeps no more than itself.
    AddWindow(0, size > 0 ? std::min(size, longest) : longest);
    return;
  }
  if (windows == RegionWindows::WholeImage) {
    AddWindow(0, WholeImageSize(format));
    return;
  }
  // Listing mode: only the table row's non-empty starting windows.
  for (const ByteRange& window : RowOf(format).ListingWindows)
    if (!window.empty()) AddWindow(window.Offset, window.Size);
}

bool ImageRegion::AddWindow(std::int64_t offset, std::int64_t size) {
  const std::size_t most = windows_ == RegionWindows::EveryByte ? kMostEveryBytes : kMostBytes;
  // A refusal leaves the region unchanged.
  if (windowList_.size() == kMostWindows || offset < 0 || size <= 0 || used_ >= most) return false;
  // The window is cut to the room left: with 100 bytes left, a 256-byte window keeps its first 100
  // and still returns true.
  size = std::min(size, static_cast<std::int64_t>(most - used_));
  windowList_.push_back({offset, size, used_});
  used_ += static_cast<std::size_t>(size);
  // The buffer only grows; resize zeroes the new bytes, and Reset zeroes the used ones.
  if (bytes_.size() < used_) bytes_.resize(used_);
  return true;
}

void ImageRegion::Take(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  if (offset < 0) return;
  // The image size tracks the furthest byte given, even outside every window.
  imageSize_ = std::max(imageSize_, offset + static_cast<std::int64_t>(bytes.size()));
  for (const Window& window : windowList_) CopyInto(window, offset, bytes);
  // A stream passes a header before the tracks it names (a G64's): once the
  // header is in, the window it names (which may begin in these bytes) is
  // added when the whole image kept does not reach it.
  if (const auto streamWindow = RowOf(format_).StreamWindow; streamWindow != nullptr && windowList_.size() == 1) {
    // Only while the first window is the sole one, so the stream window is added at most once per
    // Reset.
    const ByteRange window = streamWindow(*this);
    if (!window.empty() && AddWindow(window.Offset, window.Size)) CopyInto(windowList_.back(), offset, bytes);
  }
}

void ImageRegion::CopyInto(const Window& window, std::int64_t offset, std::span<const std::uint8_t> bytes) {
  // Window [100, 200) given 100 bytes at 150 copies 50 bytes, from the start of `bytes` to At +
  // 50.
  const std::int64_t from = std::max(offset, window.Offset);
  const std::int64_t to = std::min(offset + static_cast<std::int64_t>(bytes.size()), window.Offset + window.Size);
  if (from >= to) return;
  std::memcpy(bytes_.data() + window.At + (from - window.Offset), bytes.data() + (from - offset),
              static_cast<std::size_t>(to - from));
}

std::span<const std::uint8_t> ImageRegion::Range(std::int64_t offset, std::int64_t size) const {
  for (const Window& window : windowList_) {
    // A range that crosses from one window into the next gives an empty span, even when both hold
    // it.
    if (offset >= window.Offset && size >= 0 && offset + size <= window.Offset + window.Size)
      return {bytes_.data() + window.At + (offset - window.Offset), static_cast<std::size_t>(size)};
  }
  return {};
}

std::span<std::uint8_t> ImageRegion::MutableRange(std::int64_t offset, std::int64_t size) {
  // The const lookup is reused and the constness is then cast away, since the buffer belongs to
  // this non-const region.
  const std::span<const std::uint8_t> range = std::as_const(*this).Range(offset, size);
  return {const_cast<std::uint8_t*>(range.data()), range.size()};
}

}  // namespace velmarine::disk
