/*
 * Ensures a folder path ends in '/'; an empty path becomes "/".
 */
#include "window/work_scopes.h"

namespace velmarine::window {

std::string WithSeparator(std::string directory) {
  if (directory.empty() || directory.back() != '/') directory += '/';
  return directory;
}

}  // namespace velmarine::window
