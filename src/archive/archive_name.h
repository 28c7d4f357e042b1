#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmarine::archive {

// The types of archive the program opens, each told by the end of a file
// name in any letter case (a name must be longer than its end).
enum class ArchiveType : std::uint8_t {
  None,
  ZipOr7z,     // .zip, .7z: read as what it holds of the two, never as a tar
  Tar,         // .tar, .tar.gz, .tgz
  SingleGzip,  // .gz but .tar.gz: one compressed file, named after the archive without ".gz"
};

// The type of archive a path's file name claims to be. A name that is only
// the longer end of another type (".tar.gz") is a zip or 7z.
ArchiveType ArchiveTypeOf(std::string_view fileName);

// A file name the program opens as an archive.
inline bool IsArchiveName(std::string_view fileName) { return ArchiveTypeOf(fileName) != ArchiveType::None; }

// A disk inside an archive: the archive's path and the disk's path inside it,
// joined by "/" as in "games.zip/Elite/elite.d64".
struct ArchiveDiskPath {
  std::string Archive;
  std::string Inner;
};

// Splits a path at the first of its leading parts that is a regular file with
// an archive name; nothing when no such part comes before the last "/".
std::optional<ArchiveDiskPath> SplitArchiveDiskPath(std::string_view path);

// Whether a leading part of the path, before a "/", has an archive name: a
// path that may name a disk inside an archive. Looks at the text only.
bool MayNameArchiveMember(std::string_view path);
// The "/" after the first leading part with an archive name; 0 for none.
std::size_t FirstArchivePartEnd(std::string_view path);

// The name a disk inside an archive goes by.
std::string ArchiveDiskName(std::string_view archive, std::string_view inner);

}  // namespace velmarine::archive
