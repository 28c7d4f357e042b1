#include "cli/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace velmarine::cli {

bool FlushStandardOutput() {
  errno = 0;
  std::cout.flush();
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  if (flushed && std::cout && std::ferror(stdout) == 0) return true;
  std::cerr << "cannot write to standard output";
  if (error != 0) std::cerr << ": " << std::strerror(error);
  std::cerr << "\n";
  return false;
}

}  // namespace velmarine::cli
