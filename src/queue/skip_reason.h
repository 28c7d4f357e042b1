#pragma once

#include <string>

namespace velmarine::queue {

// Why the queue passed over a path it was given or met: code decides by the
// reason, people read the message beside it.
enum class SkipReason {
  NoDiskImageExtension,  // the name claims no disk image format
  EndsInBlank,           // the name would claim one but for the blanks it ends in
  NotFound,              // no such file, nor a disk inside an archive of that name
  IsDirectory,           // a folder, where a disk was meant
  NotRegular,            // a pipe, a device or a socket
  NotOfItsFormat,        // a size (or kind of member) its format cannot have
  SystemError,           // the file system would not say (no access, a path too long, a folder not listed)
  ArchiveUnreadable,     // a damaged or encrypted archive
};

// A path passed over: the reason, and the message that says it ("not found",
// "Permission denied", "damaged archive (...)").
struct Skip {
  SkipReason Reason = SkipReason::NotFound;
  std::string Message;
};

}  // namespace velmarine::queue
