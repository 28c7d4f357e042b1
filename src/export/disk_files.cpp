#include "export/disk_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <thread>
#include <unordered_set>

#include "archive/archive_name.h"
#include "reading/disk_runs.h"

namespace velmarine::exporting {

using archive::IsArchiveName;
using archive::SplitArchiveDiskPath;
using reading::WorkerThreads;

namespace {

// The files one share of the disks names: the disks' own, and the archives
// of the disks that are no files.
struct FoundIds {
  std::vector<std::pair<dev_t, ino_t>> Disks;
  std::vector<std::pair<dev_t, ino_t>> Archives;
};

void LookUp(const std::vector<std::string>& disks, std::size_t from, std::size_t step, FoundIds& found) {
  std::unordered_set<std::string> archives;  // a zip of thousands of disks is looked up once
  for (std::size_t i = from; i < disks.size(); i += step) {
    const std::string& disk = disks[i];
    struct stat st {};
    if (::stat(disk.c_str(), &st) == 0) {
      found.Disks.emplace_back(st.st_dev, st.st_ino);
    } else if (const auto inside = SplitArchiveDiskPath(disk);
               inside && archives.insert(inside->Archive).second && ::stat(inside->Archive.c_str(), &st) == 0) {
      found.Archives.emplace_back(st.st_dev, st.st_ino);
    }
  }
}

// Lookups of thousands of disks share the processors: each waits on the file system, not on the others.
constexpr std::size_t kDisksPerThread = 2048;

}  // namespace

std::string_view DiskFiles::ArchiveRefusal(const std::string& path) const {
  struct stat output {};
  if (::stat(path.c_str(), &output) != 0) return {};
  // Each leading part of a path named as an archive, looked up once however many disks it holds.
  std::unordered_set<std::string_view> archives;
  for (const std::string& disk : disks_) {
    const std::string_view path(disk);
    for (std::size_t slash = path.find('/', 1); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
      const std::string_view head = path.substr(0, slash);
      if (!IsArchiveName(head) || !archives.insert(head).second) continue;
      struct stat st {};
      if (::stat(std::string(head).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == output.st_dev &&
          st.st_ino == output.st_ino)
        return kOutputIsAnArchive;
    }
  }
  return {};
}

std::string_view DiskFiles::Refusal(const std::string& path) {
  struct stat output {};
  if (::stat(path.c_str(), &output) != 0) return {};
  if (!ids_) {
    const std::size_t threads = std::min<std::size_t>(WorkerThreads(), disks_.size() / kDisksPerThread + 1);
    std::vector<FoundIds> found(threads);
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t)
      helpers.emplace_back(LookUp, std::cref(disks_), t, threads, std::ref(found[t]));
    LookUp(disks_, 0, threads, found[0]);
    for (std::thread& helper : helpers) helper.join();
    ids_.emplace();
    for (const FoundIds& share : found) {
      ids_->insert(share.Disks.begin(), share.Disks.end());
      archiveIds_.insert(share.Archives.begin(), share.Archives.end());
    }
  }
  const FileId id{output.st_dev, output.st_ino};
  if (ids_->contains(id)) return kOutputIsADisk;
  if (archiveIds_.contains(id)) return kOutputIsAnArchive;
  return {};
}

}  // namespace velmarine::exporting
