#pragma once

#include <functional>

namespace velmarine::test {

// Runs work with the process's file-size limit set to bytes and SIGXFSZ
// ignored, so a write past the limit fails as on a full disk (even as root).
void WithFileSizeLimit(unsigned long bytes, const std::function<void()>& work);

}  // namespace velmarine::test
