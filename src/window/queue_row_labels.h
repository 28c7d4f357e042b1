#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>

#include "queue/process_queue.h"

namespace velmarine::window {

// What the queue list shows of each row. A row shows the queue's row text
// (the disk's file name; its whole path after an import); when two rows show
// the same file name, each of them adds its folder, so that "disk1.d64" from two
// folders can be told apart: "disk1.d64 (/home/c64/games/a)". The list elides
// a long label in the middle, keeping the name and the folder's last part.
// Each row's tooltip is the disk's whole path.
class QueueRowLabels {
 public:
  // Reads the row texts again after the queue changed.
  void Refresh(const queue::ProcessQueue& queue);
  std::string Label(const queue::ProcessQueue& queue, std::size_t row) const;
  static const std::string& ToolTip(const queue::ProcessQueue& queue, std::size_t row) { return queue.Path(row); }

 private:
  std::unordered_set<std::string> repeated_;  // row texts more than one row shows
};

}  // namespace velmarine::window
