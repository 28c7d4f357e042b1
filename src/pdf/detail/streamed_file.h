#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "io/safe_file_writer.h"
#include "io/status.h"

namespace velmarine::pdf {

// The file a document is written into while it is built, and a scratch file
// beside it that keeps image data out of memory until the data's place in the
// file comes. The file is saved safely: it is opened at the first write and
// replaces the target only at Commit; dropped without Commit, nothing of it
// remains and an earlier file is kept. The scratch file has no name, so it
// disappears with the process whatever happens.
class PdfStreamedFile {
 public:
  explicit PdfStreamedFile(std::string target);
  ~PdfStreamedFile();
  PdfStreamedFile(const PdfStreamedFile&) = delete;
  PdfStreamedFile& operator=(const PdfStreamedFile&) = delete;

  const std::string& Target() const { return target_; }

  // Appends bytes to the file. A failure is kept for Commit; the count of
  // bytes goes on all the same, so the offsets stay those of the full file.
  void Write(std::span<const std::uint8_t> bytes);
  // Bytes written so far: the offset of the next byte.
  std::int64_t Written() const { return written_; }

  // Puts bytes aside and returns where they went, or -1 when there is no
  // scratch file (the caller then keeps the bytes itself).
  std::int64_t Spill(std::span<const std::uint8_t> bytes);
  // Appends `length` bytes put aside at `position` to the file.
  void WriteSpilled(std::int64_t position, std::int64_t length);

  // Completes the file and puts it in the target's place.
  io::Status Commit();

  // The first failure of storage met so far (a full device, a file too
  // large, no room in the quota) in the file or the scratch file: the file
  // cannot be completed where it stands. Ok while there is none.
  const io::Status& StorageProblem() const { return storage_; }

 private:
  bool EnsureOpen();
  bool EnsureScratch();
  void Fail(io::Status failure);

  std::string target_;
  io::SafeFileWriter file_;
  bool opened_ = false;
  io::Status error_;
  io::Status storage_;
  std::int64_t written_ = 0;
  int scratch_ = -1;
  bool scratchTried_ = false;
  std::int64_t scratchSize_ = 0;
  std::vector<std::uint8_t> copyBuffer_;
};

}  // namespace velmarine::pdf
