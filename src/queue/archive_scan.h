#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/status.h"
#include "queue/process_queue.h"

namespace velmarine::archive {
enum class ArchiveType : std::uint8_t;
}  // namespace velmarine::archive

namespace velmarine::queue {

// Adds the disks inside an archive: its members named as disk images
// (IsDiskImageName: the format table's extensions, any case) of
// more than 0 bytes, in the archive's order, each named archive + "/" + its
// path inside. A disk queued already is not queued again, but a second member
// of the same path in this archive is queued again (and named in
// DuplicateMembers: by name only the first can be asked for). A disk member
// that cannot be read whatever the reader (a tar hard link to no file before
// it) is passed over and named in PassedOver. An archive that cannot be read
// adds nothing and says why.
struct ArchiveScanOutcome {
  std::size_t Added = 0;
  std::size_t Disks = 0;                      // the disks it holds, queued already or not
  bool RefusedFull = false;                   // the queue filled up; the rest was not added
  io::Status Read;                            // failed: "damaged archive (...)" or "encrypted archive"
  std::vector<std::string> DuplicateMembers;  // paths inside that more than one disk has, once each
  struct PassedOverMember {
    std::string Disk;  // named as the queue names it: the archive, "/", the path inside
    std::string Why;   // "a hard link to x.d64, which no member before it holds"
  };
  std::vector<PassedOverMember> PassedOver;
};
// The archive is read as the type its name claims (ArchiveType), which the
// caller has from classifying the path once.
ArchiveScanOutcome AddArchive(DiskSink& queue, const std::string& archive, velmarine::archive::ArchiveType type,
                              QueueObserver& observer = NullQueueObserver());

}  // namespace velmarine::queue
