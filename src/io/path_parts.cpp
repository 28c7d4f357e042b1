/*
 * Splits a path at its last '/'; "a/b/" gives the file name "" and the folder "a/b".
 */
#include "io/path_parts.h"

namespace velmarine::io {

std::string_view FileNamePart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

}  // namespace velmarine::io
