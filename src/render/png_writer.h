#pragma once

#include <string>

#include "render/picture.h"

namespace velmarine {

// The outcome of saving a picture; Error says why a save failed.
struct PngSaveResult {
  std::string Error;  // empty on success
  bool Ok() const { return Error.empty(); }
  explicit operator bool() const { return Ok(); }
};

// Saves the picture as a 24-bit RGB PNG without alpha, pixels unchanged. The
// file is written under a temporary name beside the target and renamed over
// it only when complete, so a failed save leaves any earlier file intact.
PngSaveResult SavePng(const Picture& picture, const std::string& path);

}  // namespace velmarine
