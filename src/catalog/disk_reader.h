#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalog/disk_record.h"
#include "disk/disk_loader.h"

namespace velmarine::catalog {

// Reads disks whole for the catalogue: the listing through the loader, and
// the content hash of every byte of the image on the way.
class DiskReader {
 public:
  DiskReader();
  ~DiskReader();
  DiskReader(const DiskReader&) = delete;
  DiskReader& operator=(const DiskReader&) = delete;

  // A disk file of its own. Fills record's facts from the disk (not Path or
  // Holder, which the caller sets).
  disk::LoadOutcome ReadFile(const std::string& path, DiskRecord& record);

  // The disks inside one archive, in one pass over it: the members named
  // in wanted (paths inside); each read is handed to done with its outcome.
  // Members not found end with NotFound; when the archive fails on the way,
  // the members left end with its reason, false is returned and error says why.
  struct MemberRead {
    std::string Inner;
    disk::LoadOutcome Outcome = disk::LoadOutcome::NotFound;
  };
  // done returns false to stop the pass (an interrupt). A member read well
  // is in Current() while done runs.
  bool ReadArchive(const std::string& archive, const std::vector<std::string>& wanted, std::string& error,
                   const std::function<bool(const MemberRead&)>& done);
  DiskRecord& Current() { return current_; }

 private:
  struct State;
  disk::LoadOutcome Finish(const std::string& path, bool hashedWhole, DiskRecord& record);

  std::unique_ptr<State> state_;
  DiskRecord current_;
};

}  // namespace velmarine::catalog
