/*
 * Fills an ImageRegion's windows from an open file descriptor with positioned reads (pread), which
 * leave the descriptor's own file offset unchanged. ReadWindow adds a window, cut at the image's
 * end, and fills it through ReadRange, which finds the window's buffer and passes it to ReadAt.
 * ReadErrorBytes uses ReadWindow for the error-byte tail of block images.
 */
#include "disk/image_file_reads.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "disk/disk_sectors.h"

namespace velmarine::disk {

LoadOutcome ImageFileReads::ReadAt(std::span<std::uint8_t> into, std::int64_t offset, std::int64_t size) const {
  // Only the bytes the image holds past `offset` are read: with size 174848, offset 174800 and a
  // 256-byte span, 48 are read and the rest of `into` is left as it was.
  const std::int64_t want = std::clamp<std::int64_t>(size - offset, 0, static_cast<std::int64_t>(into.size()));
  std::size_t done = 0;
  while (done < static_cast<std::size_t>(want)) {
    const ssize_t n = ::pread(fd_, into.data() + done, static_cast<std::size_t>(want) - done,
                              static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return LoadOutcome::Unreadable;
    }
    if (n == 0) return LoadOutcome::Unreadable;  // shrank while we read it
    done += static_cast<std::size_t>(n);
  }
  return LoadOutcome::Loaded;
}

LoadOutcome ImageFileReads::ReadRange(ImageRegion& image, std::int64_t offset, std::int64_t size) const {
  // When no single window covers the range, MutableRange is empty, so ReadAt reads nothing and
  // still returns Loaded.
  return ReadAt(image.MutableRange(offset, size), offset, image.ImageSize());
}

LoadOutcome ImageFileReads::ReadWindow(ImageRegion& image, std::int64_t offset, std::int64_t size) const {
  size = std::min(size, image.ImageSize() - offset);
  // An offset at or past the image's end leaves no size, and that is Unreadable.
  if (size <= 0 || !image.AddWindow(offset, size)) return LoadOutcome::Unreadable;
  return ReadRange(image, offset, size);
}

LoadOutcome ImageFileReads::ReadErrorBytes(ImageRegion& image) const {
  const BlockGeometry geometry = BlockGeometryOf(image.Format(), image.ImageSize());
  if (!geometry.ErrorBytes) return LoadOutcome::Loaded;
  // The error bytes number one per sector.
  return ReadWindow(image, geometry.ErrorBytesOffset(), geometry.TotalSectors());
}

}  // namespace velmarine::disk
