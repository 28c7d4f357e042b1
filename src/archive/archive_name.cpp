/*
 * Recognises archive file names by their end, in any letter case, and splits a path that runs
 * through an archive into the archive file and the path inside it. Only SplitArchiveDiskPath
 * touches the file system: it tries each "/" from the left and takes the first head that stat
 * shows is a regular file.
 */
#include "archive/archive_name.h"

#include <sys/stat.h>

#include "io/path_parts.h"

namespace velmarine::archive {

using io::FileNamePart;

namespace {

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = tail[i];
    // Only the text is lowered, so each suffix in kEnds must be written in lower case.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace

ArchiveType ArchiveTypeOf(std::string_view fileName) {
  struct End {
    std::string_view Suffix;
    ArchiveType Kind;
  };
  // The longer ends of a type first.
  static constexpr End kEnds[] = {{".tar.gz", ArchiveType::Tar}, {".zip", ArchiveType::ZipOr7z},
                                  {".tar", ArchiveType::Tar},    {".tgz", ArchiveType::Tar},
                                  {".7z", ArchiveType::ZipOr7z}, {".gz", ArchiveType::SingleGzip}};
  const std::string_view name = FileNamePart(fileName);
  bool onlyAnEnd = false;  // the name is one end and no more
  for (const End& end : kEnds) {
    if (!EndsWithNoCase(name, end.Suffix)) continue;
    // A name exactly equal to a longer end, like ".tar.gz", matches the shorter ".gz" next and
    // becomes ZipOr7z; a bare ".gz" gives None.
    if (name.size() > end.Suffix.size()) return onlyAnEnd ? ArchiveType::ZipOr7z : end.Kind;
    onlyAnEnd = true;
  }
  return ArchiveType::None;
}

std::optional<ArchiveDiskPath> SplitArchiveDiskPath(std::string_view path) {
  // Starting the search at 1 keeps a leading "/" from yielding an empty head.
  for (std::size_t slash = path.find('/', 1); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
    const std::string_view head = path.substr(0, slash);
    if (!IsArchiveName(head)) continue;
    const std::string archive(head);
    struct stat st {};
    if (::stat(archive.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const std::string_view inner = path.substr(slash + 1);
    // A path ending in "/" right after the archive yields nothing rather than an empty inner path.
    if (inner.empty()) return std::nullopt;
    return ArchiveDiskPath{archive, std::string(inner)};
  }
  return std::nullopt;
}

bool MayNameArchiveMember(std::string_view path) { return FirstArchivePartEnd(path) > 0; }

std::size_t FirstArchivePartEnd(std::string_view path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string_view::npos; slash = path.find('/', slash + 1))
    if (IsArchiveName(path.substr(0, slash))) return slash;
  return 0;
}

std::string ArchiveDiskName(std::string_view archive, std::string_view inner) {
  std::string name(archive);
  name += '/';
  name += inner;
  return name;
}

}  // namespace velmarine::archive
