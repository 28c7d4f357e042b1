#include "disk/disk_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <utility>

#include "disk/disk_image_source.h"
#include "disk/disk_sectors.h"
#include "disk/file_descriptor.h"
#include "disk/image_file_reads.h"
#include "io/path_parts.h"

namespace velmarine::disk {

using io::FileNamePart;

namespace {

LoadOutcome ClassifyStat(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return LoadOutcome::IsDirectory;
  if (!S_ISREG(st.st_mode)) return LoadOutcome::NotRegular;
  return LoadOutcome::Loaded;
}

bool IsBlank(std::string_view path) { return path.find_first_not_of(' ') == std::string_view::npos; }

// The format of a file whose name claims none: by its size, then by its
// signature, else a D64 as ever.
ImageFormat SniffFormat(const ImageFileReads& file, std::int64_t size) {
  if (const std::optional<ImageFormat> bySize = FormatOfSize(size)) return *bySize;
  std::array<std::uint8_t, kSignatureBytes> head{};
  if (file.ReadAt(head, 0, size) != LoadOutcome::Loaded) return ImageFormat::D64;
  return FormatOfSignature(head).value_or(ImageFormat::D64);
}

// Reads what a load of the region's format needs. An image that does not
// hold its format reads nothing, but for a format told by its signature,
// whose header is read before the test can hold.
LoadOutcome ReadFormat(const ImageFileReads& file, ImageRegion& image) {
  const FormatRow& row = RowOf(image.Format());
  if (const LoadOutcome held = CheckFormat(image); held != LoadOutcome::Loaded && row.Signature.empty()) return held;
  return row.ReadListed(file, image);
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
  return ReadFormat(ImageFileReads(fd.get()), image);
}

ByteRange DecodeImage(const ImageRegion& region, DirectoryListing& listing) {
  return RowOf(region.Format()).Decode(region, listing);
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
    case LoadOutcome::NotRegular: return "not a regular file";
    case LoadOutcome::Unreadable: return "cannot be read";
    case LoadOutcome::DamagedArchive: return "damaged archive";
    case LoadOutcome::EncryptedArchive: return "encrypted archive";
    case LoadOutcome::UnsupportedMethod: return "compression method not supported";
    case LoadOutcome::TooSmall: break;  // the first of the formats' outcomes
  }
  const std::optional<ImageFormat> format = FormatNotHeld(outcome);
  return format && static_cast<std::size_t>(*format) < FormatTable().size() ? RowOf(*format).Declined
                                                                            : "cannot be read";
}

ImageFormat FormatToRead(std::string_view path) {
  return FormatClaimedBy(FileNamePart(path)).value_or(ImageFormat::D64);
}

void KeepListedBytes(ImageRegion& region) {
  const FormatRow& row = RowOf(region.Format());
  // A format whose listing windows are all a region keeps of it whole (a T64's header and directory).
  const bool wholeIsListed = row.ListingWindows[0].Offset == 0 && row.ListingWindows[0].Size == row.KeptWhole;
  if (region.Windows() != RegionWindows::WholeImage || wholeIsListed) return;
  const std::int64_t size = std::min(region.ImageSize(), WholeImageSize(region.Format()));
  const std::span<const std::uint8_t> whole = region.Range(0, size);
  if (whole.empty()) return;
  ImageRegion listed;
  listed.Reset(region.Format(), RegionWindows::Listing);
  const BlockGeometry geometry = BlockGeometryOf(region.Format(), region.ImageSize());
  if (row.Blocks && geometry.ErrorBytes) listed.AddWindow(geometry.ErrorBytesOffset(), geometry.TotalSectors());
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
  return claimed ? *claimed : SniffFormat(ImageFileReads(fd), size);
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
        ImageFileReads(fd).ReadWindow(region_, missing.Offset, missing.Size) != LoadOutcome::Loaded)
      break;
  }
  if (&observer != &NullDiskObserver()) {
    observer.HiddenTextChanged(scratch_.HiddenText);
    observer.DiskShown(path, scratch_.ReadError);
  }
  std::swap(scratch_, listing);
  return LoadOutcome::Loaded;
}

}  // namespace velmarine::disk
