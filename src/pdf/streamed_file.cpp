/*
 * Writes a PDF to its target, opening the file only at the first write or at Commit. Image data
 * can be put aside in a nameless scratch file in the same folder with Spill and copied back in 256
 * KiB pieces with WriteSpilled. error_ keeps the first failure and storage_ the first storage
 * failure. written_ advances by every byte asked for, even when nothing reaches the file. Commit
 * returns the first recorded error, or the target file's own commit result.
 */
#include "pdf/detail/streamed_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace velmarine::pdf {

using io::Status;

namespace {

constexpr std::size_t kCopyChunk = 256 * 1024;

std::string FolderOf(const std::string& path) {
  // For example, "out/a.pdf" gives "out", "/a.pdf" gives "/" and "a.pdf" gives ".".
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A file without a name in the folder: O_TMPFILE where the file system has
// it, else a created file that is unlinked at once.
int NamelessFileIn(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string pattern = folder + "/.vlmrn-XXXXXX";
  fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  // Unlinking right away removes the name; the open descriptor keeps the data until it is closed.
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

}  // namespace

PdfStreamedFile::PdfStreamedFile(std::string target) : target_(std::move(target)) {}

PdfStreamedFile::~PdfStreamedFile() {
  if (scratch_ >= 0) ::close(scratch_);
}

void PdfStreamedFile::Fail(Status failure) {
  // Only the first failure of each kind is kept; later failures are dropped.
  if (storage_.Ok() && failure.StorageFailed()) storage_ = failure;
  if (error_.Ok()) error_ = std::move(failure);
}

bool PdfStreamedFile::EnsureOpen() {
  if (!opened_) {
    // The flag is set before trying, so a failed open is not retried; every later Write then skips
    // the file.
    opened_ = true;
    if (Status status = file_.Open(target_); !status) Fail(std::move(status));
  }
  return error_.Ok();
}

void PdfStreamedFile::Write(std::span<const std::uint8_t> bytes) {
  written_ += static_cast<std::int64_t>(bytes.size());
  if (EnsureOpen()) file_.Write(bytes);
}

bool PdfStreamedFile::EnsureScratch() {
  if (!scratchTried_) {
    // As with opening, a scratch file that cannot be made is tried for only once.
    scratchTried_ = true;
    scratch_ = NamelessFileIn(FolderOf(target_));
  }
  return scratch_ >= 0;
}

std::int64_t PdfStreamedFile::Spill(std::span<const std::uint8_t> bytes) {
  if (!EnsureScratch()) return -1;
  const std::int64_t position = scratchSize_;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(scratch_, bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(position + static_cast<std::int64_t>(done)));
    // An interrupted call has written nothing, so the same range is retried.
    if (n < 0 && errno == EINTR) continue;
    // A full disk: what was put aside so far stays readable, this block stays with the caller.
    if (n <= 0) {
      // A write that returns 0 bytes counts as a full disk. Only storage_ is set, not error_, so
      // the document can still succeed with the block kept in memory.
      const int error = n < 0 ? errno : ENOSPC;
      Status failure = Status::Failure("cannot write " + target_ + ": " + std::strerror(error), error);
      if (storage_.Ok() && failure.StorageFailed()) storage_ = std::move(failure);
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  // The size grows only after a full write, so a block that failed partway is overwritten by the
  // next spill.
  scratchSize_ += static_cast<std::int64_t>(bytes.size());
  return position;
}

void PdfStreamedFile::WriteSpilled(std::int64_t position, std::int64_t length) {
  if (length <= 0) return;
  if (scratch_ < 0 || position < 0 || position + length > scratchSize_) {
    Fail(Status::Failure("cannot write " + target_ + ": image data put aside is missing"));
    // Counting the missing bytes keeps written_ equal to what the document expects to have
    // written.
    written_ += length;
    return;
  }
  if (copyBuffer_.empty()) copyBuffer_.resize(kCopyChunk);
  while (length > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(length, kCopyChunk));
    const ssize_t n = ::pread(scratch_, copyBuffer_.data(), want, static_cast<off_t>(position));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : 0;
      Fail(Status::Failure("cannot write " + target_ +
                               ": cannot read back image data: " + (n < 0 ? std::strerror(error) : "file cut short"),
                           error));
      written_ += length;
      return;
    }
    // Each piece goes through Write, so it is counted and opens the target if needed.
    Write({copyBuffer_.data(), static_cast<std::size_t>(n)});
    position += n;
    length -= n;
  }
}

Status PdfStreamedFile::Commit() {
  // Opening here first means a document with nothing written still creates its target.
  EnsureOpen();
  if (!error_.Ok()) return error_;
  return file_.Commit();
}

}  // namespace velmarine::pdf
