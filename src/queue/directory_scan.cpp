#include "queue/directory_scan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "archive/archive_name.h"
#include "disk/image_format.h"

namespace velmarine {

namespace {

// Closes a directory listing on every way out.
class DirectoryListingHandle {
 public:
  explicit DirectoryListingHandle(const std::string& path) : dir_(::opendir(path.c_str())) {}
  ~DirectoryListingHandle() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  DirectoryListingHandle(const DirectoryListingHandle&) = delete;
  DirectoryListingHandle& operator=(const DirectoryListingHandle&) = delete;
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

class DirectoryScanner {
 public:
  DirectoryScanner(ProcessQueue& queue, QueueObserver& observer, ArchivesInScan archives)
      : queue_(queue), observer_(observer), archives_(archives) {}

  // directory ends in a separator.
  void Scan(const std::string& directory) {
    struct stat self {};
    if (::stat(directory.c_str(), &self) != 0) {
      NoteUnreadable(directory, errno);
      return;
    }
    // A folder met again (through a symbolic link) is not scanned twice, so links that loop end.
    if (!visited_.insert({self.st_dev, self.st_ino}).second) return;

    DirectoryListingHandle dir(directory);
    if (dir.get() == nullptr) {
      NoteUnreadable(directory, errno);
      return;
    }
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(dir.get());
      if (entry == nullptr) {
        if (errno != 0) NoteUnreadable(directory, errno);
        return;
      }
      if (outcome_.refusedFull || outcome_.cancelled) return;
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const std::string path = directory + name;
      struct stat st {};
      if (::stat(path.c_str(), &st) != 0) {
        // A dangling link or a file that vanished meanwhile is no loss, unless it was to be a disk.
        if (errno != ENOENT || IsDiskImageName(name)) NoteUnreadable(path, errno);
        continue;
      }
      if (S_ISDIR(st.st_mode)) {
        Scan(path + "/");
        continue;
      }
      if (!S_ISREG(st.st_mode) || st.st_size <= 0) continue;
      if (!IsDiskImageName(name)) {
        if (archives_ == ArchivesInScan::Opened && IsArchiveName(name)) ScanArchive(path);
        continue;
      }
      if (queue_.Contains(path)) {
        outcome_.cutShort.push_back({directory, path});
        return;  // queued already: the rest of this folder is left alone
      }
      if (queue_.Full()) {
        outcome_.refusedFull = true;
        return;
      }
      observer_.TitleChanged(QueueTitle(queue_.Count()));
      observer_.PumpEvents();
      if (observer_.CancelRequested()) {
        outcome_.cancelled = true;
        return;
      }
      queue_.Add(path, name);
      ++outcome_.added;
    }
  }

  ScanOutcome Outcome() const { return outcome_; }

 private:
  void NoteUnreadable(const std::string& path, int error) {
    outcome_.unreadable.push_back({path, std::strerror(error)});
  }

  void ScanArchive(const std::string& path) {
    ArchiveScanOutcome inside = AddArchive(queue_, path, observer_);
    outcome_.added += inside.added;
    outcome_.refusedFull = inside.refusedFull;
    if (!inside.error.empty()) outcome_.unreadable.push_back({path, std::move(inside.error)});
  }

  ProcessQueue& queue_;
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

ScanOutcome AddDirectory(ProcessQueue& queue, const std::string& directory, QueueObserver& observer,
                         ArchivesInScan archives) {
  DirectoryScanner scanner(queue, observer, archives);
  scanner.Scan(CollapseSeparators(directory + "/"));
  observer.TitleChanged(QueueTitle(queue.Count()));
  return scanner.Outcome();
}

}  // namespace velmarine
