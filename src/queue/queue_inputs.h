#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "queue/archive_scan.h"
#include "queue/directory_scan.h"
#include "queue/path_list_import.h"
#include "queue/process_queue.h"
#include "queue/skip_reason.h"

namespace velmarine::archive {
struct PathClaims;
}  // namespace velmarine::archive

namespace velmarine::queue {

// The one way a path given to the program joins the queue, whether it was
// named on the command line or dropped on the window: what it names decides
// how it is queued. Outcomes only: saying what happened is the caller's.

// What an input names, told by its name and one lookup.
enum class InputKind {
  PathList,       // "@FILE": a list of paths, one per line
  Folder,         // a directory: scanned as "Add Selected Dir to Queue" scans it
  Archive,        // a regular file with an archive name: its disks, in its order
  DiskFile,       // a regular file named as a disk image
  ArchiveMember,  // a disk inside an archive, named archive + "/" + its path inside
  OtherFile,      // a regular file whose name claims no disk image format
  NotRegular,     // a pipe, a device or a socket
  Missing,        // nothing of that name, or nothing the system would say about it
};

// "@FILE", FILE not empty.
bool IsPathListInput(std::string_view input);
// What the text of each input claims, classified once (ClassifyPath); an
// @FILE claims nothing. The calls below that take claims take these.
std::vector<archive::PathClaims> ClassifyInputs(const std::vector<std::string>& inputs);
// Named as a disk file: a disk image extension, neither an archive nor @FILE.
// Only a folder of such a name is not queued as a file.
bool NamesDiskFile(std::string_view input);
bool NamesOnlyDiskFiles(const std::vector<archive::PathClaims>& claims);

// What the input names: one lookup (a stat) of the path, none for @FILE.
InputKind KindOfInput(const std::string& input);
// The same for a path (no @FILE) whose text was classified already.
InputKind KindOfInput(const std::string& input, const archive::PathClaims& claims);
// The kinds of many inputs, classified already, looked up on up to `threads`
// threads: each lookup waits on the file system, not on the others. Without
// lookUpDiskFileNames a name NamesDiskFile takes is taken as a DiskFile
// unlooked-up; the caller then has to treat a disk that turns out to be a
// folder, which a lookup would have scanned.
std::vector<InputKind> KindsOfInputs(const std::vector<std::string>& inputs,
                                     const std::vector<archive::PathClaims>& claims, bool lookUpDiskFileNames,
                                     unsigned threads);

// What becomes of an input the file browser would not list: OtherFile, NotRegular, Missing.
enum class UnlistedInputs {
  Queued,      // queued as a disk: the load judges it by its content and says why it declines it
  PassedOver,  // left out, with the reason in the outcome
};

struct QueueInputOptions {
  ArchivesInScan ArchivesInFolders = ArchivesInScan::Skipped;  // a folder's scan opens the archives it meets
  UnlistedInputs Unlisted = UnlistedInputs::Queued;
};

// What queueing one input did: its kind and the outcome of the way it was
// queued (File for the kinds queued as one disk, Folder, Archive or List).
struct InputOutcome {
  InputKind Kind = InputKind::Missing;
  io::Status PassedOver;  // an unlisted input left out: why, a SkipReason (Ok when it was not)
  AddOutcome File;
  ScanOutcome Folder;
  ArchiveScanOutcome Archive;
  ImportOutcome List;  // the list's disks are appended to the queue, not replacing it

  bool RefusedFull() const { return File.RefusedFull || Folder.RefusedFull || Archive.RefusedFull || List.RefusedFull; }
};

// Queues one input of the kind KindOfInput found: a disk file as a double
// click in the browser queues it (not again when it is queued already), a
// folder as "Add Selected Dir to Queue" scans it, @FILE as "Import
// paths/filenames (txt)" reads it, and an archive as its disks.
InputOutcome QueueInput(DiskSink& queue, const std::string& input, InputKind kind,
                        const QueueInputOptions& options = {}, QueueObserver& observer = NullQueueObserver());
// The same for an input whose text was classified already (ClassifyInputs):
// an archive is read as the type its claims say.
InputOutcome QueueInput(DiskSink& queue, const std::string& input, InputKind kind, const archive::PathClaims& claims,
                        const QueueInputOptions& options = {}, QueueObserver& observer = NullQueueObserver());

}  // namespace velmarine::queue
