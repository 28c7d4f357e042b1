#include "disk/disk_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <utility>

#include "disk/d64_layout.h"
#include "disk/d71_layout.h"
#include "disk/d81_layout.h"
#include "disk/disk_image_source.h"
#include "disk/disk_sectors.h"
#include "disk/file_descriptor.h"
#include "disk/g64_layout.h"
#include "disk/image_decoders.h"
#include "disk/t64_layout.h"
#include "io/path_parts.h"

namespace velmarine {

namespace {

LoadOutcome ClassifyStat(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return LoadOutcome::IsDirectory;
  if (!S_ISREG(st.st_mode)) return LoadOutcome::NotRegular;
  return LoadOutcome::Loaded;
}

bool IsBlank(std::string_view path) { return path.find_first_not_of(' ') == std::string_view::npos; }

bool IsD71Size(std::int64_t size) { return size == d71::kImageSize || size == d71::kImageSizeWithErrors; }
bool IsD81Size(std::int64_t size) { return size == d81::kImageSize || size == d81::kImageSizeWithErrors; }

bool HasSignature(std::span<const std::uint8_t> bytes, std::string_view signature) {
  return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

// Whether the region's image holds its format; the outcome that declines it if not.
LoadOutcome CheckFormat(const ImageRegion& region) {
  if (const LoadOutcome bySize = CheckImageSize(region.Format(), region.ImageSize()); bySize != LoadOutcome::Loaded)
    return bySize;
  switch (region.Format()) {
    case ImageFormat::G64:
      return HasSignature(region.Range(0, g64::kHeaderReadEnd), g64::kSignature) ? LoadOutcome::Loaded
                                                                                 : LoadOutcome::NotG64;
    case ImageFormat::T64:
      return HasSignature(region.Range(0, t64::kHeaderSize), t64::kSignature) ? LoadOutcome::Loaded
                                                                              : LoadOutcome::NotT64;
    default: return LoadOutcome::Loaded;
  }
}

// Reads the bytes of the image at `offset` into `into`, as far as the image
// (of `size` bytes) goes; the rest stays 0. Unreadable when the file ends early.
LoadOutcome ReadAt(int fd, std::span<std::uint8_t> into, std::int64_t offset, std::int64_t size) {
  const std::int64_t want = std::clamp<std::int64_t>(size - offset, 0, static_cast<std::int64_t>(into.size()));
  std::size_t done = 0;
  while (done < static_cast<std::size_t>(want)) {
    const ssize_t n = ::pread(fd, into.data() + done, static_cast<std::size_t>(want) - done,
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

LoadOutcome ReadRange(int fd, ImageRegion& image, std::int64_t offset, std::int64_t size) {
  return ReadAt(fd, image.MutableRange(offset, size), offset, image.ImageSize());
}

// Adds a window and reads it; the window is cut to the image's end.
LoadOutcome ReadWindow(int fd, ImageRegion& image, std::int64_t offset, std::int64_t size) {
  size = std::min(size, image.ImageSize() - offset);
  if (size <= 0 || !image.AddWindow(offset, size)) return LoadOutcome::Unreadable;
  return ReadRange(fd, image, offset, size);
}

// The error bytes of a block image that has them: a sector they mark as
// unreadable ends a directory there.
LoadOutcome ReadErrorBytes(int fd, ImageRegion& image) {
  const BlockGeometry geometry = BlockGeometryOf(image.Format(), image.ImageSize());
  if (!geometry.ErrorBytes) return LoadOutcome::Loaded;
  return ReadWindow(fd, image, geometry.ErrorBytesOffset(), geometry.TotalSectors());
}

// The format of a file whose name claims none: D71 and D81 by their sizes,
// G64 and T64 by their signatures, else a D64 as ever.
ImageFormat SniffFormat(int fd, std::int64_t size) {
  if (IsD71Size(size)) return ImageFormat::D71;
  if (IsD81Size(size)) return ImageFormat::D81;
  std::array<std::uint8_t, 8> head{};
  if (ReadAt(fd, head, 0, size) != LoadOutcome::Loaded) return ImageFormat::D64;
  if (HasSignature(head, g64::kSignature)) return ImageFormat::G64;
  if (HasSignature(head, t64::kSignature)) return ImageFormat::T64;
  return ImageFormat::D64;
}

// Reads what a load of the region's format needs: each window in one read,
// so the decoder sees one consistent snapshot of the file. An image that
// does not hold its format reads nothing.
LoadOutcome ReadFormat(int fd, ImageRegion& image) {
  if (const LoadOutcome held = CheckFormat(image);
      held != LoadOutcome::Loaded && image.Format() != ImageFormat::G64 && image.Format() != ImageFormat::T64)
    return held;
  switch (image.Format()) {
    case ImageFormat::D64:
      if (const LoadOutcome r = ReadRange(fd, image, d64::kTrack18, d64::kReadEnd - d64::kTrack18);
          r != LoadOutcome::Loaded)
        return r;
      return ReadErrorBytes(fd, image);
    case ImageFormat::D71:
      if (const LoadOutcome r = ReadRange(fd, image, d64::kTrack18, d64::kReadEnd - d64::kTrack18);
          r != LoadOutcome::Loaded)
        return r;
      if (const LoadOutcome r = ReadErrorBytes(fd, image); r != LoadOutcome::Loaded) return r;
      if (!D71NeedsSecondSideBam(image)) return LoadOutcome::Loaded;
      return ReadRange(fd, image, d71::kSecondSideBam, d64::kSectorSize);
    case ImageFormat::D81:
      if (const LoadOutcome r = ReadRange(fd, image, d81::kTrack40, d81::kTrack41 - d81::kTrack40);
          r != LoadOutcome::Loaded)
        return r;
      return ReadErrorBytes(fd, image);
    case ImageFormat::G64: {
      if (const LoadOutcome r = ReadRange(fd, image, 0, g64::kTrackTableEnd); r != LoadOutcome::Loaded) return r;
      const std::span<const std::uint8_t> header = image.Range(0, g64::kHeaderReadEnd);
      if (CheckFormat(image) != LoadOutcome::Loaded || header[g64::kHalfTrackCount] <= g64::kDirectoryHalfTrack)
        return LoadOutcome::Loaded;
      std::int64_t track = 0;
      for (int i = g64::kTrackOffsetSize - 1; i >= 0; --i) track = track << 8 | header[g64::kDirectoryTrackOffset + i];
      if (track == 0 || track >= image.ImageSize()) return LoadOutcome::Loaded;
      // Track 18 alone: its length, then as many GCR bytes as it says (the
      // image holds), so a load keeps one track's bytes.
      std::array<std::uint8_t, g64::kTrackLengthSize> length{};
      if (const LoadOutcome r = ReadAt(fd, length, track, image.ImageSize()); r != LoadOutcome::Loaded) return r;
      const std::int64_t size =
          std::min<std::int64_t>(length[0] | length[1] << 8, image.ImageSize() - track - g64::kTrackLengthSize);
      if (size <= 0 || !image.AddWindow(track, g64::kTrackLengthSize + size)) return LoadOutcome::Loaded;
      std::copy(length.begin(), length.end(), image.MutableRange(track, g64::kTrackLengthSize).begin());
      return ReadRange(fd, image, track + g64::kTrackLengthSize, size);
    }
    case ImageFormat::T64: {
      if (const LoadOutcome r = ReadRange(fd, image, 0, t64::kHeaderSize); r != LoadOutcome::Loaded) return r;
      if (CheckFormat(image) != LoadOutcome::Loaded) return LoadOutcome::Loaded;
      const std::span<const std::uint8_t> header = image.Range(0, t64::kHeaderSize);
      const std::int64_t slots =
          std::min<std::int64_t>(std::max(header[t64::kSlotCount] | header[t64::kSlotCount + 1] << 8,
                                          header[t64::kSlotCount + 2] | header[t64::kSlotCount + 3] << 8),
                                 t64::kMostSlots);
      return ReadRange(fd, image, t64::kHeaderSize, slots * t64::kSlotSize);
    }
  }
  return LoadOutcome::Unreadable;
}

// Opens the file and reads what its format needs into the region; `fd` is
// left open, for what the directory leads to.
LoadOutcome ReadRegion(const std::string& path, ImageRegion& image, FileDescriptor& fd,
                       std::optional<FileIdentity>& opened) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  fd.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      // A name too long for a file may still name a disk inside an archive.
      return errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG ? LoadOutcome::NotFound
                                                                          : LoadOutcome::Unreadable;
    }
    const LoadOutcome byStat = ClassifyStat(st);
    return byStat == LoadOutcome::Loaded ? LoadOutcome::Unreadable : byStat;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return LoadOutcome::Unreadable;
  opened = FileIdentity{st.st_dev, st.st_ino};
  if (const LoadOutcome byStat = ClassifyStat(st); byStat != LoadOutcome::Loaded) return byStat;

  image.Reset(FormatOfFile(path, fd.get(), st.st_size), RegionWindows::Listing);
  image.SetImageSize(st.st_size);
  return ReadFormat(fd.get(), image);
}

ByteRange DecodeImage(const ImageRegion& region, DirectoryListing& listing) {
  switch (region.Format()) {
    case ImageFormat::D64: return DecodeD64Image(region, listing);
    case ImageFormat::D71: return DecodeD71Image(region, listing);
    case ImageFormat::D81: return DecodeD81Image(region, listing);
    case ImageFormat::G64: return DecodeG64Image(region, listing);
    case ImageFormat::T64: return DecodeT64Image(region, listing);
  }
  return {};
}

// The most windows a load adds for a directory that leads off its track: one
// a track it reaches, so a chain over every track of a D81 still lists whole.
constexpr int kMostFetches = 90;

}  // namespace

std::string_view DescribeOutcome(LoadOutcome outcome) {
  switch (outcome) {
    case LoadOutcome::Loaded: return "";
    case LoadOutcome::BlankPath: return "empty path";
    case LoadOutcome::NotFound: return "not found";
    case LoadOutcome::IsDirectory: return "a directory";
    case LoadOutcome::TooSmall: return "smaller than 100000 bytes";
    case LoadOutcome::NotRegular: return "not a regular file";
    case LoadOutcome::Unreadable: return "cannot be read";
    case LoadOutcome::DamagedArchive: return "damaged archive";
    case LoadOutcome::EncryptedArchive: return "encrypted archive";
    case LoadOutcome::UnsupportedMethod: return "compression method not supported";
    case LoadOutcome::NotD71: return "not a D71 image (a D71 has 349696 or 351062 bytes)";
    case LoadOutcome::NotD81: return "not a D81 image (a D81 has 819200 or 822400 bytes)";
    case LoadOutcome::NotG64: return "not a G64 image (no GCR-1541 header)";
    case LoadOutcome::NotT64: return "not a T64 image (no C64 tape signature)";
  }
  return "cannot be read";
}

LoadOutcome CheckImageSize(ImageFormat format, std::int64_t size) {
  switch (format) {
    case ImageFormat::D64: return size < d64::kMinimumImageSize ? LoadOutcome::TooSmall : LoadOutcome::Loaded;
    case ImageFormat::D71: return IsD71Size(size) ? LoadOutcome::Loaded : LoadOutcome::NotD71;
    case ImageFormat::D81: return IsD81Size(size) ? LoadOutcome::Loaded : LoadOutcome::NotD81;
    case ImageFormat::G64: return size < g64::kHeaderReadEnd ? LoadOutcome::NotG64 : LoadOutcome::Loaded;
    case ImageFormat::T64: return size < t64::kHeaderSize ? LoadOutcome::NotT64 : LoadOutcome::Loaded;
  }
  return LoadOutcome::Unreadable;
}

ImageFormat FormatToRead(std::string_view path) {
  return FormatClaimedBy(FileNamePart(path)).value_or(ImageFormat::D64);
}

void KeepListedBytes(ImageRegion& region) {
  if (region.Windows() != RegionWindows::WholeImage || region.Format() == ImageFormat::T64) return;
  const std::int64_t size = std::min(region.ImageSize(), WholeImageSize(region.Format()));
  const std::span<const std::uint8_t> whole = region.Range(0, size);
  if (whole.empty()) return;
  ImageRegion listed;
  listed.Reset(region.Format(), RegionWindows::Listing);
  const BlockGeometry geometry = BlockGeometryOf(region.Format(), region.ImageSize());
  if (region.Format() != ImageFormat::G64 && geometry.ErrorBytes)
    listed.AddWindow(geometry.ErrorBytesOffset(), geometry.TotalSectors());
  listed.Take(0, whole);
  listed.SetImageSize(region.ImageSize());
  DirectoryListing scratch;
  for (int fetch = 0; fetch < kMostFetches; ++fetch) {
    scratch.Clear();
    const ByteRange missing = DecodeImage(listed, scratch);
    const std::int64_t end = std::min(missing.Offset + missing.Size, size);
    if (missing.empty() || end <= missing.Offset || !listed.AddWindow(missing.Offset, end - missing.Offset)) break;
    listed.Take(missing.Offset, whole.subspan(static_cast<std::size_t>(missing.Offset),
                                              static_cast<std::size_t>(end - missing.Offset)));
  }
  region = std::move(listed);
}

ImageFormat FormatOfFile(std::string_view path, int fd, std::int64_t size) {
  const std::optional<ImageFormat> claimed = FormatClaimedBy(FileNamePart(path));
  return claimed ? *claimed : SniffFormat(fd, size);
}

DiskLoader::DiskLoader() = default;

LoadOutcome DiskLoader::LoadDisk(const std::string& path, DirectoryListing& listing, DiskObserver& observer) {
  if (IsBlank(path)) return LoadOutcome::BlankPath;

  // A file's read fills the whole region; a source's stream may leave gaps.
  FileDescriptor fd(-1);
  lastFile_.reset();
  LoadOutcome read = ReadRegion(path, region_, fd, lastFile_);
  if (read == LoadOutcome::NotFound && source_ != nullptr) {
    region_.Reset(FormatToRead(path));
    read = source_->ReadRegion(path, region_);
  }
  if (read != LoadOutcome::Loaded) return read;
  return Finish(path, region_, fd.get(), listing, observer);
}

void DiskLoader::Expect(std::span<const std::string> paths) {
  if (source_ != nullptr) source_->Expect(paths);
}

LoadOutcome DiskLoader::LoadDiskFromRegion(const std::string& path, const ImageRegion& region,
                                           DirectoryListing& listing, DiskObserver& observer) {
  if (IsBlank(path)) return LoadOutcome::BlankPath;
  // A region given whole cannot be read further: a chain that leads past it ends there.
  return Finish(path, region, -1, listing, observer);
}

LoadOutcome DiskLoader::Finish(const std::string& path, const ImageRegion& region, int fd, DirectoryListing& listing,
                               DiskObserver& observer) {
  if (const LoadOutcome held = CheckFormat(region); held != LoadOutcome::Loaded) return held;

  // Decode into the scratch listing; the caller's listing is replaced only
  // once this disk is complete. A directory that leads past the bytes read
  // is decoded again once the file gave them.
  for (int fetch = 0;; ++fetch) {
    scratch_.Clear();
    const ByteRange missing = DecodeImage(region, scratch_);
    if (missing.empty() || fd < 0 || fetch == kMostFetches ||
        ReadWindow(fd, region_, missing.Offset, missing.Size) != LoadOutcome::Loaded)
      break;
  }
  if (&observer != &NullDiskObserver()) {
    observer.HiddenTextChanged(scratch_.HiddenText);
    observer.DiskShown(path, scratch_.ReadError);
  }
  std::swap(scratch_, listing);
  return LoadOutcome::Loaded;
}

}  // namespace velmarine
