#pragma once

#include <string>
#include <vector>

#include "queue/process_queue.h"
#include "queue/queue_inputs.h"

namespace velmarine::cli {

struct InputOptions {
  bool OpenArchivesInFolders = false;  // --archives: a folder's scan takes the disks inside its archives
  // False: an input named as a disk file (see NamesOnlyDiskFiles) is queued
  // as a file without looking it up. The caller then has to treat a disk that
  // turns out to be a folder, which a lookup would have scanned.
  bool LookUpDiskFileNames = true;
};

// Builds the queue the window would build from the same inputs (QueueInput
// decides for both): a disk file as a double click queues it, a directory as
// "Add Selected Dir to Queue" scans it, @FILE as "Import paths/filenames
// (txt)" reads it (appended here, not replacing), and an archive file as its
// disks, in the archive's order. A disk inside an archive is named archive +
// "/" + its path inside, and may be given so. Every other input is queued as
// a disk, so that the load names what it is in its place. What was passed
// over is named on stderr: list lines not taken, folders that could not be
// read, folders a queued file cut short, archives that could not be read.
// False when something meant to be a disk was left out, or the queue filled up.
bool QueueInputs(const std::vector<std::string>& inputs, queue::ProcessQueue& queue, InputOptions options = {});

}  // namespace velmarine::cli
