#include "archive/archive_disk_source.h"

#include <sys/stat.h>

#include <unordered_map>

#include "archive/archive_name.h"

namespace velmarine::archive {

using disk::FormatToRead;
using disk::ImageRegion;
using disk::KeepListedBytes;
using disk::LoadOutcome;

namespace {

// A hard link's data is that of the file its target named where the link
// stands: the member whose data the target had then, through the links before
// it (c to b to a reads a), as tar extracts them. One pass up to the link finds
// that member, another reads it, so that the pass in hand keeps its place.
LoadOutcome ReadHardLinkTarget(const std::string& archive, std::size_t link, const std::string& target,
                               ImageRegion& region) {
  std::size_t source = 0;
  {
    ArchiveReader reader(archive);
    std::unordered_map<std::string, std::size_t> dataOf;  // by path: the member whose data it names
    ArchiveMember member;
    for (std::size_t at = 0; at < link && reader.Next(member); ++at) {
      const auto linked = member.HardLinkTarget.empty() ? dataOf.end() : dataOf.find(member.HardLinkTarget);
      if (linked != dataOf.end() && member.Size <= 0)
        dataOf.insert_or_assign(member.Path, linked->second);
      else if (member.RegularFile && (member.HardLinkTarget.empty() || member.Size > 0))
        dataOf.insert_or_assign(member.Path, at);
      else
        dataOf.erase(member.Path);
    }
    if (reader.Failed()) return LoadOutcomeOf(reader.ReadState());
    const auto found = dataOf.find(target);
    if (found == dataOf.end()) return LoadOutcome::Unreadable;
    source = found->second;
  }
  ArchiveReader reader(archive);
  ArchiveMember member;
  for (std::size_t at = 0; reader.Next(member); ++at)
    if (at == source) return LoadOutcomeOf(reader.ReadMember(member, region));
  return reader.Failed() ? LoadOutcomeOf(reader.ReadState()) : LoadOutcome::Unreadable;
}

}  // namespace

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
  std::size_t Members = 0;  // the members the reader has gone past
  bool Ended = false;

  bool Is(const std::string& path, const struct stat& st) const {
    return Path == path && Device == st.st_dev && Inode == st.st_ino && Size == st.st_size &&
           Modified.tv_sec == st.st_mtim.tv_sec && Modified.tv_nsec == st.st_mtim.tv_nsec;
  }
};

ArchiveDiskSource::ArchiveDiskSource() = default;
ArchiveDiskSource::~ArchiveDiskSource() = default;

void ArchiveDiskSource::Expect(std::span<const std::string> paths) {
  expected_.clear();
  held_.clear();
  for (const std::string& path : paths)
    if (MayNameArchiveMember(path)) ++expected_[path];
}

bool ArchiveDiskSource::TakeHeld(const std::string& path, ImageRegion& region, LoadOutcome& outcome) {
  const auto found = held_.find(path);
  if (found == held_.end()) return false;
  HeldDisk& held = found->second.front();
  region = std::move(*held.Region);
  outcome = held.Outcome;
  found->second.pop_front();
  if (found->second.empty()) held_.erase(found);
  return true;
}

std::unique_ptr<ArchiveDiskSource::OpenArchive> ArchiveDiskSource::Open(const std::string& archive,
                                                                        const struct stat& st) {
  ++passes_;
  auto open = std::make_unique<OpenArchive>();
  open->Path = archive;
  open->Device = st.st_dev;
  open->Inode = st.st_ino;
  open->Size = st.st_size;
  open->Modified = st.st_mtim;
  open->Reader = std::make_unique<ArchiveReader>(archive);
  return open;
}

LoadOutcome ArchiveDiskSource::ReadRegion(const std::string& path, ImageRegion& region) {
  if (LoadOutcome held = LoadOutcome::NotFound; TakeHeld(path, region, held)) return held;
  const std::optional<ArchiveDiskPath> split = SplitArchiveDiskPath(path);
  if (!split) return LoadOutcome::NotFound;
  struct stat st {};
  if (::stat(split->Archive.c_str(), &st) != 0) return LoadOutcome::NotFound;

  const bool reusable = open_ && open_->Is(split->Archive, st) && !open_->Reader->Failed() && !open_->Ended;
  if (!reusable) {
    open_ = Open(split->Archive, st);
    return WalkTo(*open_, split->Inner, region);
  }
  // A name the pass has gone by may come again further on (a second member
  // of that name); when it does not, the archive starts again.
  const bool passed = open_->Passed.contains(split->Inner);
  const LoadOutcome outcome = WalkTo(*open_, split->Inner, region);
  if (outcome != LoadOutcome::NotFound || !passed) return outcome;
  open_ = Open(split->Archive, st);
  return WalkTo(*open_, split->Inner, region);
}

LoadOutcome ArchiveDiskSource::WalkTo(OpenArchive& open, const std::string& inner, ImageRegion& region) {
  ArchiveMember member;
  while (open.Reader->Next(member)) {
    ++open.Members;
    open.Passed.insert(member.Path);
    if (expected_.empty() && member.Path != inner) continue;
    const std::string path = ArchiveDiskName(open.Path, member.Path);
    const auto expected = expected_.find(path);
    const bool keep = expected != expected_.end() && expected->second > 0;
    if (keep) --expected->second;
    if (member.Path == inner) return Read(open, member, region);
    if (!keep) continue;
    HeldDisk held{std::make_unique<ImageRegion>()};
    held.Region->Reset(FormatToRead(member.Path));
    held.Outcome = Read(open, member, *held.Region);
    // A disk held for later keeps only what its listing reads, not its whole image.
    if (held.Outcome == LoadOutcome::Loaded) KeepListedBytes(*held.Region);
    held_[path].push_back(std::move(held));
  }
  if (open.Reader->Failed()) return LoadOutcomeOf(open.Reader->ReadState());
  open.Ended = true;
  return LoadOutcome::NotFound;
}

LoadOutcome ArchiveDiskSource::Read(OpenArchive& open, const ArchiveMember& member, ImageRegion& region) {
  if (member.Directory) return LoadOutcome::IsDirectory;
  if (!member.RegularFile) return LoadOutcome::Unreadable;
  if (!member.HardLinkTarget.empty() && member.Size <= 0)
    return ReadHardLinkTarget(open.Path, open.Members - 1, member.HardLinkTarget, region);
  return LoadOutcomeOf(open.Reader->ReadMember(member, region));
}

}  // namespace velmarine::archive
