#pragma once

#include <string>

namespace velmarine::cli {

// Flushes standard output. A write that failed on the way (a full disk, a
// closed pipe) is named on stderr; false then.
bool FlushStandardOutput();

}  // namespace velmarine::cli
