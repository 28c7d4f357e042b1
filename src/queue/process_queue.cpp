/*
 * Keeps the queue's paths in a shared vector that is copied only while a snapshot still holds it,
 * beside a flag per path choosing its row text and an open-addressing index of positions that
 * Contains probes. Add appends and indexes a path, rebuilding the index when it would pass half
 * full; RemoveAt rebuilds it because positions shift. AddDiskFile tests Contains before Add, so a
 * path already queued is not queued again.
 */
#include "queue/process_queue.h"

#include <algorithm>
#include <functional>

#include "io/path_parts.h"

namespace velmarine::queue {

using io::FileNamePart;

QueueObserver& NullQueueObserver() {
  static QueueObserver none;  // stateless
  return none;
}

namespace {

std::size_t HashOf(std::string_view path) { return std::hash<std::string_view>{}(path); }

}  // namespace

const std::vector<std::string>& ProcessQueue::Paths() const {
  static const std::vector<std::string> kNone;
  // Before any path is added a static empty vector answers, so Count and Path need no null test.
  return paths_ ? *paths_ : kNone;
}

std::shared_ptr<const std::vector<std::string>> ProcessQueue::Snapshot() const {
  return paths_ ? paths_ : std::make_shared<const std::vector<std::string>>();
}

std::vector<std::string>& ProcessQueue::OwnPaths() {
  // A null paths_ gets a new vector; one still shared with a snapshot (use_count above 1) is
  // copied first, so the snapshot keeps the paths it saw.
  if (!paths_)
    paths_ = std::make_shared<std::vector<std::string>>();
  else if (paths_.use_count() > 1)
    paths_ = std::make_shared<std::vector<std::string>>(*paths_);
  return *paths_;
}

std::string_view ProcessQueue::Row(std::size_t i) const {
  return wholePathRows_[i] ? std::string_view(Path(i)) : FileNamePart(Path(i));
}

bool ProcessQueue::Contains(std::string_view path) const {
  if (slots_.empty()) return false;
  // Reindex keeps the slot count a power of two, so masking the hash picks a slot; a free slot
  // always ends the probe because the table is at most half full.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = HashOf(path) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    if (Path(slots_[slot] - 1) == path) return true;
  }
  return false;
}

bool ProcessQueue::Add(std::string path, std::string_view rowText) {
  if (Full()) return false;
  std::vector<std::string>& paths = OwnPaths();
  // The row shows the whole path only when the given text equals it.
  wholePathRows_.push_back(rowText == path);
  paths.push_back(std::move(path));
  // With 16 slots the 9th path gives 18 > 16 and a rebuild to 32 slots.
  if (2 * paths.size() > slots_.size())
    Reindex();
  else
    Enter(paths.size() - 1);
  return true;
}

bool ProcessQueue::RemoveAt(std::ptrdiff_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= Count()) return false;
  std::vector<std::string>& paths = OwnPaths();
  paths.erase(paths.begin() + index);
  wholePathRows_.assign(paths.size(), false);
  Reindex();
  return true;
}

void ProcessQueue::RemoveAll() {
  paths_.reset();  // a snapshot keeps its paths
  wholePathRows_.clear();
  wholePathRows_.shrink_to_fit();
  slots_.clear();
  slots_.shrink_to_fit();
}

void ProcessQueue::Reindex() {
  std::size_t size = 16;
  while (size < 2 * Count()) size *= 2;
  slots_.assign(size, 0);
  for (std::size_t position = 0; position < Count(); ++position) Enter(position);
}

void ProcessQueue::Enter(std::size_t position) {
  const std::size_t mask = slots_.size() - 1;
  const std::string& path = Path(position);
  std::size_t slot = HashOf(path) & mask;
  for (; slots_[slot] != 0; slot = (slot + 1) & mask) {
    // A path queued again (a list may repeat one) is known already: one slot
    // a path keeps the probe runs short however often it repeats.
    if (Path(slots_[slot] - 1) == path) return;
  }
  // Stored as position + 1, since 0 marks a free slot; kCapacity fits in 32 bits.
  slots_[slot] = static_cast<std::uint32_t>(position + 1);
}

AddOutcome AddDiskFile(ProcessQueue& queue, std::string path, QueueObserver& observer) {
  AddOutcome outcome;
  // A path queued already gives an outcome with both flags false.
  if (queue.Contains(path)) return outcome;
  const std::string row(FileNamePart(path));
  if (!queue.Add(std::move(path), row)) {
    outcome.RefusedFull = true;
    return outcome;
  }
  outcome.Added = true;
  observer.CountChanged(queue.Count(), QueueFill::Adding);
  return outcome;
}

}  // namespace velmarine::queue
