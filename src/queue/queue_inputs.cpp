/*
 * Decides what each input names, from its text (classified once) and at most one stat, then queues
 * it the matching way: a list imported, a folder scanned, an archive read for its disks, anything
 * else added as one disk or passed over with a reason. KindsOfInputs spreads the stats over
 * threads by stride, each thread writing only its own entries.
 */
#include "queue/queue_inputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <thread>

#include "archive/archive_name.h"
#include "archive/path_claims.h"
#include "disk/disk_loader.h"

namespace velmarine::queue {

using archive::ArchiveType;
using archive::ClassifyPath;
using archive::PathClaims;
using archive::SplitArchiveDiskPath;
using disk::DescribeOutcome;
using disk::LoadOutcome;
using io::Status;

namespace {

// The reason an unlisted input is passed over.
Status SkipOf(InputKind kind) {
  // Reached only for the unlisted kinds; Missing falls to the default.
  switch (kind) {
    case InputKind::OtherFile: return Status::Failure(SkipReason::NoDiskImageExtension, "no disk image extension");
    case InputKind::NotRegular:
      return Status::Failure(SkipReason::NotRegular, std::string(DescribeOutcome(LoadOutcome::NotRegular)));
    default: return Status::Failure(SkipReason::NotFound, std::string(DescribeOutcome(LoadOutcome::NotFound)));
  }
}

bool Unlisted(InputKind kind) {
  return kind == InputKind::OtherFile || kind == InputKind::NotRegular || kind == InputKind::Missing;
}

}  // namespace

// A lone "@" is not a list and is taken as a path.
bool IsPathListInput(std::string_view input) { return input.size() > 1 && input[0] == '@'; }

std::vector<PathClaims> ClassifyInputs(const std::vector<std::string>& inputs) {
  std::vector<PathClaims> claims;
  claims.reserve(inputs.size());
  for (const std::string& input : inputs) claims.push_back(IsPathListInput(input) ? PathClaims{} : ClassifyPath(input));
  return claims;
}

bool NamesDiskFile(std::string_view input) { return !IsPathListInput(input) && ClassifyPath(input).NamesDiskFile(); }

bool NamesOnlyDiskFiles(const std::vector<PathClaims>& claims) {
  return std::all_of(claims.begin(), claims.end(), [](const PathClaims& claim) { return claim.NamesDiskFile(); });
}

InputKind KindOfInput(const std::string& input) {
  return IsPathListInput(input) ? InputKind::PathList : KindOfInput(input, ClassifyPath(input));
}

InputKind KindOfInput(const std::string& input, const PathClaims& claims) {
  struct stat info {};
  // Nothing at the path may still name a disk inside an archive ("games.zip/elite.d64"): that
  // needs both the claim and a split into archive and member, else Missing.
  if (::stat(input.c_str(), &info) != 0)
    return claims.MayNameMember() && SplitArchiveDiskPath(input) ? InputKind::ArchiveMember : InputKind::Missing;
  // Tested before any claim, so a folder named like a disk or an archive is scanned as a folder.
  if (S_ISDIR(info.st_mode)) return InputKind::Folder;
  if (!S_ISREG(info.st_mode)) return InputKind::NotRegular;
  if (claims.Archive != ArchiveType::None) return InputKind::Archive;
  return claims.Format ? InputKind::DiskFile : InputKind::OtherFile;
}

std::vector<InputKind> KindsOfInputs(const std::vector<std::string>& inputs, const std::vector<PathClaims>& claims,
                                     bool lookUpDiskFileNames, unsigned threads) {
  std::vector<InputKind> kinds(inputs.size(), InputKind::Missing);
  // Worker `from` takes inputs from, from + step, ...: of three workers, worker 1 takes 1, 4, 7;
  // each index has one writer, so kinds needs no lock.
  auto lookUp = [&](std::size_t from, std::size_t step) {
    for (std::size_t i = from; i < inputs.size(); i += step) {
      if (IsPathListInput(inputs[i])) {
        kinds[i] = InputKind::PathList;
        continue;
      }
      kinds[i] =
          !lookUpDiskFileNames && claims[i].NamesDiskFile() ? InputKind::DiskFile : KindOfInput(inputs[i], claims[i]);
    }
  };
  // Without lookups of disk names there is nothing to wait for.
  constexpr std::size_t kInputsPerThread = 2048;
  // One worker per 2048 inputs, plus one, capped by threads (0 counts as 1): 5000 inputs on 8
  // threads give 3.
  const std::size_t workers =
      lookUpDiskFileNames ? std::clamp<std::size_t>(inputs.size() / kInputsPerThread + 1, 1, std::max(threads, 1u)) : 1;
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < workers; ++t) helpers.emplace_back(lookUp, t, workers);
  lookUp(0, workers);
  for (std::thread& helper : helpers) helper.join();
  return kinds;
}

InputOutcome QueueInput(DiskSink& queue, const std::string& input, InputKind kind, const QueueInputOptions& options,
                        QueueObserver& observer) {
  // Only an archive is queued by what its text claims.
  return QueueInput(queue, input, kind, kind == InputKind::Archive ? ClassifyPath(input) : PathClaims{}, options,
                    observer);
}

InputOutcome QueueInput(DiskSink& queue, const std::string& input, InputKind kind, const PathClaims& claims,
                        const QueueInputOptions& options, QueueObserver& observer) {
  InputOutcome outcome;
  outcome.Kind = kind;
  switch (kind) {
    case InputKind::PathList: {
      // Imported into a queue of its own, so the import's replacing cannot clear the caller's
      // queue; its disks are then appended with the rows the import chose.
      ProcessQueue imported;
      outcome.List = ImportPathList(imported, input.substr(1));
      for (std::size_t i = 0; i < imported.Count(); ++i) {
        // A full sink ends the copy and marks the list refused.
        if (queue.Full()) {
          outcome.List.RefusedFull = true;
          break;
        }
        if (!queue.Add(imported.Path(i), imported.Row(i))) break;  // the work the disks go to stopped
      }
      observer.CountChanged(queue.Count(), QueueFill::Adding);
      break;
    }
    case InputKind::Folder: outcome.Folder = AddDirectory(queue, input, observer, options.ArchivesInFolders); break;
    case InputKind::Archive: outcome.Archive = AddArchive(queue, input, claims.Archive, observer); break;
    case InputKind::DiskFile:
    case InputKind::ArchiveMember:
    case InputKind::OtherFile:
    case InputKind::NotRegular:
    case InputKind::Missing:
      // DiskFile and ArchiveMember, and unlisted kinds under Queued, go to AddDiskFile, leaving
      // the load to judge them.
      if (Unlisted(kind) && options.Unlisted == UnlistedInputs::PassedOver) {
        outcome.PassedOver = SkipOf(kind);
        break;
      }
      outcome.File = AddDiskFile(queue, input, observer);
      break;
  }
  return outcome;
}

}  // namespace velmarine::queue
