#include "disk/disk_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

#include "disk/d64_layout.h"
#include "disk/directory_decoder.h"
#include "disk/disk_image_source.h"

namespace velmarine {

namespace {

// Closes a descriptor on every way out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

LoadOutcome ClassifyStat(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return LoadOutcome::IsDirectory;
  if (!S_ISREG(st.st_mode)) return LoadOutcome::NotRegular;
  if (st.st_size < d64::kMinimumImageSize) return LoadOutcome::TooSmall;
  return LoadOutcome::Loaded;
}

bool IsBlank(std::string_view path) { return path.find_first_not_of(' ') == std::string_view::npos; }

// Reads the region every load needs (track 18) in one go, so the decoder sees
// one consistent snapshot of the file.
LoadOutcome ReadRegion(const std::string& path, ImageRegion& image) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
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
  if (const LoadOutcome byStat = ClassifyStat(st); byStat != LoadOutcome::Loaded) return byStat;

  const std::span<std::uint8_t> region = image.Buffer();
  image.SetImageSize(st.st_size);
  std::size_t done = 0;
  while (done < region.size()) {
    const ssize_t n = ::pread(fd.get(), region.data() + done, region.size() - done,
                              static_cast<off_t>(d64::kTrack18 + static_cast<std::int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return LoadOutcome::Unreadable;
    }
    if (n == 0) return LoadOutcome::Unreadable;  // shrank below the region while we read it
    done += static_cast<std::size_t>(n);
  }
  return LoadOutcome::Loaded;
}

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
  }
  return "cannot be read";
}

std::string_view FileNamePart(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string DiskTitleOf(std::string_view path) {
  std::string title = "Directory Structure - \"";
  title += FileNamePart(path);
  title += '"';
  return title;
}

DiskLoader::DiskLoader() = default;

LoadOutcome DiskLoader::LoadDisk(const std::string& path, DirectoryListing& listing, DiskObserver& observer) {
  if (IsBlank(path)) return LoadOutcome::BlankPath;

  // A file's read fills the whole region; a source's stream may leave gaps.
  LoadOutcome read = ReadRegion(path, region_);
  if (read == LoadOutcome::NotFound && source_ != nullptr) {
    region_.Clear();
    read = source_->ReadRegion(path, region_);
  }
  if (read != LoadOutcome::Loaded) return read;
  return LoadDiskFromRegion(path, region_, listing, observer);
}

void DiskLoader::Expect(std::span<const std::string> paths) {
  if (source_ != nullptr) source_->Expect(paths);
}

LoadOutcome DiskLoader::LoadDiskFromRegion(const std::string& path, const ImageRegion& region,
                                           DirectoryListing& listing, DiskObserver& observer) {
  if (IsBlank(path)) return LoadOutcome::BlankPath;
  if (region.ImageSize() < d64::kMinimumImageSize) return LoadOutcome::TooSmall;
  const Track18Bytes image(region.Bytes());

  // Decode into the scratch listing; the caller's listing is replaced only
  // once this disk is complete.
  scratch_.Clear();
  scratch_.HiddenText = DecodeHiddenText(image);
  // Without a window nobody hears the events: the title costs a string a disk.
  if (&observer != &NullDiskObserver()) {
    observer.HiddenTextChanged(scratch_.HiddenText);
    observer.DiskTitleChanged(DiskTitleOf(path));
    observer.PumpEvents();
  }
  DecodeDirectory(image, scratch_);
  std::swap(scratch_, listing);
  return LoadOutcome::Loaded;
}

}  // namespace velmarine
