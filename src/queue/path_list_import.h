#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "io/status.h"
#include "queue/process_queue.h"
#include "queue/skip_reason.h"

namespace velmarine::queue {

// A line of a path list that was not taken, and why.
struct SkippedListLine {
  std::size_t Number = 0;       // 1 for the first line of the file
  std::string Text;             // the line as read, in UTF-8
  io::Status Why;               // a SkipReason: "not found", "no disk image extension", "ends in a blank", ...
  bool NamesDiskImage = false;  // the line names a disk image (MentionsDiskImage): the user meant it to be taken
};

// Replaces the queue with the paths of a list file (or appends them, ListInto::Appending): one path per line (CR LF,
// LF or CR), read as UTF-8 when valid, else as Windows-1252; a leading UTF-8
// byte-order mark is skipped. A line is taken when it has a disk image
// extension (IsDiskImageName) and names a file of a size its format can have
// (CheckImageSize: a D64 of at least 100000 bytes). Lines are not trimmed and not
// checked for duplicates; rows show whole lines. A list that cannot be read
// leaves the queue as it was.
//
// A line may also name a disk inside an archive ("games.zip/Elite/elite.d64"),
// taken when the archive holds it with a size its format can have (or does not
// say its size), or an archive, whose disks of such sizes are taken in its
// order; a plain file of the name comes first.
//
// Lines that are not taken are counted (empty lines aside), and the first few
// of them are kept with their reason, those naming a disk image apart from the
// others, so that a caller can say what was left out.
struct ImportOutcome {
  static constexpr std::size_t kKeptSkippedLines = 5;  // of each kind

  io::Status ListRead;  // failed: why the list could not be read ("list.txt: is a directory")
  std::size_t Taken = 0;
  std::size_t Skipped = 0;                    // lines not taken
  std::size_t SkippedNamingDisks = 0;         // of those, lines naming a disk image
  std::vector<SkippedListLine> SkippedLines;  // the first few of each kind, in file order
  bool RefusedFull = false;
  std::size_t AlreadyQueued = 0;  // lines passed over as naming a disk queued already (RepeatedDisks::PassedOver)
  bool Cancelled = false;         // the observer asked to stop; the lines after were not read
};
// A disk the list names again: queued again (the list as it is, for the
// command line), or passed over and counted (the window, where a row is one disk).
enum class RepeatedDisks { Queued, PassedOver };
// The list's disks replace the queue's, or follow them.
enum class ListInto { Replacing, Appending };

// What the tool and the window say of the lines not taken: the kept lines,
// those naming a disk image first, at most `most` of them, each as "line 3:
// games/elite.d64: not found", and how many more there were.
struct SkippedLinesReport {
  std::vector<std::string> Lines;
  std::size_t More = 0;
};
SkippedLinesReport ReportSkippedLines(const ImportOutcome& outcome, std::size_t most);

ImportOutcome ImportPathList(ProcessQueue& queue, const std::string& listFile,
                             QueueObserver& observer = NullQueueObserver(),
                             RepeatedDisks repeated = RepeatedDisks::Queued, ListInto into = ListInto::Replacing);

}  // namespace velmarine::queue
