#pragma once

#include <string>

#include "disk/disk_loader.h"
#include "disk/image_region.h"

namespace velmarine {

// Where the loader finds disks that are not files of their own, such as the
// disks inside archives.
class DiskImageSource {
 public:
  virtual ~DiskImageSource() = default;
  // Reads the region of the disk named path into a cleared region. NotFound
  // when this source holds no such disk.
  virtual LoadOutcome ReadRegion(const std::string& path, ImageRegion& region) = 0;
};

}  // namespace velmarine
