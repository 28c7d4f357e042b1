#include "window/work_scopes.h"

namespace velmarine {

std::string WithSeparator(std::string directory) {
  if (directory.empty() || directory.back() != '/') directory += '/';
  return directory;
}

}  // namespace velmarine
