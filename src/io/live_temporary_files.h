#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace velmarine::io {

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

// A new file under a fresh temporary name in a folder, registered before it
// exists, so that an interrupt at any moment leaves nothing behind.
struct NewTemporaryFile {
  int Descriptor = -1;  // open for writing; -1 when no file could be created
  int Error = 0;        // the system's reason when none could be created
  std::string Path;     // "<folder>/.vlmrn-XXXXXX"
  std::unique_ptr<LiveTemporaryFile> Registration;
};

// Creates "<folder>/.vlmrn-" + six random letters and digits exclusively
// (never an existing file), with the given permissions less the umask.
NewTemporaryFile CreateTemporaryFileIn(const std::string& folder, mode_t mode = 0666);

// Gives the file open as fd (a nameless one, O_TMPFILE) the name path, only
// where no file has it. 0, or the system's reason (EEXIST when taken).
int LinkDescriptor(int fd, const std::string& path);

// A file open as fd linked under a fresh temporary name in a folder,
// registered before the name exists.
struct LinkedTemporaryName {
  int Error = 0;     // the system's reason when no name could be made
  std::string Path;  // "<folder>/.vlmrn-XXXXXX"
  std::unique_ptr<LiveTemporaryFile> Registration;
};
LinkedTemporaryName LinkTemporaryName(int fd, const std::string& folder);

// The prefix of every temporary file name the program makes.
inline constexpr const char* kTemporaryNamePrefix = ".vlmrn-";

// Deletes every registered temporary file. Async-signal-safe: meant for a
// signal handler that then ends the program.
void RemoveLiveTemporaryFiles() noexcept;

}  // namespace velmarine::io
