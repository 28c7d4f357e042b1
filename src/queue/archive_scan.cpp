/*
 * Queues the disk members of one archive into a DiskSink in the archive's order. Two sets last
 * across the loop: every disk path met in this archive, and those of them the queue held before
 * the scan. Observer calls come before each Add, and a full queue or a failed Add ends the loop.
 */
#include "queue/archive_scan.h"

#include <algorithm>
#include <unordered_set>

#include "archive/archive_name.h"
#include "archive/archive_reader.h"
#include "disk/disk_loader.h"
#include "disk/image_format.h"
#include "io/path_parts.h"

namespace velmarine::queue {

using archive::ArchiveDiskName;
using archive::ArchiveMember;
using archive::ArchiveMembers;
using archive::ArchiveType;
using archive::LinkWithoutTargetText;
using archive::ReadArchiveMembers;
using disk::IsDiskImageName;
using io::FileNamePart;
using io::Result;

ArchiveScanOutcome AddArchive(DiskSink& queue, const std::string& archive, ArchiveType type, QueueObserver& observer) {
  ArchiveScanOutcome outcome;
  const Result<ArchiveMembers> contents = ReadArchiveMembers(archive, type);
  if (!contents) {
    outcome.Read = contents;
    return outcome;
  }
  std::unordered_set<std::string> queuedHere;     // the disk paths met in this archive
  std::unordered_set<std::string> alreadyQueued;  // of them, those queued before the scan
  for (const ArchiveMember& member : *contents) {
    if (!member.RegularFile) continue;
    const std::string_view name = FileNamePart(member.Path);
    if (!IsDiskImageName(name)) continue;
    if (member.LinksToNothing) {
      outcome.PassedOver.push_back({ArchiveDiskName(archive, member.Path), LinkWithoutTargetText(member)});
      continue;
    }
    if (member.Size == 0) continue;
    ++outcome.Disks;
    std::string path = ArchiveDiskName(archive, member.Path);
    // insert fails for a path met earlier in this archive; each such path enters DuplicateMembers
    // once, however often it repeats.
    const bool again = !queuedHere.insert(member.Path).second;
    if (again && std::find(outcome.DuplicateMembers.begin(), outcome.DuplicateMembers.end(), member.Path) ==
                     outcome.DuplicateMembers.end())
      outcome.DuplicateMembers.push_back(member.Path);
    // Holds is asked only on a path's first meeting, so a repeat of a disk this scan queued is
    // queued again.
    if (!again && queue.Holds(path)) {
      alreadyQueued.insert(member.Path);
      continue;
    }
    // If x.d64 was queued before the scan, both of its members are skipped, and it is listed once
    // as a duplicate.
    if (again && alreadyQueued.contains(member.Path)) continue;
    if (queue.Full()) {
      outcome.RefusedFull = true;
      break;
    }
    observer.CountChanged(queue.Count(), QueueFill::Adding);
    observer.Advanced();
    if (!queue.Add(std::move(path), std::string(name))) break;  // the work the disks go to stopped
    ++outcome.Added;
  }
  observer.CountChanged(queue.Count(), QueueFill::Adding);
  return outcome;
}

}  // namespace velmarine::queue
