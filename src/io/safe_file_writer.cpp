#include "io/safe_file_writer.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>

#include "io/path_parts.h"

namespace velmarine::io {

namespace {

constexpr int kMostLinksFollowed = 40;  // as the kernel does (ELOOP)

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
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!inPlace_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  registration_.reset();
}

Status SafeFileWriter::Open(const std::string& target, SaveTarget kind) {
  Discard();
  target_ = target;
  error_.clear();
  systemError_ = 0;
  inPlace_ = false;
  replacesLink_ = false;
  if (target.empty()) return Status::Failure("cannot create a file without a name");

  std::string destination = target;
  struct stat existing {};
  bool keepMode = false;  // a replaced regular file keeps its permissions
  if (kind == SaveTarget::FolderEntry) {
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
    if (Status fits = CheckNameLength(destination); !fits) {
      Fail("cannot create", fits.SystemError);
      return Problem();
    }
    NewTemporaryFile created = CreateTemporaryFileIn(FolderOf(destination));
    if (created.Descriptor < 0) {
      Fail("cannot create", created.Error);
      return Problem();
    }
    fd = created.Descriptor;
    temporary_ = std::move(created.Path);
    registration_ = std::move(created.Registration);
    if (keepMode) ::fchmod(fd, existing.st_mode & 07777);
    destination_ = destination;
  }
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    Fail("cannot write", errno);
    ::close(fd);
    Discard();
    return Problem();
  }
  return {};
}

void SafeFileWriter::Write(std::string_view bytes) {
  if (file_ == nullptr || Failed() || bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Fail("cannot write", errno);
}

void SafeFileWriter::Write(std::span<const std::uint8_t> bytes) {
  Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Status SafeFileWriter::Commit() {
  if (file_ == nullptr) {
    if (error_.empty()) error_ = "cannot write " + target_ + ": not open";
    Discard();
    return Problem();
  }
  if (std::fflush(file_) != 0 || std::ferror(file_) != 0) Fail("cannot write", errno);
  const int closed = std::fclose(file_);
  const int closeError = errno;
  file_ = nullptr;
  if (closed != 0) Fail("cannot write", closeError);
  if (!Failed() && !inPlace_ && std::rename(temporary_.c_str(), destination_.c_str()) != 0)
    Fail("cannot replace", errno);
  if (Failed()) {
    Discard();
    return Problem();
  }
  temporary_.clear();
  registration_.reset();
  return {};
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

}  // namespace velmarine::io
