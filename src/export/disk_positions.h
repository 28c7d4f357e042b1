#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace velmarine::exporting {

// Disks of an export named by their positions in its list of disks, held as
// runs of consecutive positions: an export of a million disks that wrote
// them all holds one run, not a second copy of a million paths.
class DiskPositions {
 public:
  // Adds a position after every one held so far.
  void Add(std::size_t position) {
    if (!runs_.empty() && runs_.back().second == position)
      ++runs_.back().second;
    else
      runs_.push_back({position, position + 1});
    ++count_;
  }

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  // The paths at the positions, from the export's list of disks.
  std::vector<std::string> PathsIn(const std::vector<std::string>& disks) const {
    std::vector<std::string> paths;
    paths.reserve(count_);
    for (const auto& [begin, end] : runs_)
      for (std::size_t i = begin; i < end && i < disks.size(); ++i) paths.push_back(disks[i]);
    return paths;
  }

 private:
  std::vector<std::pair<std::size_t, std::size_t>> runs_;  // [begin, end), rising
  std::size_t count_ = 0;
};

}  // namespace velmarine::exporting
