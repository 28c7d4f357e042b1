#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "queue/archive_scan.h"
#include "queue/process_queue.h"

namespace velmarine {

// Adds the disk images of a directory tree: files whose names IsDiskImageName
// takes (*.d64, *.d71, *.d81, *.g64, *.t64, any case) of more than 0 bytes,
// in the order the file system lists them, sub-folders followed. A file queued already ends the scan of its directory (so adding
// a directory twice adds nothing the second time). Unreadable folders are
// skipped; a folder reached again through a link is not scanned twice.
//
// What the scan passed over is kept in the outcome, so that a caller can say
// so: folders it could not list and entries it could not examine (no access,
// a path too long for the system, an archive that cannot be read), and
// folders whose scan a queued file ended.
//
// With ArchivesInScan::Opened, the disks inside the archives met on the way
// are added too (see AddArchive), in the archive's order.
enum class ArchivesInScan { Skipped, Opened };
struct ScanOutcome {
  struct Unreadable {
    std::string path;    // a folder, or an entry of one
    std::string reason;  // the system's reason
  };
  struct CutShort {
    std::string folder;      // ends in a separator
    std::string queuedFile;  // the file, queued already, at which its scan ended
  };
  std::size_t added = 0;
  bool refusedFull = false;  // the queue filled up; the rest was not added
  std::vector<Unreadable> unreadable;
  std::vector<CutShort> cutShort;
  bool cancelled = false;  // the observer asked to stop; the rest was not added
};
ScanOutcome AddDirectory(ProcessQueue& queue, const std::string& directory,
                         QueueObserver& observer = NullQueueObserver(),
                         ArchivesInScan archives = ArchivesInScan::Skipped);

}  // namespace velmarine
