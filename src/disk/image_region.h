#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "disk/d64_layout.h"
#include "disk/g64_layout.h"
#include "disk/image_format.h"

namespace velmarine::disk {

// A run of an image's bytes: what a decoder asks for when the region lacks it.
struct ByteRange {
  std::int64_t Offset = 0;
  std::int64_t Size = 0;
  bool empty() const { return Size <= 0; }
};

// Which bytes of an image a region keeps.
enum class RegionWindows : std::uint8_t {
  // Only the windows a listing starts from (a D64's track 18 and error
  // bytes, ...): a file is read there, and more windows are added when the
  // directory leads elsewhere.
  Listing,
  // The whole image, up to the largest its format has: a stream (a disk
  // inside an archive) cannot be read again, so it keeps everything a
  // directory can lead to.
  WholeImage,
  // The whole image, a tape's files too, up to the longest its format has:
  // what a reader of the disk's files needs.
  EveryByte,
};

// The bytes of an image a load reads, and the size of the image they came
// from. A file is read in windows: a D64 its track 18 (and error bytes), a
// D71 also the second side's BAM (53/0), a D81 its track 40, a G64 its header
// and then the GCR data of the tracks the directory is on, a T64 its header
// and directory; a directory that leads to another track adds that track's
// window. An image that arrives as a stream passes through Take, which keeps
// only the bytes of the windows, so a load's memory is bounded whatever the
// image's size.
class ImageRegion {
 public:
  // The most bytes a region keeps (the longest G64 whole, with room to spare);
  // one that keeps every byte keeps up to the longest tape.
  static constexpr std::size_t kMostBytes = std::size_t{6} << 20;
  static constexpr std::size_t kMostEveryBytes = std::size_t{16} << 20;
  static constexpr std::size_t kMostWindows = 256;

  ImageRegion();  // ready for a D64 file's track 18

  // Forgets every byte and the image size, and sets the windows an image of
  // this format reads. A region that keeps every byte of an image whose size
  // is known (`size`, else -1) keeps no more than that.
  void Reset(ImageFormat format, RegionWindows windows = RegionWindows::WholeImage, std::int64_t size = -1);
  ImageFormat Format() const { return format_; }
  RegionWindows Windows() const { return windows_; }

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

  // A D64's track 18 (image offsets d64::kTrack18 up to d64::kReadEnd).
  std::span<const std::uint8_t> Bytes() const { return Range(d64::kTrack18, d64::kReadEnd - d64::kTrack18); }

  void SetImageSize(std::int64_t size) { imageSize_ = size; }
  std::int64_t ImageSize() const { return imageSize_; }

  // Back to no bytes at all, ready for the next image of the same format.
  void Clear() { Reset(format_, windows_); }

 private:
  struct Window {
    std::int64_t Offset = 0;  // in the image
    std::int64_t Size = 0;
    std::size_t At = 0;  // in the buffer
  };

  void CopyInto(const Window& window, std::int64_t offset, std::span<const std::uint8_t> bytes);

  std::vector<std::uint8_t> bytes_;
  std::vector<Window> windowList_;
  std::size_t used_ = 0;  // buffer bytes the windows take
  ImageFormat format_ = ImageFormat::D64;
  RegionWindows windows_ = RegionWindows::WholeImage;
  std::int64_t imageSize_ = 0;
};

// The most bytes an image of the format holds: a D64 of 42 tracks with its
// error bytes, a D71 or D81 with theirs, a G64 of 84 half-tracks each as long
// as a track can be, a T64 of 16 MB (as an archive member is read). A file
// longer than this holds more than the disk: only a load's windows of it are read.
std::int64_t LongestImageSize(ImageFormat format);

// The bytes of an image of the format a region keeps whole.
std::int64_t WholeImageSize(ImageFormat format);

}  // namespace velmarine::disk
