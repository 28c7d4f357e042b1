/*
 * Fills PathClaims from the path's text alone: format and archive type come from its file name,
 * the archive part's end from the whole path.
 */
#include "archive/path_claims.h"

#include "io/path_parts.h"

namespace velmarine::archive {

using disk::FormatClaimedBy;
using io::FileNamePart;

PathClaims ClassifyPath(std::string_view path) {
  PathClaims claims;
  const std::string_view name = FileNamePart(path);
  claims.Format = FormatClaimedBy(name);
  claims.Archive = ArchiveTypeOf(name);
  claims.ArchivePartEnd = FirstArchivePartEnd(path);
  return claims;
}

}  // namespace velmarine::archive
