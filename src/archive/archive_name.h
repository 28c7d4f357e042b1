#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmarine {

// A file name the program opens as an archive: .zip, .7z, .tar, .tar.gz,
// .tgz, or .gz (a single gzip'd file), in any letter case.
bool IsArchiveName(std::string_view fileName);

// True for .tar, .tar.gz and .tgz names.
bool IsTarName(std::string_view fileName);

// True for .gz names that are not tar files: a single compressed file,
// whose one member is named after the file without ".gz".
bool IsSingleGzipName(std::string_view fileName);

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

// The name a disk inside an archive goes by.
std::string ArchiveDiskName(std::string_view archive, std::string_view inner);

}  // namespace velmarine
