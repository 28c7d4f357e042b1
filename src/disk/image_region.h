#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "disk/d64_layout.h"
#include "disk/g64_layout.h"
#include "disk/image_format.h"

namespace velmarine {

// The bytes of an image a load reads, and the size of the image they came
// from. Each format reads only a few windows of its image: a D64 track 18, a
// D71 track 18 and the second side's BAM (53/0), a D81 track 40, a G64 its
// header and then track 18's GCR data, a T64 its header and directory. An
// image that arrives as a stream (a disk inside an archive) passes through
// Take, which keeps only the bytes of these windows, so a load's memory is
// bounded whatever the image's size.
class ImageRegion {
 public:
  // The most bytes a load keeps: a G64's header and the longest track it can name.
  static constexpr std::size_t kCapacity =
      static_cast<std::size_t>(g64::kHeaderReadEnd + g64::kTrackLengthSize + g64::kLongestTrack);
  // The bytes of a D64's track 18, the window of a default region.
  static constexpr std::size_t kSize = static_cast<std::size_t>(d64::kReadEnd - d64::kTrack18);
  static constexpr std::size_t kMostWindows = 2;

  ImageRegion();  // ready for a D64

  // Forgets every byte and the image size, and sets the windows an image of
  // this format reads.
  void Reset(ImageFormat format);
  ImageFormat Format() const { return format_; }

  // Keeps what falls in the windows of the image bytes at [offset, offset + size),
  // and grows the image size to cover them. Bytes never given read as 0. A
  // G64's track window is added once its header has passed.
  void Take(std::int64_t offset, std::span<const std::uint8_t> bytes);

  // Adds a window [offset, offset + size), cut to the room left; false when
  // there is no room (or no window left).
  bool AddWindow(std::int64_t offset, std::int64_t size);

  // The kept bytes at [offset, offset + size) of the image, when one window
  // holds them all; else an empty span.
  std::span<const std::uint8_t> Range(std::int64_t offset, std::int64_t size) const;
  // The same, writable: a file is read straight into its windows.
  std::span<std::uint8_t> MutableRange(std::int64_t offset, std::int64_t size);

  // The first window: a D64's track 18 (image offsets d64::kTrack18 up to d64::kReadEnd).
  std::span<std::uint8_t> Buffer() { return MutableRange(d64::kTrack18, static_cast<std::int64_t>(kSize)); }
  std::span<const std::uint8_t> Bytes() const { return Range(d64::kTrack18, static_cast<std::int64_t>(kSize)); }

  void SetImageSize(std::int64_t size) { imageSize_ = size; }
  std::int64_t ImageSize() const { return imageSize_; }

  // Back to no bytes at all, ready for the next image of the same format.
  void Clear() { Reset(format_); }

 private:
  struct Window {
    std::int64_t Offset = 0;  // in the image
    std::int64_t Size = 0;
    std::size_t At = 0;  // in the buffer
  };

  void CopyInto(const Window& window, std::int64_t offset, std::span<const std::uint8_t> bytes);

  std::unique_ptr<std::uint8_t[]> bytes_;
  std::array<Window, kMostWindows> windows_{};
  std::size_t windowCount_ = 0;
  std::size_t used_ = 0;  // buffer bytes the windows take
  ImageFormat format_ = ImageFormat::D64;
  std::int64_t imageSize_ = 0;
};

}  // namespace velmarine
