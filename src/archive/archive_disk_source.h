#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <unordered_set>

#include "archive/archive_reader.h"
#include "disk/disk_image_source.h"

namespace velmarine {

// Reads the disks inside archives for the loader, by name
// ("games.zip/Elite/elite.d64"). The archive last used stays open: disks
// asked for in the archive's order (as a queue lists them) are read in one
// pass; asking for one the pass has gone by starts the archive again.
class ArchiveDiskSource : public DiskImageSource {
 public:
  ArchiveDiskSource();
  ~ArchiveDiskSource() override;

  LoadOutcome ReadRegion(const std::string& path, ImageRegion& region) override;

 private:
  struct OpenArchive;
  LoadOutcome ReadFrom(OpenArchive& open, const std::string& inner, ImageRegion& region);

  std::unique_ptr<OpenArchive> open_;
};

}  // namespace velmarine
