#include "export/disk_files.h"

#include <sys/stat.h>

#include <unordered_set>

#include "archive/archive_name.h"

namespace velmarine {

std::string_view DiskFiles::Refusal(const std::string& path) {
  struct stat output {};
  if (::stat(path.c_str(), &output) != 0) return {};
  if (!ids_) {
    ids_.emplace();
    std::unordered_set<std::string> archives;  // a zip of thousands of disks is looked up once
    for (const std::string& disk : disks_) {
      struct stat st {};
      if (::stat(disk.c_str(), &st) == 0) {
        ids_->insert({st.st_dev, st.st_ino});
      } else if (const auto inside = SplitArchiveDiskPath(disk);
                 inside && archives.insert(inside->Archive).second && ::stat(inside->Archive.c_str(), &st) == 0) {
        archiveIds_.insert({st.st_dev, st.st_ino});
      }
    }
  }
  const FileId id{output.st_dev, output.st_ino};
  if (ids_->contains(id)) return kOutputIsADisk;
  if (archiveIds_.contains(id)) return kOutputIsAnArchive;
  return {};
}

}  // namespace velmarine
