#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "queue/archive_scan.h"
#include "queue/process_queue.h"
#include "queue/skip_reason.h"

namespace velmarine::queue {

// Adds the disk images of a directory tree: files whose names IsDiskImageName
// takes (the format table's extensions, any case) of more than 0 bytes,
// in the order the window's file browser lists them: a folder's sub-folders
// first (each scanned in full), then its files, each in name order
// (CompareNamesAsListed). A file queued already is passed over and counted
// (so adding a directory twice adds nothing the second time). Unreadable
// folders are skipped; a folder reached again through a link is not scanned
// twice (folders are known by device and inode). No folder is held open while
// its sub-folders are scanned, so the depth of a tree is not bounded by the
// number of files a process may open.
//
// What the scan passed over is kept in the outcome, so that a caller can say
// so: folders it could not list and entries it could not examine (no access,
// a path too long for the system, an archive that cannot be read, a disk in
// one that cannot be), and how
// many disks were queued already.
//
// With ArchivesInScan::Opened, the disks inside the archives met on the way
// are added too (see AddArchive), in the archive's order.
enum class ArchivesInScan { Skipped, Opened };
struct ScanOutcome {
  struct UnreadablePath {
    std::string Path;  // a folder, or an entry of one
    io::Status Why;    // a SkipReason: SystemError with the system's message and error, ArchiveUnreadable,
                       // or NotOfItsFormat for a disk inside that cannot be read (AddArchive's PassedOver)
  };
  std::size_t Added = 0;
  bool RefusedFull = false;  // the queue filled up; the rest was not added
  std::vector<UnreadablePath> Unreadable;
  std::size_t AlreadyQueued = 0;  // disks passed over as queued already
  struct DuplicateMember {
    std::string Archive;  // an archive met by the scan
    std::string Inner;    // a member path it holds more than once (both are queued)
  };
  std::vector<DuplicateMember> DuplicateMembers;
  bool Cancelled = false;  // the observer asked to stop; the rest was not added
};
ScanOutcome AddDirectory(DiskSink& queue, const std::string& directory, QueueObserver& observer = NullQueueObserver(),
                         ArchivesInScan archives = ArchivesInScan::Skipped);

}  // namespace velmarine::queue
