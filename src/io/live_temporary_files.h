#pragma once

#include <string>

namespace velmarine {

// Registers a temporary file for as long as this object lives, so that
// RemoveLiveTemporaryFiles can delete it when the program is interrupted.
// Registration is best effort: paths beyond the register's capacity or too
// long for it are not held (the file is still removed in the normal way).
class LiveTemporaryFile {
 public:
  explicit LiveTemporaryFile(const std::string& path);
  ~LiveTemporaryFile();
  LiveTemporaryFile(const LiveTemporaryFile&) = delete;
  LiveTemporaryFile& operator=(const LiveTemporaryFile&) = delete;

 private:
  int slot_ = -1;
};

// Deletes every registered temporary file. Async-signal-safe: meant for a
// signal handler that then ends the program.
void RemoveLiveTemporaryFiles() noexcept;

}  // namespace velmarine
