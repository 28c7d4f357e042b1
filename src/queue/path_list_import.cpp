/*
 * Turns a text file of paths into queue entries. The file is read whole, a leading byte-order mark
 * is dropped, and text that is not valid UTF-8 is passed through Windows1252ToUtf8. Each non-empty
 * line is then taken in one of three ways: a line naming an archive file adds that archive's disk
 * members; a line naming a disk file of a fitting size adds it; a line naming no file is tried as
 * a disk inside an archive. ArchiveContentsCache keeps the last archive's members from line to
 * line, and NoteSkipped and ReportSkippedLines record and word the rejected lines.
 */
#include "queue/path_list_import.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "archive/archive_name.h"
#include "archive/archive_reader.h"
#include "disk/disk_loader.h"
#include "disk/image_format.h"
#include "io/path_parts.h"
#include "text/text_encoding.h"

namespace velmarine::queue {

namespace text_encoding = text::text_encoding;
using archive::ArchiveDiskName;
using archive::ArchiveMember;
using archive::ArchiveMembers;
using archive::ArchiveType;
using archive::ArchiveTypeOf;
using archive::LinkWithoutTargetText;
using archive::ReadArchiveMembers;
using archive::SplitArchiveDiskPath;
using disk::CheckImageSize;
using disk::DescribeOutcome;
using disk::FormatClaimedBy;
using disk::FormatToRead;
using disk::ImageFormat;
using disk::IsDiskImageName;
using disk::LoadOutcome;
using disk::MentionsDiskImage;
using io::FileNamePart;
using io::Result;
using io::Status;

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The skip a declined load stands for.
Status SkipOf(LoadOutcome outcome) {
  SkipReason reason = SkipReason::NotOfItsFormat;
  switch (outcome) {
    case LoadOutcome::NotFound: reason = SkipReason::NotFound; break;
    case LoadOutcome::IsDirectory: reason = SkipReason::IsDirectory; break;
    case LoadOutcome::NotRegular: reason = SkipReason::NotRegular; break;
    case LoadOutcome::DamagedArchive:
    case LoadOutcome::EncryptedArchive: reason = SkipReason::ArchiveUnreadable; break;
    default: break;
  }
  return Status::Failure(reason, std::string(DescribeOutcome(outcome)));
}

// Why a line that claims `format` is not taken; Ok when it is.
Status RejectionOf(const std::string& line, std::optional<ImageFormat> format) {
  if (!format) {
    // Trailing spaces and tabs are trimmed to see whether the blanks alone hide a disk name. For
    // "x.d64 " the last non-blank is at 4, and 5 < 6, so if IsDiskImageName takes "x.d64" the
    // result is EndsInBlank. A line of blanks only gives npos and falls to NoDiskImageExtension.
    const std::size_t end = line.find_last_not_of(" \t");
    if (end != std::string::npos && end + 1 < line.size() && IsDiskImageName(line.substr(0, end + 1)))
      return Status::Failure(SkipReason::EndsInBlank, "ends in a blank");
    return Status::Failure(SkipReason::NoDiskImageExtension, "no disk image extension");
  }
  struct stat st {};
  if (::stat(line.c_str(), &st) != 0) {
    // These errors mean no file lies at the path, as with "a.zip/x.d64" when a.zip is a file
    // (ENOTDIR). They map to NotFound, which lets the caller try the line as a disk inside an
    // archive.
    if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG) return SkipOf(LoadOutcome::NotFound);
    return Status::Failure(SkipReason::SystemError, std::strerror(errno), errno);
  }
  if (S_ISDIR(st.st_mode)) return SkipOf(LoadOutcome::IsDirectory);
  if (!S_ISREG(st.st_mode)) return SkipOf(LoadOutcome::NotRegular);
  if (const LoadOutcome bySize = CheckImageSize(*format, st.st_size); bySize != LoadOutcome::Loaded)
    return SkipOf(bySize);
  return {};
}

// Every skip is counted, but at most kKeptSkippedLines lines of each kind (naming a disk image or
// not) are kept, so lines that name disks are not crowded out by other text.
void NoteSkipped(ImportOutcome& outcome, std::size_t number, const std::string& line, Status why) {
  const bool namesDisk = MentionsDiskImage(line);
  ++outcome.Skipped;
  if (namesDisk) ++outcome.SkippedNamingDisks;
  const std::size_t keptOfKind = static_cast<std::size_t>(
      std::count_if(outcome.SkippedLines.begin(), outcome.SkippedLines.end(),
                    [&](const SkippedListLine& kept) { return kept.NamesDiskImage == namesDisk; }));
  if (keptOfKind < ImportOutcome::kKeptSkippedLines)
    outcome.SkippedLines.push_back({number, line, std::move(why), namesDisk});
}

// The type of archive a line names, when it names a regular file of an archive's name; None else.
ArchiveType ArchiveFileNamed(const std::string& path) {
  const ArchiveType type = ArchiveTypeOf(path);
  struct stat st {};
  return type != ArchiveType::None && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? type : ArchiveType::None;
}

// A member named as a disk image, of a size its format can have (or of no stated size).
bool TakesAsDisk(const ArchiveMember& member) {
  // Only the member's file name part decides the format; a negative Size means no size is stated,
  // and such a member is taken unchecked.
  const std::optional<ImageFormat> format = FormatClaimedBy(FileNamePart(member.Path));
  return member.RegularFile && format &&
         (member.Size < 0 || CheckImageSize(*format, member.Size) == LoadOutcome::Loaded);
}

// The members of the archive named last, so that a list naming many disks of
// one archive reads it once.
class ArchiveContentsCache {
 public:
  const Result<ArchiveMembers>& Of(const std::string& archive, ArchiveType type) {
    // Only the archive last asked for is kept, so lines that alternate between two archives read
    // each one again.
    if (archive != archive_) {
      archive_ = archive;
      contents_ = ReadArchiveMembers(archive, type);
      byPath_.clear();
      // emplace leaves an existing key alone, so the first member of a repeated path is the one
      // found; byPath_ is cleared and rebuilt on each read.
      if (contents_)
        for (const ArchiveMember& m : *contents_) byPath_.emplace(m.Path, &m);
    }
    return contents_;
  }
  const ArchiveMember* Find(const std::string& archive, ArchiveType type, const std::string& inner) {
    Of(archive, type);
    const auto it = byPath_.find(inner);
    return it == byPath_.end() ? nullptr : it->second;
  }

 private:
  std::string archive_;
  Result<ArchiveMembers> contents_ = ArchiveMembers{};
  std::unordered_map<std::string, const ArchiveMember*> byPath_;  // the first member of each path
};

// Why a line that names no file is not taken as a disk inside an archive;
// Ok when it is one, of a size its format can have.
Status ArchiveDiskRejectionOf(const std::string& line, ArchiveContentsCache& archives) {
  const auto split = SplitArchiveDiskPath(line);
  if (!split) return SkipOf(LoadOutcome::NotFound);
  const Result<ArchiveMembers>& contents = archives.Of(split->Archive, split->Type);
  if (!contents) return Status::Failure(SkipReason::ArchiveUnreadable, contents.Error);
  const ArchiveMember* member = archives.Find(split->Archive, split->Type, split->Inner);
  if (member == nullptr) return SkipOf(LoadOutcome::NotFound);
  if (member->Directory) return SkipOf(LoadOutcome::IsDirectory);
  // A member that is neither a folder nor a regular file is reported as TooSmall, which SkipOf
  // words under NotOfItsFormat.
  if (!member->RegularFile) return SkipOf(LoadOutcome::TooSmall);
  if (member->LinksToNothing) return Status::Failure(SkipReason::NotOfItsFormat, LinkWithoutTargetText(*member));
  // With a size stated, it is checked against the format FormatToRead gives for the inner path.
  if (member->Size < 0) return {};
  const LoadOutcome bySize = CheckImageSize(FormatToRead(split->Inner), member->Size);
  if (bySize == LoadOutcome::Loaded) return {};
  return SkipOf(bySize);
}

}  // namespace

ImportOutcome ImportPathList(ProcessQueue& queue, const std::string& listFile, QueueObserver& observer,
                             RepeatedDisks repeated, ListInto into) {
  ImportOutcome outcome;
  struct stat st {};
  if (::stat(listFile.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    outcome.ListRead = Status::Failure(listFile + ": is a directory", EISDIR);
    return outcome;
  }
  std::ifstream in(listFile, std::ios::binary);
  if (!in) {
    const int error = errno;
    outcome.ListRead = Status::Failure(listFile + ": " + std::strerror(error), error);
    return outcome;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    outcome.ListRead = Status::Failure(listFile + ": cannot be read");
    return outcome;
  }
  std::string text = buffer.str();
  // Windows editors begin UTF-8 files with a byte-order mark; it is no part of the first path.
  if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
  if (!text_encoding::IsValidUtf8(text)) text = text_encoding::Windows1252ToUtf8(text);

  // The queue is emptied only once the list has been read, so a list that cannot be read leaves
  // the queue as it was.
  if (into == ListInto::Replacing) queue.RemoveAll();
  ArchiveContentsCache archives;
  // take returns false to end the whole import; a disk passed over as already queued returns true,
  // so the list goes on.
  auto take = [&](const std::string& path, const std::string& row) {
    if (repeated == RepeatedDisks::PassedOver && queue.Contains(path)) {
      ++outcome.AlreadyQueued;
      return true;
    }
    if (!queue.Add(path, row)) {
      outcome.RefusedFull = true;
      return false;
    }
    ++outcome.Taken;
    observer.CountChanged(queue.Count(), QueueFill::Importing);
    observer.Advanced();
    // Cancel is asked after the Add, so the disk just added stays queued.
    if (observer.CancelRequested()) {
      outcome.Cancelled = true;
      return false;
    }
    return true;
  };
  std::size_t start = 0;
  std::size_t number = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    const std::string line = text.substr(start, end - start);
    // CR LF, LF or CR ends a line.
    start = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    ++number;
    if (line.empty()) continue;

    const std::optional<ImageFormat> claimed = FormatClaimedBy(line);
    // An archive is tried only when the line claims no disk format, so a name with a disk format's
    // extension is taken as a disk.
    if (const ArchiveType archive = claimed ? ArchiveType::None : ArchiveFileNamed(line);
        archive != ArchiveType::None) {
      const Result<ArchiveMembers>& contents = archives.Of(line, archive);
      if (!contents) {
        NoteSkipped(outcome, number, line, Status::Failure(SkipReason::ArchiveUnreadable, contents.Error));
        continue;
      }
      for (const ArchiveMember& member : *contents) {
        if (!TakesAsDisk(member)) continue;
        const std::string path = ArchiveDiskName(line, member.Path);
        if (!take(path, path)) break;
      }
      // The break above leaves only the member loop, so a full queue or a cancel must end the line
      // loop here too.
      if (outcome.RefusedFull || outcome.Cancelled) break;
      continue;
    }
    Status rejection = RejectionOf(line, claimed);
    // A line that names no file may name a disk inside an archive.
    if (rejection.Is(SkipReason::NotFound)) rejection = ArchiveDiskRejectionOf(line, archives);
    if (!rejection.Ok()) {
      NoteSkipped(outcome, number, line, std::move(rejection));
      continue;
    }
    if (!take(line, line)) break;
  }
  return outcome;
}

SkippedLinesReport ReportSkippedLines(const ImportOutcome& outcome, std::size_t most) {
  SkippedLinesReport report;
  // Lines naming a disk image are listed first, then the others, until most lines are listed.
  for (const bool namesDisk : {true, false}) {
    for (const SkippedListLine& line : outcome.SkippedLines) {
      if (line.NamesDiskImage != namesDisk || report.Lines.size() == most) continue;
      report.Lines.push_back("line " + std::to_string(line.Number) + ": " + line.Text + ": " + line.Why.Error);
    }
  }
  // More counts every skip not listed, kept or not: 30 skips, 20 kept and a most of 10 give 10
  // lines and More 20.
  report.More = outcome.Skipped - report.Lines.size();
  return report;
}

}  // namespace velmarine::queue
