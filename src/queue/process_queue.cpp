#include "queue/process_queue.h"

#include <algorithm>

#include "disk/disk_loader.h"

namespace velmarine {

QueueObserver& NullQueueObserver() {
  static QueueObserver none;  // stateless
  return none;
}

bool ProcessQueue::Contains(std::string_view path) const {
  return index_.find(std::string(path)) != index_.end();
}

bool ProcessQueue::Add(std::string path, std::string rowText) {
  if (Full()) return false;
  index_.insert(path);
  paths_.push_back(std::move(path));
  rows_.push_back(std::move(rowText));
  return true;
}

bool ProcessQueue::RemoveAt(std::ptrdiff_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= paths_.size()) return false;
  const auto it = index_.find(paths_[static_cast<std::size_t>(index)]);
  if (it != index_.end()) index_.erase(it);
  paths_.erase(paths_.begin() + index);
  rows_.clear();
  for (const std::string& p : paths_) rows_.emplace_back(FileNamePart(p));
  return true;
}

void ProcessQueue::RemoveAll() {
  paths_.clear();
  rows_.clear();
  index_.clear();
}

std::string QueueTitle(std::size_t count) {
  return "D64 files in process queue (" + std::to_string(count) + ")";
}

std::string QueueTitleWithoutCount() { return "D64 files in process queue"; }

std::string ImportQueueTitle(std::size_t count) {
  return "Current D64 files in process queue: " + std::to_string(count);
}

bool HasD64Extension(std::string_view name) {
  const auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string_view ext = name.substr(dot + 1);
  if (const auto quote = ext.find('"'); quote != std::string_view::npos) ext = ext.substr(0, quote);
  if (ext.find_first_of(" /") != std::string_view::npos) return false;
  if (ext.size() != 3) return false;
  return (ext[0] == 'd' || ext[0] == 'D') && ext[1] == '6' && ext[2] == '4';
}

bool IsD64Name(std::string_view name) {
  for (std::size_t i = 0; i + 4 <= name.size(); ++i) {
    if (name[i] == '.' && (name[i + 1] == 'd' || name[i + 1] == 'D') && name[i + 2] == '6' && name[i + 3] == '4')
      return true;
  }
  return false;
}

AddOutcome QueueByDoubleClick(ProcessQueue& queue, const std::string& directory, const std::string& itemName,
                              QueueObserver& observer) {
  AddOutcome outcome;
  const std::string candidate = directory + itemName;
  if (queue.Contains(candidate)) return outcome;
  if (!queue.Add(candidate, itemName)) {
    outcome.refusedFull = true;
    return outcome;
  }
  outcome.added = true;
  observer.TitleChanged(QueueTitle(queue.Count()));
  return outcome;
}

}  // namespace velmarine
