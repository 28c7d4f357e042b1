#pragma once

#include <string>
#include <vector>

#include "queue/process_queue.h"

namespace velmarine::cli {

// Builds the queue the window would build from the same inputs: a disk file
// as a double click queues it, a directory as "Add Selected Dir to Queue"
// scans it, @FILE as "Import paths/filenames (txt)" reads it (appended here,
// not replacing). What was passed over is named on stderr: list lines not
// taken, folders that could not be read, folders a queued file cut short.
// False when something meant to be a disk was left out, or the queue filled up.
bool QueueInputs(const std::vector<std::string>& inputs, ProcessQueue& queue);

}  // namespace velmarine::cli
