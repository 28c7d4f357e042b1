#pragma once

#include <span>
#include <string>

#include "disk/disk_loader.h"
#include "disk/image_region.h"

namespace velmarine::disk {

// Where the loader finds disks that are not files of their own, such as the
// disks inside archives.
class DiskImageSource {
 public:
  virtual ~DiskImageSource() = default;
  // Reads the region of the disk named path into a cleared region. NotFound
  // when this source holds no such disk.
  virtual LoadOutcome ReadRegion(const std::string& path, ImageRegion& region) = 0;
  // The disks about to be asked for, in the order they will be (a run of a
  // queue): a source may read them together, in its own order. Each call
  // replaces the last; asking for others still works.
  virtual void Expect(std::span<const std::string> /*paths*/) {}
};

}  // namespace velmarine::disk
