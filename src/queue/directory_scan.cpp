#include "queue/directory_scan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "archive/path_claims.h"
#include "text/name_order.h"

namespace velmarine::queue {

using archive::ArchiveType;
using archive::ClassifyPath;
using archive::PathClaims;
using io::Status;
using text::ListedBefore;

namespace {

// A file the scan takes: a disk, or an archive of the type its name claims.
struct FolderFile {
  std::string Name;
  ArchiveType Archive = ArchiveType::None;
};

// One folder of the walk: what it holds, read in full and closed again
// before its sub-folders are entered.
struct FolderEntries {
  std::string Path;  // ends in a separator
  std::vector<std::string> Folders;
  std::vector<FolderFile> Files;  // disks, and archives when they are opened
  std::size_t NextFolder = 0;
};

// Reads a folder's names and closes it; false (errno set) when it cannot be listed in full.
bool ReadNames(const std::string& directory, std::vector<std::string>& names) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return false;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const int error = errno;
  ::closedir(dir);
  errno = error;
  return error == 0;
}

class DirectoryScanner {
 public:
  DirectoryScanner(DiskSink& queue, QueueObserver& observer, ArchivesInScan archives)
      : queue_(queue), observer_(observer), archives_(archives) {}

  // root ends in a separator.
  void Scan(const std::string& root) {
    std::vector<FolderEntries> walk;  // the folders from the root down to the one in hand
    Enter(root, walk);
    while (!walk.empty() && !Stopped()) {
      FolderEntries& folder = walk.back();
      if (folder.NextFolder < folder.Folders.size()) {
        const std::string next = folder.Path + folder.Folders[folder.NextFolder++] + "/";
        Enter(next, walk);  // may move folder
        continue;
      }
      for (const FolderFile& file : folder.Files) {
        if (Stopped()) break;
        TakeFile(folder.Path + file.Name, file);
      }
      walk.pop_back();
    }
  }

  ScanOutcome Outcome() const { return outcome_; }

 private:
  bool Stopped() const { return outcome_.RefusedFull || outcome_.Cancelled; }

  void NoteUnreadable(const std::string& path, int error) {
    outcome_.Unreadable.push_back({path, Status::Failure(SkipReason::SystemError, std::strerror(error), error)});
  }

  // Lists a folder not met before and puts it on the walk, its entries sorted as the browser lists them.
  void Enter(const std::string& directory, std::vector<FolderEntries>& walk) {
    struct stat self {};
    if (::stat(directory.c_str(), &self) != 0) {
      NoteUnreadable(directory, errno);
      return;
    }
    // A folder met again (through a symbolic link) is not scanned twice, so links that loop end.
    if (!visited_.insert({self.st_dev, self.st_ino}).second) return;
    std::vector<std::string> names;
    if (!ReadNames(directory, names)) {
      NoteUnreadable(directory, errno);
      if (names.empty()) return;  // what was read before a failure is still scanned
    }
    FolderEntries entries;
    entries.Path = directory;
    for (std::string& name : names) {
      const std::string path = directory + name;
      const PathClaims claims = ClassifyPath(name);
      struct stat st {};
      if (::stat(path.c_str(), &st) != 0) {
        // A dangling link or a file that vanished meanwhile is no loss, unless it was to be a disk.
        if (errno != ENOENT || claims.Format) NoteUnreadable(path, errno);
        continue;
      }
      if (S_ISDIR(st.st_mode)) {
        entries.Folders.push_back(std::move(name));
      } else if (S_ISREG(st.st_mode) && st.st_size > 0 &&
                 (claims.Format || (archives_ == ArchivesInScan::Opened && claims.Archive != ArchiveType::None))) {
        // A name that claims a disk format is a disk, whatever archive's end it has too.
        entries.Files.push_back({std::move(name), claims.Format ? ArchiveType::None : claims.Archive});
      }
    }
    std::sort(entries.Folders.begin(), entries.Folders.end(), ListedBefore);
    std::sort(entries.Files.begin(), entries.Files.end(),
              [](const FolderFile& a, const FolderFile& b) { return ListedBefore(a.Name, b.Name); });
    walk.push_back(std::move(entries));
  }

  void TakeFile(const std::string& path, const FolderFile& file) {
    if (file.Archive != ArchiveType::None) {
      ScanArchive(path, file.Archive);
      return;
    }
    if (queue_.Holds(path)) {
      ++outcome_.AlreadyQueued;  // passed over; the rest of the folder is still scanned
      return;
    }
    if (queue_.Full()) {
      outcome_.RefusedFull = true;
      return;
    }
    observer_.CountChanged(queue_.Count(), QueueFill::Adding);
    observer_.Advanced();
    if (observer_.CancelRequested()) {
      outcome_.Cancelled = true;
      return;
    }
    if (!queue_.Add(path, file.Name)) {  // the work the disks go to stopped
      outcome_.Cancelled = true;
      return;
    }
    ++outcome_.Added;
  }

  void ScanArchive(const std::string& path, ArchiveType type) {
    ArchiveScanOutcome inside = AddArchive(queue_, path, type, observer_);
    outcome_.Added += inside.Added;
    outcome_.RefusedFull = inside.RefusedFull;
    if (!inside.Read)
      outcome_.Unreadable.push_back(
          {path, Status::Failure(SkipReason::ArchiveUnreadable, std::move(inside.Read.Error))});
    for (std::string& inner : inside.DuplicateMembers) outcome_.DuplicateMembers.push_back({path, std::move(inner)});
    for (ArchiveScanOutcome::PassedOverMember& member : inside.PassedOver)
      outcome_.Unreadable.push_back(
          {std::move(member.Disk), Status::Failure(SkipReason::NotOfItsFormat, std::move(member.Why))});
  }

  DiskSink& queue_;
  QueueObserver& observer_;
  ArchivesInScan archives_;
  ScanOutcome outcome_;
  std::set<std::pair<dev_t, ino_t>> visited_;
};

std::string CollapseSeparators(std::string path) {
  std::string out;
  out.reserve(path.size());
  for (const char c : path) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  return out;
}

}  // namespace

ScanOutcome AddDirectory(DiskSink& queue, const std::string& directory, QueueObserver& observer,
                         ArchivesInScan archives) {
  DirectoryScanner scanner(queue, observer, archives);
  scanner.Scan(CollapseSeparators(directory + "/"));
  observer.CountChanged(queue.Count(), QueueFill::Adding);
  return scanner.Outcome();
}

}  // namespace velmarine::queue
