#include "io/safe_file_writer.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <random>

namespace velmarine {

namespace {

constexpr std::string_view kTemporaryPrefix = ".vlmrn-";
constexpr int kNameAttempts = 100;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// "<folder>/.vlmrn-XXXXXX" with six random letters and digits.
std::string TemporaryNameIn(const std::string& folder) {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string name = folder + "/" + std::string(kTemporaryPrefix);
  for (int i = 0; i < 6; ++i) name.push_back(kAlphabet[pick(random)]);
  return name;
}

std::string Reason(std::string_view what, const std::string& path, int error) {
  return std::string(what) + " " + path + ": " + std::strerror(error);
}

}  // namespace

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

Status SafeFileWriter::Open(const std::string& target) {
  Discard();
  target_ = target;
  error_.clear();
  systemError_ = 0;
  inPlace_ = false;
  if (target.empty()) return Status::Failure("cannot create a file without a name");

  std::string destination = target;
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) inPlace_ = true;
  if (exists && S_ISREG(existing.st_mode)) {
    struct stat link {};
    if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      // Replace the file the link names, not the link.
      if (char* real = ::realpath(target.c_str(), nullptr)) {
        destination = real;
        std::free(real);
      }
    }
  }

  int fd = -1;
  if (inPlace_) {
    fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
      Fail("cannot create", errno);
      return Problem();
    }
    temporary_ = target;
  } else {
    const std::string folder = FolderOf(destination);
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
      temporary_ = TemporaryNameIn(folder);
      fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
      Fail("cannot create", errno);
      temporary_.clear();
      return Problem();
    }
    registration_ = std::make_unique<LiveTemporaryFile>(temporary_);
    if (exists) ::fchmod(fd, existing.st_mode & 07777);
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

}  // namespace velmarine
