#include "io/safe_file_writer.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "io/path_parts.h"

namespace velmarine::io {

namespace {

constexpr int kMostLinksFollowed = 40;  // as the kernel does (ELOOP)
// As a stdio stream buffers on most file systems: a full device shows after a few kilobytes.
constexpr std::size_t kBufferSize = 4096;

std::string Reason(std::string_view what, const std::string& path, int error) {
  return std::string(what) + " " + path + ": " + std::strerror(error);
}

// The path a chain of symbolic links from path ends in, each link followed
// from its own folder; path itself when it is no link. Empty, with error set,
// when a link cannot be read or there are too many.
std::string FinalLinkTarget(const std::string& path, int& error) {
  std::string current = path;
  for (int followed = 0; followed < kMostLinksFollowed; ++followed) {
    struct stat entry {};
    if (::lstat(current.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return current;
    std::string text(PATH_MAX, '\0');
    const ssize_t length = ::readlink(current.c_str(), text.data(), text.size());
    if (length < 0 || static_cast<std::size_t>(length) >= text.size()) {
      error = length < 0 ? errno : ENAMETOOLONG;
      return {};
    }
    text.resize(static_cast<std::size_t>(length));
    current = text.starts_with('/') ? text : FolderOf(current) + "/" + text;
  }
  error = ELOOP;
  return {};
}

bool Exists(const std::string& path) {
  struct stat entry {};
  return ::lstat(path.c_str(), &entry) == 0;
}

}  // namespace

Status CheckNameLength(const std::string& path) {
  const std::size_t length = FileNamePart(path).size();
  errno = 0;
  const long most = ::pathconf(FolderOf(path).c_str(), _PC_NAME_MAX);
  if (most > 0 && length > static_cast<std::size_t>(most))
    return Status::Failure(Reason("cannot create", path, ENAMETOOLONG), ENAMETOOLONG);
  return {};
}

std::string SaveDestination(const std::string& target) {
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) return target;
  int error = 0;
  std::string destination = FinalLinkTarget(target, error);
  // A link the kernel follows to a file that has no name on this path (a
  // /proc descriptor link to a deleted file): that file itself.
  if (destination.empty() || (exists && !Exists(destination))) return target;
  return destination;
}

SafeFileWriter::~SafeFileWriter() { Discard(); }

void SafeFileWriter::Fail(std::string_view what, int error) {
  if (!error_.empty()) return;
  error_ = Reason(what, target_, error);
  systemError_ = error;
}

void SafeFileWriter::Discard() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  buffer_.clear();
  // A nameless file goes with its descriptor.
  if (!inPlace_ && !nameless_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  nameless_ = false;
  registration_.reset();
}

int SafeFileWriter::OpenTemporary(mode_t keptMode, bool keepMode) {
  const std::string folder = FolderOf(destination_);
  if (temporaries_ == TemporaryFiles::Nameless) {
    // Any refusal (a file system or kernel without such files among them) leaves the named way to try and report.
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      nameless_ = true;
      if (keepMode) ::fchmod(fd, keptMode);
      return fd;
    }
  }
  NewTemporaryFile created = CreateTemporaryFileIn(folder);
  if (created.Descriptor < 0) {
    Fail("cannot create", created.Error);
    return -1;
  }
  temporary_ = std::move(created.Path);
  registration_ = std::move(created.Registration);
  if (keepMode) ::fchmod(created.Descriptor, keptMode);
  return created.Descriptor;
}

Status SafeFileWriter::Open(const std::string& target, SaveTarget kind) {
  Discard();
  target_ = target;
  error_.clear();
  systemError_ = 0;
  kind_ = kind;
  inPlace_ = false;
  replacesLink_ = false;
  if (target.empty()) return Status::Failure("cannot create a file without a name");

  std::string destination = target;
  struct stat existing {};
  bool keepMode = false;  // a replaced regular file keeps its permissions
  if (kind == SaveTarget::NewEntry) {
    // Whatever is there stays: the file system refuses the name at Commit.
  } else if (kind == SaveTarget::FolderEntry) {
    // The entry itself, never what a link there names.
    if (::lstat(target.c_str(), &existing) == 0) {
      if (S_ISDIR(existing.st_mode)) {
        Fail("cannot create", EISDIR);
        return Problem();
      }
      replacesLink_ = S_ISLNK(existing.st_mode);
      keepMode = S_ISREG(existing.st_mode);
    }
  } else if (::stat(target.c_str(), &existing) == 0) {
    inPlace_ = !S_ISREG(existing.st_mode);
    if (!inPlace_) {
      destination = SaveDestination(target);
      // A link the kernel follows to a file with no name of its own (a
      // descriptor link to a deleted file) leaves nothing to rename over.
      struct stat entry {};
      if (destination == target && ::lstat(target.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) inPlace_ = true;
    }
    keepMode = !inPlace_;
  } else {
    // No file there, or a link to no file yet: the file the link names is created and the link stays.
    int error = 0;
    destination = FinalLinkTarget(target, error);
    if (destination.empty()) {
      Fail("cannot create", error);
      return Problem();
    }
  }

  int fd = -1;
  if (inPlace_) {
    fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      Fail("cannot create", errno);
      return Problem();
    }
    temporary_ = target;
  } else {
    // A new entry's name too long is refused as it is made: its work is done before it is saved.
    if (Status fits = kind == SaveTarget::NewEntry ? Status() : CheckNameLength(destination); !fits) {
      Fail("cannot create", fits.SystemError);
      return Problem();
    }
    destination_ = destination;
    fd = OpenTemporary(existing.st_mode & 07777, keepMode);
    if (fd < 0) return Problem();
  }
  descriptor_ = fd;
  return {};
}

void SafeFileWriter::WriteOut(std::string_view bytes) {
  while (!bytes.empty() && !Failed()) {
    const ssize_t wrote = ::write(descriptor_, bytes.data(), bytes.size());
    if (wrote >= 0)
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
    else if (errno != EINTR)
      Fail("cannot write", errno);
  }
}

void SafeFileWriter::Flush() {
  WriteOut(std::string_view(buffer_.data(), buffer_.size()));
  buffer_.clear();
}

void SafeFileWriter::Write(std::string_view bytes) {
  if (descriptor_ < 0 || Failed() || bytes.empty()) return;
  if (buffer_.size() + bytes.size() > kBufferSize) Flush();
  // Big pieces go out as they are.
  if (bytes.size() >= kBufferSize)
    WriteOut(bytes);
  else
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void SafeFileWriter::Write(std::span<const std::uint8_t> bytes) {
  Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Status SafeFileWriter::Commit() {
  if (descriptor_ < 0) {
    if (error_.empty()) error_ = "cannot write " + target_ + ": not open";
    Discard();
    return Problem();
  }
  Flush();
  bool madeName = false;  // the destination is a name this save made where none was
  if (!Failed() && nameless_) {
    // The kernel makes the name only where none is: nothing there is replaced, even for a moment.
    const int error = LinkDescriptor(descriptor_, destination_);
    madeName = error == 0;
    if (error == EEXIST && kind_ != SaveTarget::NewEntry) {
      // Taken: the file gets a temporary name beside it, renamed over it below.
      LinkedTemporaryName named = LinkTemporaryName(descriptor_, FolderOf(destination_));
      if (named.Error != 0) Fail("cannot replace", named.Error);
      temporary_ = std::move(named.Path);
      registration_ = std::move(named.Registration);
      nameless_ = false;
    } else if (error != 0) {
      Fail(error == EEXIST ? "cannot create" : "cannot replace", error);
    }
  }
  const int closed = ::close(descriptor_);
  const int closeError = errno;
  descriptor_ = -1;
  if (closed != 0 && !Failed()) {
    Fail("cannot write", closeError);
    if (madeName) ::unlink(destination_.c_str());  // its bytes may not all have reached the file
  }
  if (!Failed() && !inPlace_ && !madeName) {
    if (const int error = NameNamed(); error != 0) Fail(error == EEXIST ? "cannot create" : "cannot replace", error);
  }
  if (Failed()) {
    Discard();
    return Problem();
  }
  nameless_ = false;
  temporary_.clear();
  registration_.reset();
  return {};
}

int SafeFileWriter::NameNamed() {
  if (kind_ != SaveTarget::NewEntry) return std::rename(temporary_.c_str(), destination_.c_str()) == 0 ? 0 : errno;
  if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, destination_.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without that rename: a second link is made only where no name is.
  if (::link(temporary_.c_str(), destination_.c_str()) == 0) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
    return 0;
  }
  if (errno != EPERM && errno != EOPNOTSUPP) return errno;
  // Nor links: the one way left looks before it renames.
  if (Exists(destination_)) return EEXIST;
  return std::rename(temporary_.c_str(), destination_.c_str()) == 0 ? 0 : errno;
}

Status SaveFile(const std::string& target, std::span<const std::uint8_t> bytes) {
  SafeFileWriter writer;
  if (Status opened = writer.Open(target); !opened) return opened;
  writer.Write(bytes);
  return writer.Commit();
}

Status CheckCanSave(const std::string& target) {
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
    if (::access(target.c_str(), W_OK) != 0) {
      const int error = errno;
      return Status::Failure(Reason("cannot create", target, error), error);
    }
    return {};
  }
  SafeFileWriter writer;
  return writer.Open(target);  // dropped unused: the temporary file goes again
}

bool FileHoldsBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
      static_cast<std::uint64_t>(named.st_size) != bytes.size())
    return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat opened {};
  bool same = ::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
              S_ISREG(opened.st_mode);
  // One byte more than expected is asked for: a file that grew is no match.
  std::vector<std::uint8_t> held(bytes.size() + 1);
  std::size_t got = 0;
  while (same && got < held.size()) {
    const ssize_t n = ::read(fd, held.data() + got, held.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return same && got == bytes.size() && std::equal(bytes.begin(), bytes.end(), held.begin());
}

}  // namespace velmarine::io
