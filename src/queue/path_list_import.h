#pragma once

#include <cstddef>
#include <string>

#include "queue/process_queue.h"

namespace velmarine {

// Replaces the queue with the paths of a list file: one path per line (CR LF,
// LF or CR), read as UTF-8 when valid, else as Windows-1252; a line is taken
// when it has the D64 extension and names a file of at least 100000 bytes.
// Lines are not trimmed and not checked for duplicates; rows show whole lines.
// A list that cannot be read leaves the queue as it was.
struct ImportOutcome {
  bool opened = false;
  std::string error;      // why the list could not be read
  std::size_t taken = 0;
  std::size_t skipped = 0;
  bool refusedFull = false;
};
ImportOutcome ImportPathList(ProcessQueue& queue, const std::string& listFile,
                             QueueObserver& observer = NullQueueObserver());

}  // namespace velmarine
