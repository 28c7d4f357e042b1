#pragma once

namespace velmarine::cli {

// On SIGINT or SIGTERM the temporary files of the saves under way are
// removed (earlier outputs stay as they were) and the program ends with
// status 128 + the signal's number: 130 or 143.
void RemoveTemporaryFilesOnInterrupt();

}  // namespace velmarine::cli
