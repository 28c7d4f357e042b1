#include "cli/queue_inputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "archive/archive_name.h"
#include "cli/messages.h"
#include "disk/disk_loader.h"
#include "disk/image_format.h"
#include "export/disk_runs.h"
#include "queue/archive_scan.h"
#include "queue/directory_scan.h"
#include "queue/path_list_import.h"
#include "queue/process_queue.h"

namespace velmarine::cli {

namespace {

// How many skipped lines of a path list are named; the rest are counted.
constexpr std::size_t kNamedLines = 5;

// Names the lines of a path list that were not taken, those naming a disk first.
void ReportSkippedLines(const std::string& listFile, const ImportOutcome& r) {
  if (r.skipped == 0) return;
  PrintMessage(listFile, ": ", r.skipped, " of ", r.taken + r.skipped, " lines not taken");
  std::size_t named = 0;
  for (const bool namesD64 : {true, false}) {
    for (const SkippedListLine& line : r.skippedLines) {
      if (line.namesD64 != namesD64 || named == kNamedLines) continue;
      PrintMessage("  line ", line.number, ": ", line.text, ": ", line.reason);
      ++named;
    }
  }
  if (named < r.skipped) PrintMessage("  and ", r.skipped - named, " more");
}

// Both members are queued, but by name only the first can be asked for.
void ReportDuplicateMember(const std::string& archive, const std::string& inner) {
  PrintMessage("warning: ", archive, " holds more than one member named ", inner, "; the name ",
               ArchiveDiskName(archive, inner), " reads the first");
}

void ReportScan(const std::string& folder, const ScanOutcome& r) {
  for (const auto& unreadable : r.unreadable) PrintMessage("not scanned ", unreadable.path, ": ", unreadable.reason);
  for (const auto& duplicate : r.duplicateMembers) ReportDuplicateMember(duplicate.archive, duplicate.inner);
  if (r.alreadyQueued > 0)
    PrintMessage("scan of ", folder, ": ", r.alreadyQueued, r.alreadyQueued == 1 ? " disk" : " disks",
                 " queued already, not queued again");
}

// What an input names on disk. One stat each: a collection's inputs can
// be thousands of disk paths.
enum class InputKind { Folder, File, Other };

InputKind KindOf(const std::string& input) {
  struct stat info {};
  if (::stat(input.c_str(), &info) != 0) return InputKind::Other;
  if (S_ISDIR(info.st_mode)) return InputKind::Folder;
  return S_ISREG(info.st_mode) ? InputKind::File : InputKind::Other;
}

bool IsPathList(const std::string& input) { return input.size() > 1 && input[0] == '@'; }

bool NamesDiskFile(const std::string& input) {
  return !IsPathList(input) && IsDiskImageName(input) && !IsArchiveName(input);
}

// The kinds of all inputs but path lists. Thousands of disk paths are looked
// up on several threads: each lookup waits on the file system, not on the others.
std::vector<InputKind> KindsOf(const std::vector<std::string>& inputs, bool lookUpDiskFileNames) {
  std::vector<InputKind> kinds(inputs.size(), InputKind::Other);
  auto lookUp = [&](std::size_t from, std::size_t step) {
    for (std::size_t i = from; i < inputs.size(); i += step) {
      if (IsPathList(inputs[i])) continue;
      kinds[i] = !lookUpDiskFileNames && NamesDiskFile(inputs[i]) ? InputKind::File : KindOf(inputs[i]);
    }
  };
  // Without lookups of disk names there is nothing to wait for.
  constexpr std::size_t kInputsPerThread = 2048;
  const std::size_t threads =
      lookUpDiskFileNames ? std::min<std::size_t>(WorkerThreads(), inputs.size() / kInputsPerThread + 1) : 1;
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(lookUp, t, threads);
  lookUp(0, threads);
  for (std::thread& helper : helpers) helper.join();
  return kinds;
}

}  // namespace

bool NamesOnlyDiskFiles(const std::vector<std::string>& inputs) {
  return std::all_of(inputs.begin(), inputs.end(), NamesDiskFile);
}

bool QueueInputs(const std::vector<std::string>& inputs, ProcessQueue& queue, QueueInputOptions options) {
  bool ok = true;
  const std::vector<InputKind> kinds = KindsOf(inputs, options.lookUpDiskFileNames);
  for (std::size_t at = 0; at < inputs.size(); ++at) {
    const std::string& input = inputs[at];
    bool full = false;
    if (IsPathList(input)) {
      ProcessQueue imported;
      const ImportOutcome r = ImportPathList(imported, input.substr(1));
      if (!r.opened) {
        PrintMessage("cannot read the path list ", r.error);
        ok = false;
        continue;
      }
      ReportSkippedLines(input.substr(1), r);
      if (r.skippedD64 > 0) ok = false;
      full = r.refusedFull;
      for (std::size_t i = 0; i < imported.Count() && !full; ++i) full = !queue.Add(imported.Path(i), imported.Row(i));
    } else if (const InputKind kind = kinds[at]; kind == InputKind::Folder) {
      const ScanOutcome r =
          AddDirectory(queue, input, NullQueueObserver(),
                       options.openArchivesInFolders ? ArchivesInScan::Opened : ArchivesInScan::Skipped);
      ReportScan(input, r);
      if (!r.unreadable.empty()) ok = false;
      full = r.refusedFull;
    } else if (kind == InputKind::File && IsArchiveName(input)) {
      const ArchiveScanOutcome r = AddArchive(queue, input);
      for (const std::string& inner : r.duplicateMembers) ReportDuplicateMember(input, inner);
      if (!r.error.empty()) {
        PrintMessage("skipped ", input, ": ", r.error);
        ok = false;
      } else if (r.disks == 0) {
        PrintMessage("skipped ", input, ": no disk inside");
        ok = false;
      }
      full = r.refusedFull;
    } else {
      const std::string name(FileNamePart(input));
      full = QueueByDoubleClick(queue, input.substr(0, input.size() - name.size()), name).refusedFull;
    }
    if (full) {
      PrintMessage("the queue is full (", ProcessQueue::kCapacity, " disks)");
      return false;
    }
  }
  return ok;
}

}  // namespace velmarine::cli
