#include "export/disk_files.h"

#include <sys/stat.h>

namespace velmarine {

bool DiskFiles::Contains(const std::string& path) {
  struct stat output {};
  if (::stat(path.c_str(), &output) != 0) return false;
  if (!ids_) {
    ids_.emplace();
    for (const std::string& disk : disks_) {
      struct stat st {};
      if (::stat(disk.c_str(), &st) == 0) ids_->insert({st.st_dev, st.st_ino});
    }
  }
  return ids_->contains({output.st_dev, output.st_ino});
}

}  // namespace velmarine
