#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <deque>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "archive/archive_reader.h"
#include "disk/disk_image_source.h"

namespace velmarine::archive {

// Reads the disks inside archives for the loader, by name
// ("games.zip/Elite/elite.d64"). The archive last used stays open: disks
// asked for in the archive's order (as a scan queues them) are read in one
// pass. The disks announced by Expect (a run of a queue, in any order) are
// read in one pass too: each one met on the way to the disk asked for is read
// then, and only its region is kept until it is asked for, so memory stays
// bounded by the run. Asking for a disk the pass has gone by and did not keep
// starts the archive again. A second member of the same name is read when the
// name is asked for again while the pass is between the two.
class ArchiveDiskSource : public disk::DiskImageSource {
 public:
  ArchiveDiskSource();
  ~ArchiveDiskSource() override;

  disk::LoadOutcome ReadRegion(const std::string& path, disk::ImageRegion& region) override;
  void Expect(std::span<const std::string> paths) override;

  // How many times an archive was opened and read from its start.
  std::size_t Passes() const { return passes_; }

 private:
  struct OpenArchive;
  struct HeldDisk {
    std::unique_ptr<disk::ImageRegion> Region;
    disk::LoadOutcome Outcome = disk::LoadOutcome::NotFound;
  };

  std::unique_ptr<OpenArchive> Open(const std::string& archive, const struct stat& st);
  disk::LoadOutcome WalkTo(OpenArchive& open, const std::string& inner, disk::ImageRegion& region);
  disk::LoadOutcome Read(OpenArchive& open, const ArchiveMember& member, disk::ImageRegion& region);
  // Takes a held disk of the name when there is one.
  bool TakeHeld(const std::string& path, disk::ImageRegion& region, disk::LoadOutcome& outcome);

  std::unique_ptr<OpenArchive> open_;
  std::unordered_map<std::string, std::size_t> expected_;  // announced paths: how many more to keep
  std::unordered_map<std::string, std::deque<HeldDisk>> held_;
  std::size_t passes_ = 0;
};

}  // namespace velmarine::archive
