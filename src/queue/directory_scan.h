#pragma once

#include <cstddef>
#include <string>

#include "queue/process_queue.h"

namespace velmarine {

// Adds the D64 files of a directory tree: files named *.d64 (any case) of
// more than 0 bytes, in the order the file system lists them, sub-folders
// followed. A file queued already ends the scan of its directory (so adding
// a directory twice adds nothing the second time). Unreadable folders are
// skipped; a folder reached again through a link is not scanned twice.
struct ScanOutcome {
  std::size_t added = 0;
  bool refusedFull = false;  // the queue filled up; the rest was not added
};
ScanOutcome AddDirectory(ProcessQueue& queue, const std::string& directory,
                         QueueObserver& observer = NullQueueObserver());

}  // namespace velmarine
