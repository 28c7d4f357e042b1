#include "queue/path_list_import.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "archive/archive_name.h"
#include "archive/archive_reader.h"
#include "disk/disk_loader.h"
#include "disk/image_format.h"
#include "io/path_parts.h"
#include "text/text_encoding.h"

namespace velmarine {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Why a line is not taken; empty when it is.
std::string RejectionOf(const std::string& line) {
  const std::optional<ImageFormat> format = FormatClaimedBy(line);
  if (!format) {
    const std::size_t end = line.find_last_not_of(" \t");
    if (end != std::string::npos && end + 1 < line.size() && IsDiskImageName(line.substr(0, end + 1)))
      return "ends in a blank";
    return "no disk image extension";
  }
  struct stat st {};
  if (::stat(line.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG)
      return std::string(DescribeOutcome(LoadOutcome::NotFound));
    return std::strerror(errno);
  }
  if (S_ISDIR(st.st_mode)) return std::string(DescribeOutcome(LoadOutcome::IsDirectory));
  if (!S_ISREG(st.st_mode)) return std::string(DescribeOutcome(LoadOutcome::NotRegular));
  if (const LoadOutcome bySize = CheckImageSize(*format, st.st_size); bySize != LoadOutcome::Loaded)
    return std::string(DescribeOutcome(bySize));
  return {};
}

void NoteSkipped(ImportOutcome& outcome, std::size_t number, const std::string& line, std::string reason) {
  const bool namesD64 = MentionsDiskImage(line);
  ++outcome.skipped;
  if (namesD64) ++outcome.skippedD64;
  const std::size_t keptOfKind =
      static_cast<std::size_t>(std::count_if(outcome.skippedLines.begin(), outcome.skippedLines.end(),
                                             [&](const SkippedListLine& kept) { return kept.namesD64 == namesD64; }));
  if (keptOfKind < ImportOutcome::kKeptSkippedLines)
    outcome.skippedLines.push_back({number, line, std::move(reason), namesD64});
}

bool NamesArchiveFile(const std::string& path) {
  struct stat st {};
  return IsArchiveName(path) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A member named as a disk image, of a size its format can have (or of no stated size).
bool TakesAsDisk(const ArchiveMember& member) {
  const std::optional<ImageFormat> format = FormatClaimedBy(FileNamePart(member.Path));
  return member.RegularFile && format &&
         (member.Size < 0 || CheckImageSize(*format, member.Size) == LoadOutcome::Loaded);
}

// The members of the archive named last, so that a list naming many disks of
// one archive reads it once.
class ArchiveContentsCache {
 public:
  const ArchiveMembers& Of(const std::string& archive) {
    if (archive != archive_) {
      archive_ = archive;
      contents_ = ReadArchiveMembers(archive);
      byPath_.clear();
      for (const ArchiveMember& m : contents_.Members) byPath_.emplace(m.Path, &m);
    }
    return contents_;
  }
  const ArchiveMember* Find(const std::string& archive, const std::string& inner) {
    Of(archive);
    const auto it = byPath_.find(inner);
    return it == byPath_.end() ? nullptr : it->second;
  }

 private:
  std::string archive_;
  ArchiveMembers contents_;
  std::unordered_map<std::string, const ArchiveMember*> byPath_;  // the first member of each path
};

// Why a line that names no file is not taken as a disk inside an archive;
// empty when it is one, of a size its format can have.
std::string ArchiveDiskRejectionOf(const std::string& line, ArchiveContentsCache& archives) {
  const std::string notFound(DescribeOutcome(LoadOutcome::NotFound));
  const auto split = SplitArchiveDiskPath(line);
  if (!split) return notFound;
  const ArchiveMembers& contents = archives.Of(split->Archive);
  if (!contents.Ok()) return contents.Error;
  const ArchiveMember* member = archives.Find(split->Archive, split->Inner);
  if (member == nullptr) return notFound;
  if (member->Directory) return std::string(DescribeOutcome(LoadOutcome::IsDirectory));
  if (!member->RegularFile) return std::string(DescribeOutcome(LoadOutcome::TooSmall));
  if (member->Size < 0) return {};
  return std::string(DescribeOutcome(CheckImageSize(FormatToRead(split->Inner), member->Size)));
}

}  // namespace

ImportOutcome ImportPathList(ProcessQueue& queue, const std::string& listFile, QueueObserver& observer) {
  ImportOutcome outcome;
  struct stat st {};
  if (::stat(listFile.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    outcome.error = listFile + ": is a directory";
    return outcome;
  }
  std::ifstream in(listFile, std::ios::binary);
  if (!in) {
    outcome.error = listFile + ": " + std::strerror(errno);
    return outcome;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    outcome.error = listFile + ": cannot be read";
    return outcome;
  }
  outcome.opened = true;
  std::string text = buffer.str();
  // Windows editors begin UTF-8 files with a byte-order mark; it is no part of the first path.
  if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
  if (!text_encoding::IsValidUtf8(text)) text = text_encoding::Windows1252ToUtf8(text);

  // The import replaces the queue.
  queue.RemoveAll();
  ArchiveContentsCache archives;
  auto take = [&](const std::string& path, const std::string& row) {
    if (!queue.Add(path, row)) {
      outcome.refusedFull = true;
      return false;
    }
    ++outcome.taken;
    observer.CountChanged(queue.Count(), QueueFill::Importing);
    observer.PumpEvents();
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

    if (!IsDiskImageName(line) && NamesArchiveFile(line)) {
      const ArchiveMembers& contents = archives.Of(line);
      if (!contents.Ok()) {
        NoteSkipped(outcome, number, line, contents.Error);
        continue;
      }
      for (const ArchiveMember& member : contents.Members) {
        if (!TakesAsDisk(member)) continue;
        const std::string path = ArchiveDiskName(line, member.Path);
        if (!take(path, path)) break;
      }
      if (outcome.refusedFull) break;
      continue;
    }
    std::string rejection = RejectionOf(line);
    if (rejection == DescribeOutcome(LoadOutcome::NotFound)) rejection = ArchiveDiskRejectionOf(line, archives);
    if (!rejection.empty()) {
      NoteSkipped(outcome, number, line, std::move(rejection));
      continue;
    }
    if (!take(line, line)) break;
  }
  return outcome;
}

}  // namespace velmarine
