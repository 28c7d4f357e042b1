#include "queue/path_list_import.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "text/text_encoding.h"

namespace velmarine {

namespace {

constexpr off_t kMinimumImageSize = 100000;

bool NamesLargeEnoughFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kMinimumImageSize;
}

}  // namespace

ImportOutcome ImportPathList(ProcessQueue& queue, const std::string& listFile, QueueObserver& observer) {
  ImportOutcome outcome;
  struct stat st {};
  if (::stat(listFile.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    outcome.error = listFile + ": is a directory";
    return outcome;
  }
  std::ifstream in(listFile, std::ios::binary);
  if (!in) {
    outcome.error = listFile + ": " + std::strerror(errno);
    return outcome;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    outcome.error = listFile + ": cannot be read";
    return outcome;
  }
  outcome.opened = true;
  std::string text = buffer.str();
  if (!text_encoding::IsValidUtf8(text)) text = text_encoding::Windows1252ToUtf8(text);

  // The import replaces the queue.
  queue.RemoveAll();
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    const std::string line = text.substr(start, end - start);
    // CR LF, LF or CR ends a line.
    start = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    if (line.empty()) continue;

    if (!HasD64Extension(line) || !NamesLargeEnoughFile(line)) {
      ++outcome.skipped;
      continue;
    }
    if (!queue.Add(line, line)) {
      outcome.refusedFull = true;
      break;
    }
    ++outcome.taken;
    observer.TitleChanged(ImportQueueTitle(queue.Count()));
    observer.PumpEvents();
  }
  return outcome;
}

}  // namespace velmarine
