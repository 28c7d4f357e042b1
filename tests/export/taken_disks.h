#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "export/export_loop.h"

using namespace velmarine::exporting;
using namespace velmarine::reading;

namespace velmarine::test {

// Records the disks an export takes, as a window's listener hears of them.
class TakenDisks : public ExportListener {
 public:
  void Took(std::size_t position, const std::string& path, PreparedDisk& disk) override {
    Positions.push_back(position);
    Paths.push_back(path);
    if (disk.Listing) LastListingPath = path;
  }
  void Finished(const std::vector<std::string>& /*disks*/) override { ++FinishedCalls; }

  // The progress of an export that tells this listener.
  ExportProgress Progress() {
    ExportProgress progress;
    progress.Listener = this;
    return progress;
  }

  std::vector<std::size_t> Positions;
  std::vector<std::string> Paths;
  std::string LastListingPath;  // the last disk taken whose listing was kept
  int FinishedCalls = 0;
};

}  // namespace velmarine::test
