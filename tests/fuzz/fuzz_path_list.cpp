// Feeds arbitrary bytes to the path-list import as a list file: whatever the
// file holds, the import reads it, and what it queues are single lines of
// UTF-8 that pass the disk image name test.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "disk/image_format.h"
#include "fuzz_require.h"
#include "queue/path_list_import.h"
#include "text/text_encoding.h"

namespace {

// One list file for the whole run, rewritten for each input and removed at exit.
char listFile[] = "/tmp/velmarine-fuzz-list-XXXXXX";

const char* ListFile() {
  static const bool created = [] {
    const int fd = ::mkstemp(listFile);
    velmarine::fuzz::Require(fd >= 0);
    ::close(fd);
    std::atexit([] { std::remove(listFile); });
    return true;
  }();
  (void)created;
  return listFile;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velmarine::fuzz::Require;
  std::FILE* file = std::fopen(ListFile(), "wb");
  Require(file != nullptr);
  Require(std::fwrite(data, 1, size, file) == size || size == 0);
  Require(std::fclose(file) == 0);

  velmarine::queue::ProcessQueue queue;
  queue.Add("/earlier.d64", "earlier.d64");  // the import replaces the queue
  const velmarine::queue::ImportOutcome report = velmarine::queue::ImportPathList(queue, ListFile());
  Require(report.ListRead.Ok() && !report.RefusedFull);
  Require(queue.Count() == report.Taken);
  std::size_t lineBreaks = 0;
  for (std::size_t i = 0; i < size; ++i) lineBreaks += data[i] == '\n' || data[i] == '\r';
  Require(report.Taken + report.Skipped <= lineBreaks + 1);
  for (std::size_t i = 0; i < queue.Count(); ++i) {
    const std::string& path = queue.Path(i);
    Require(!path.empty() && path.find_first_of("\r\n") == std::string::npos);
    Require(velmarine::text::text_encoding::IsValidUtf8(path) && velmarine::disk::IsDiskImageName(path));
    Require(queue.Row(i) == path);
  }
  return 0;
}
