#include "archive/archive_disk_source.h"

#include <sys/stat.h>

#include "archive/archive_name.h"

namespace velmarine {

// The archive being read, the file it was opened from (a file that changes is
// opened afresh) and the members the reader has gone past.
struct ArchiveDiskSource::OpenArchive {
  std::string Path;
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  struct timespec Modified {};
  std::unique_ptr<ArchiveReader> Reader;
  std::unordered_set<std::string> Passed;
  bool Ended = false;

  bool Is(const std::string& path, const struct stat& st) const {
    return Path == path && Device == st.st_dev && Inode == st.st_ino && Size == st.st_size &&
           Modified.tv_sec == st.st_mtim.tv_sec && Modified.tv_nsec == st.st_mtim.tv_nsec;
  }
};

ArchiveDiskSource::ArchiveDiskSource() = default;
ArchiveDiskSource::~ArchiveDiskSource() = default;

LoadOutcome ArchiveDiskSource::ReadRegion(const std::string& path, ImageRegion& region) {
  const std::optional<ArchiveDiskPath> split = SplitArchiveDiskPath(path);
  if (!split) return LoadOutcome::NotFound;
  struct stat st {};
  if (::stat(split->Archive.c_str(), &st) != 0) return LoadOutcome::NotFound;

  const bool reusable = open_ && open_->Is(split->Archive, st) && !open_->Reader->Failed() && !open_->Ended &&
                        !open_->Passed.contains(split->Inner);
  if (!reusable) {
    open_ = std::make_unique<OpenArchive>();
    open_->Path = split->Archive;
    open_->Device = st.st_dev;
    open_->Inode = st.st_ino;
    open_->Size = st.st_size;
    open_->Modified = st.st_mtim;
    open_->Reader = std::make_unique<ArchiveReader>(split->Archive);
  }
  return ReadFrom(*open_, split->Inner, region);
}

LoadOutcome ArchiveDiskSource::ReadFrom(OpenArchive& open, const std::string& inner, ImageRegion& region) {
  ArchiveMember member;
  while (open.Reader->Next(member)) {
    open.Passed.insert(member.Path);
    if (member.Path != inner) continue;
    if (member.Directory) return LoadOutcome::IsDirectory;
    if (!member.RegularFile) return LoadOutcome::Unreadable;
    return open.Reader->ReadMember(member, region);
  }
  if (open.Reader->Failed())
    return open.Reader->FailedOnEncryption() ? LoadOutcome::EncryptedArchive : LoadOutcome::DamagedArchive;
  open.Ended = true;
  return LoadOutcome::NotFound;
}

}  // namespace velmarine
