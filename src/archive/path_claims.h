#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "archive/archive_name.h"
#include "disk/image_format.h"

namespace velmarine::archive {

// What a path's text claims it names, read once from the format table and
// the archive types: the disk format and the archive type its file name
// claims, and the first leading part (before a "/") with an archive name,
// where a disk inside that archive may be named. Text only: no lookup.
struct PathClaims {
  std::optional<disk::ImageFormat> Format;  // FormatClaimedBy its file name
  ArchiveType Archive = ArchiveType::None;
  std::size_t ArchivePartEnd = 0;  // the "/" after the first leading archive name; 0 for none

  // Named as a disk file: a disk image extension and no archive's.
  bool NamesDiskFile() const { return Format.has_value() && Archive == ArchiveType::None; }
  // A leading part has an archive name (MayNameArchiveMember).
  bool MayNameMember() const { return ArchivePartEnd > 0; }
};

PathClaims ClassifyPath(std::string_view path);

}  // namespace velmarine::archive
