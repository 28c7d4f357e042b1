#pragma once

#include <string>

#include "io/status.h"
#include "render/picture.h"

namespace velmarine {

// Saves the picture as a 24-bit RGB PNG without alpha, pixels unchanged. The
// file is saved through a SafeFileWriter, so a failed save leaves any earlier
// file intact and no partial file behind.
Status SavePng(const Picture& picture, const std::string& path);

}  // namespace velmarine
