#pragma once

#include <algorithm>
#include <thread>

namespace velmarine::cli {

// Threads for work that shares out disks or inputs: one a processor, and no
// more than a few, since file-system calls soon stop going faster.
inline unsigned WorkerThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

}  // namespace velmarine::cli
