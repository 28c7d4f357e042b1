/*
 * Labels queue rows, adding the folder to each row text that two or more rows share; Refresh must
 * follow each queue change before Label is asked.
 */
#include "window/queue_row_labels.h"

#include <string_view>
#include <unordered_map>

#include "io/path_parts.h"

namespace velmarine::window {

using io::FolderOf;
using queue::ProcessQueue;

void QueueRowLabels::Refresh(const ProcessQueue& queue) {
  repeated_.clear();
  std::unordered_map<std::string_view, int> seen;
  seen.reserve(queue.Count());
  for (std::size_t i = 0; i < queue.Count(); ++i) {
    const std::string_view text = queue.Row(i);
    // A text enters the set once, on its second row; a third row with it adds nothing.
    if (++seen[text] == 2) repeated_.emplace(text);
  }
}

std::string QueueRowLabels::Label(const ProcessQueue& queue, std::size_t row) const {
  std::string text(queue.Row(row));
  if (!repeated_.contains(text)) return text;
  return text + " (" + FolderOf(queue.Path(row)) + ")";
}

}  // namespace velmarine::window
