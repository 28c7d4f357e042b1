/*
 * Feeds command-line inputs one at a time into a DiskSink through queue::QueueInput, then names on
 * stderr what each kind of input left out. Each input's path claims come from ClassifyInputs, and
 * all the kinds are decided up front by KindsOfInputs on worker threads. The loop stops early when
 * the observer asks to cancel or the sink refuses a disk for being full. The result is false when
 * a disk-naming list line, an unreadable folder, an archive or one of its members was passed over,
 * or when the queue filled.
 */
#include "cli/command_inputs.h"

#include <vector>

#include "archive/archive_name.h"
#include "archive/path_claims.h"
#include "cli/messages.h"
#include "queue/queue_inputs.h"
#include "reading/disk_runs.h"

namespace velmarine::cli {

using archive::ArchiveDiskName;
using archive::PathClaims;
using queue::ArchiveScanOutcome;
using queue::ArchivesInScan;
using queue::ClassifyInputs;
using queue::DiskSink;
using queue::ImportOutcome;
using queue::InputKind;
using queue::InputOutcome;
using queue::KindsOfInputs;
using queue::ProcessQueue;
using queue::QueueInput;
using queue::QueueInputOptions;
using queue::QueueObserver;
using queue::ScanOutcome;
using queue::SkippedLinesReport;
using queue::UnlistedInputs;
using reading::WorkerThreads;

namespace {

// Names the lines of a path list that were not taken, those naming a disk first.
void ReportSkippedLines(const std::string& listFile, const ImportOutcome& r) {
  // Nothing is printed for a list whose lines were all taken.
  if (r.Skipped == 0) return;
  // For example, 8 lines taken and 2 skipped prints "2 of 10 lines not taken".
  PrintMessage(listFile, ": ", r.Skipped, " of ", r.Taken + r.Skipped, " lines not taken");
  // As many as the import keeps of one kind; the rest are counted.
  const SkippedLinesReport report = ReportSkippedLines(r, ImportOutcome::kKeptSkippedLines);
  for (const std::string& line : report.Lines) PrintMessage("  ", line);
  // Lines past what the report keeps are only counted.
  if (report.More > 0) PrintMessage("  and ", report.More, " more");
}

// Both members are queued, but by name only the first can be asked for.
void ReportDuplicateMember(const std::string& archive, const std::string& inner) {
  PrintMessage("warning: ", archive, " holds more than one member named ", inner, "; the name ",
               ArchiveDiskName(archive, inner), " reads the first");
}

void ReportScan(const std::string& folder, const ScanOutcome& r) {
  for (const auto& unreadable : r.Unreadable) PrintMessage("not scanned ", unreadable.Path, ": ", unreadable.Why.Error);
  for (const auto& duplicate : r.DuplicateMembers) ReportDuplicateMember(duplicate.Archive, duplicate.Inner);
  // Disks found again by a scan are counted, not listed, with the singular for one disk.
  if (r.AlreadyQueued > 0)
    PrintMessage("scan of ", folder, ": ", r.AlreadyQueued, r.AlreadyQueued == 1 ? " disk" : " disks",
                 " queued already, not queued again");
}

}  // namespace

bool QueueInputs(const std::vector<std::string>& inputs, DiskSink& queue, InputOptions options,
                 QueueObserver& observer) {
  // This overload works out the claims itself; the other one takes claims a caller has already
  // computed.
  return QueueInputs(inputs, ClassifyInputs(inputs), queue, options, observer);
}

bool QueueInputs(const std::vector<std::string>& inputs, const std::vector<PathClaims>& claims, DiskSink& queue,
                 InputOptions options, QueueObserver& observer) {
  bool ok = true;
  // Kinds are decided for every input before any is queued, in parallel, and a disk file name is
  // looked up only when LookUpDiskFileNames is set.
  const std::vector<InputKind> kinds = KindsOfInputs(inputs, claims, options.LookUpDiskFileNames, WorkerThreads());
  // --archives decides whether a folder scan opens the archives it meets.
  const QueueInputOptions how{
      .ArchivesInFolders = options.OpenArchivesInFolders ? ArchivesInScan::Opened : ArchivesInScan::Skipped,
      .Unlisted = UnlistedInputs::Queued};
  for (std::size_t at = 0; at < inputs.size(); ++at) {
    const std::string& input = inputs[at];
    // Checked before each input, so a cancel keeps what was queued and returns the result so far.
    if (observer.CancelRequested()) return ok;
    const InputOutcome r = QueueInput(queue, input, kinds[at], claims[at], how, observer);
    switch (r.Kind) {
      case InputKind::PathList:
        if (!r.List.ListRead) {
          PrintMessage("cannot read the path list ", r.List.ListRead.Error);
          ok = false;
          continue;
        }
        // The list's name is given without its leading "@".
        ReportSkippedLines(input.substr(1), r.List);
        // Skipped lines fail the run only when they named a disk.
        if (r.List.SkippedNamingDisks > 0) ok = false;
        break;
      case InputKind::Folder:
        ReportScan(input, r.Folder);
        if (!r.Folder.Unreadable.empty()) ok = false;
        break;
      case InputKind::Archive:
        for (const std::string& inner : r.Archive.DuplicateMembers) ReportDuplicateMember(input, inner);
        for (const ArchiveScanOutcome::PassedOverMember& member : r.Archive.PassedOver) {
          PrintMessage("skipped ", member.Disk, ": ", member.Why);
          // Each member passed over makes the result false, even when the archive's other disks
          // were queued.
          ok = false;
        }
        if (!r.Archive.Read) {
          PrintMessage("skipped ", input, ": ", r.Archive.Read.Error);
          ok = false;
        } else if (r.Archive.Disks == 0) {
          PrintMessage("skipped ", input, ": no disk inside");
          ok = false;
        }
        break;
      default: break;  // queued as a disk: its load says what it is
    }
    // A full queue ends the loop at once, and the remaining inputs are not queued.
    if (r.RefusedFull()) {
      PrintMessage("the queue is full (", ProcessQueue::kCapacity, " disks)");
      return false;
    }
  }
  return ok;
}

}  // namespace velmarine::cli
