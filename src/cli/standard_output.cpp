/*
 * Flushes standard output through both the C++ stream and the C buffer, and names any write
 * failure on stderr.
 */
#include "cli/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "cli/messages.h"

namespace velmarine::cli {

bool FlushStandardOutput() {
  // Cleared so that an errno left by an earlier call is not reported as this flush's cause.
  errno = 0;
  std::cout.flush();
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  // The stream state and ferror also catch failures from earlier writes that the flush itself did
  // not report.
  if (flushed && std::cout && std::ferror(stdout) == 0) return true;
  PrintMessage("cannot write to standard output", error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
  return false;
}

}  // namespace velmarine::cli
