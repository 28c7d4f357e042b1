#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmarine::exporting {

// The disks of an export as files, so that an output about to replace one of
// them, or an archive they come from ("a.zip" for "a.zip/x.d64"), is
// recognised whatever name or link leads to it. The disks are looked up only
// when an output that already exists is asked about: a new file can be none
// of them.
class DiskFiles {
 public:
  explicit DiskFiles(const std::vector<std::string>& disks) : disks_(disks) {}

  // True when path names an existing file that is one of the disks or an archive they come from.
  bool Contains(const std::string& path) { return !Refusal(path).empty(); }
  // Why an output to path would destroy a disk (kOutputIsADisk or
  // kOutputIsAnArchive); empty when it would not.
  std::string_view Refusal(const std::string& path);

  // Why an output to path would destroy an archive the disks come from
  // (kOutputIsAnArchive); empty when it would not. Looks up each archive
  // once, the disks themselves not at all.
  std::string_view ArchiveRefusal(const std::string& path) const;

 private:
  using FileId = std::pair<dev_t, ino_t>;

  const std::vector<std::string>& disks_;
  std::optional<std::set<FileId>> ids_;
  std::set<FileId> archiveIds_;
};

// The reason an output is refused when it is one of the disks.
inline constexpr std::string_view kOutputIsADisk = "it is one of the disks to export";
// The reason an output is refused when disks to export come from it.
inline constexpr std::string_view kOutputIsAnArchive = "it is an archive the disks to export come from";

}  // namespace velmarine::exporting
