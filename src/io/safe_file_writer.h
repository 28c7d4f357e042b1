#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "io/live_temporary_files.h"
#include "io/status.h"

namespace velmarine::io {

// Saves a file so that a failure never costs the earlier one: the bytes go to
// a temporary file beside the target (".vlmrn-XXXXXX" in the target's folder,
// whatever the target's name), which Commit flushes and renames over the
// target. Until then the target keeps its earlier contents; a failed save, or
// a writer dropped without Commit, removes the temporary file, so nothing
// partial remains. A replaced file keeps its permissions; a new one gets the
// usual ones (0666 less the umask).
//
// What happens at the target depends on who named it (SaveTarget):
// - a file the user named: a target that exists and is no regular file (a
//   device such as /dev/null, a pipe, a socket, /dev/stdout) is written in
//   place, as a rename would replace it; a symbolic link is written through:
//   the temporary file goes beside the file the link finally names and is
//   renamed over that file, so the link stays (a link to no file yet creates
//   that file);
// - a file the program names in a folder it fills (a PNG per disk): the
//   folder's entry itself is replaced, whatever it is; a symbolic link found
//   there is replaced, never followed, so a link planted in a shared folder
//   cannot make the program overwrite the file it names.
// A name longer than its folder takes (NAME_MAX) fails at Open, before any
// work, rather than at the rename.
//
// The first failure is kept: later writes do nothing and Commit reports it.
enum class SaveTarget {
  Named,        // the user named the file
  FolderEntry,  // the program named the file in a folder it fills
};

class SafeFileWriter {
 public:
  SafeFileWriter() = default;
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Creates the temporary file for target. A failure reads "cannot create <target>: <reason>".
  Status Open(const std::string& target, SaveTarget kind = SaveTarget::Named);
  // Appends bytes; failures show in Commit (and in Failed()).
  void Write(std::string_view bytes);
  void Write(std::span<const std::uint8_t> bytes);
  // Flushes, closes and renames the file over the target. A failure reads
  // "cannot write <target>: <reason>" and leaves the target as it was.
  Status Commit();

  bool Failed() const { return !error_.empty(); }
  // The first failure so far ("cannot write <target>: <reason>"), or success.
  Status Problem() const { return Status::Failure(error_, systemError_); }
  const std::string& Target() const { return target_; }
  // The file being written (the target itself when written in place).
  const std::string& TemporaryPath() const { return temporary_; }
  // FolderEntry: the target was a symbolic link, which Commit replaces (its file stays as it was).
  bool ReplacesLink() const { return replacesLink_; }

 private:
  void Fail(std::string_view what, int error);
  void Discard();

  std::string target_;       // where the file ends up
  std::string temporary_;    // where it is written; equals target_ in place
  std::string destination_;  // what the temporary file is renamed to: the target, or the file its link names
  bool inPlace_ = false;
  bool replacesLink_ = false;
  std::FILE* file_ = nullptr;
  std::unique_ptr<LiveTemporaryFile> registration_;
  std::string error_;
  int systemError_ = 0;
};

// Writes all bytes to target through a SafeFileWriter.
Status SaveFile(const std::string& target, std::span<const std::uint8_t> bytes);

// Whether a save to target can begin, tried before long work that ends in
// one: the name is checked against its folder's NAME_MAX and the temporary
// file is created beside the file a save would replace and removed again. A
// device or pipe is only checked for permission (opening a pipe would be
// taken as a writer by its reader). Changes nothing.
Status CheckCanSave(const std::string& target);

// The file a save of a named target ends in: the target, or for a symbolic
// link the file it finally names (which may not exist yet). Two outputs whose
// destinations are one file would overwrite each other.
std::string SaveDestination(const std::string& target);

// Whether the last part of path fits its folder (pathconf NAME_MAX); a
// failure reads "cannot create <path>: File name too long".
Status CheckNameLength(const std::string& path);

}  // namespace velmarine::io
