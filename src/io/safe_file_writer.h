#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/live_temporary_files.h"
#include "io/status.h"

namespace velmarine::io {

// Saves a file so that a failure never costs the earlier one and nothing
// partial ever shows under the file's name. The bytes go to a file without a
// name in the target's folder (O_TMPFILE), which Commit flushes and gives its
// name: the name appears with the whole file at once, and an interrupt or a
// writer dropped without Commit leaves nothing, as the file never had a name.
// Where the folder's file system has no such files (or TemporaryFiles::Named
// asks), a temporary file ".vlmrn-XXXXXX" beside the target takes its place,
// registered so that an interrupt removes it, and is renamed at Commit. Until
// Commit the target keeps its earlier contents; a failed save leaves it as it
// was. A replaced file keeps its permissions; a new one gets the usual ones
// (0666 less the umask). Nothing is synced to the device: a save is as
// durable as the file system makes a written and renamed file.
//
// What happens at the target depends on who named it (SaveTarget):
// - a file the user named: a target that exists and is no regular file (a
//   device such as /dev/null, a pipe, a socket, /dev/stdout) is written in
//   place, as a rename would replace it; a symbolic link is written through:
//   the file is made beside the file the link finally names and replaces
//   that file, so the link stays (a link to no file yet creates that file);
// - a file the program names in a folder it fills (a PNG per disk): the
//   folder's entry itself is replaced, whatever it is; a symbolic link found
//   there is replaced, never followed, so a link planted in a shared folder
//   cannot make the program overwrite the file it names;
// - a new file the program names in a folder it fills (a file taken out of a
//   disk): the name is made only if nothing has it, which the file system
//   itself decides as it makes the name; anything there (a file, a link, a
//   folder) stays as it was and Commit fails with EEXIST.
// A name longer than its folder takes (NAME_MAX) fails at Open, before any
// work, rather than at the rename.
//
// The first failure is kept: later writes do nothing and Commit reports it.
enum class SaveTarget {
  Named,        // the user named the file
  FolderEntry,  // the program named the file in a folder it fills
  NewEntry,     // the program named a new file in a folder it fills: nothing there is replaced
};

// How the file is written before it has its name.
enum class TemporaryFiles {
  Nameless,  // a file without a name (O_TMPFILE), else a named one where the file system has none
  Named,     // always a named temporary file, as on a file system without nameless files
};

class SafeFileWriter {
 public:
  explicit SafeFileWriter(TemporaryFiles temporaries = TemporaryFiles::Nameless) : temporaries_(temporaries) {}
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Creates the temporary file for target. A failure reads "cannot create <target>: <reason>".
  Status Open(const std::string& target, SaveTarget kind = SaveTarget::Named);
  // Appends bytes; failures show in Commit (and in Failed()).
  void Write(std::string_view bytes);
  void Write(std::span<const std::uint8_t> bytes);
  // Flushes and closes the file and gives it the target's name. A failure
  // reads "cannot write <target>: <reason>" ("cannot create <target>: File
  // exists" for a NewEntry whose name is taken) and leaves the target as it was.
  Status Commit();

  bool Failed() const { return !error_.empty(); }
  // The first failure so far ("cannot write <target>: <reason>"), or success.
  Status Problem() const { return Status::Failure(error_, systemError_); }
  const std::string& Target() const { return target_; }
  // The file being written (the target itself when written in place); empty
  // while it has no name.
  const std::string& TemporaryPath() const { return temporary_; }
  // Whether the file being written has no name yet (nothing shows in its folder).
  bool Nameless() const { return nameless_; }
  // FolderEntry: the target was a symbolic link, which Commit replaces (its file stays as it was).
  bool ReplacesLink() const { return replacesLink_; }

 private:
  void Fail(std::string_view what, int error);
  void Discard();
  // Opens a file for the destination_ in its folder: nameless when it can be.
  int OpenTemporary(mode_t keptMode, bool keepMode);
  // Writes the buffer out, or bytes.
  void Flush();
  void WriteOut(std::string_view bytes);
  // Gives the named temporary file the destination's name; 0 or the system's reason.
  int NameNamed();

  std::string target_;       // where the file ends up
  std::string temporary_;    // where it is written; equals target_ in place
  std::string destination_;  // the name the file ends under: the target, or the file its link names
  TemporaryFiles temporaries_ = TemporaryFiles::Nameless;
  SaveTarget kind_ = SaveTarget::Named;
  bool inPlace_ = false;
  bool nameless_ = false;
  bool replacesLink_ = false;
  int descriptor_ = -1;       // the file being written
  std::vector<char> buffer_;  // bytes not yet written: small writes go out together
  std::unique_ptr<LiveTemporaryFile> registration_;
  std::string error_;
  int systemError_ = 0;
};

// Writes all bytes to target through a SafeFileWriter.
Status SaveFile(const std::string& target, std::span<const std::uint8_t> bytes);

// Whether path names a regular file of its own (not a link) that holds
// exactly bytes: a save of them there would change nothing, and an export
// over its earlier files may leave such a file as it is.
bool FileHoldsBytes(const std::string& path, std::span<const std::uint8_t> bytes);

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
