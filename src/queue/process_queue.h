#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmarine::queue {

// What fills the queue: the folder scan, a double click or a drop adds to it;
// an import replaces it with the disks of a list.
enum class QueueFill { Adding, Importing };

// What the queue tells the window while it grows: how many disks it holds,
// each step between files (where a window shows how far it got), and the
// user's Cancel.
class QueueObserver {
 public:
  virtual ~QueueObserver() = default;
  virtual void CountChanged(std::size_t /*count*/, QueueFill /*fill*/) {}
  virtual void Advanced() {}
  // Asked after each Advanced of a directory scan or an import: true ends
  // the work there, the files queued so far staying queued.
  virtual bool CancelRequested() { return false; }
};
QueueObserver& NullQueueObserver();

// The ordered list of disk paths every export works on, with the text of the
// row that shows each one. Holds at most kCapacity paths; adding to a full
// queue is refused. Storage grows with use: a path costs little more than its
// text, so a full queue fits in memory beside the window.
class ProcessQueue {
 public:
  static constexpr std::size_t kCapacity = 1000001;

  std::size_t Count() const { return Paths().size(); }
  bool Full() const { return Count() >= kCapacity; }
  const std::vector<std::string>& Paths() const;
  const std::string& Path(std::size_t i) const { return Paths()[i]; }
  // The paths as they are now, for an export that must not see later
  // changes: shared with the queue until it changes, so a queue of a million
  // paths is not copied for each export.
  std::shared_ptr<const std::vector<std::string>> Snapshot() const;
  // The row text of path i: its file part, or the whole path after an import.
  std::string_view Row(std::size_t i) const;

  // True when the exact (case-sensitive) path is queued.
  bool Contains(std::string_view path) const;
  // Appends a path shown by rowText, which is the path itself or its file
  // part; false when the queue is full.
  bool Add(std::string path, std::string_view rowText);

  // Removes path i and shows every remaining row by its file part; an index
  // outside the queue changes nothing and gives false.
  bool RemoveAt(std::ptrdiff_t index);
  void RemoveAll();

 private:
  void Reindex();
  void Enter(std::size_t position);
  // The paths to change: copied first while a snapshot shares them.
  std::vector<std::string>& OwnPaths();

  std::shared_ptr<std::vector<std::string>> paths_;  // null: none yet
  std::vector<bool> wholePathRows_;                  // rows showing the whole path, not its file part
  // The duplicate test of large queues: positions + 1 of the paths, each path
  // once (its first position), placed by their hash (open addressing, at most
  // half full); 0 marks a free slot.
  std::vector<std::uint32_t> slots_;
};

// Queues one file as a disk, shown by its file name: a double click in the
// browser, a dropped disk, a disk named on the command line. Nothing happens
// when the path is queued already.
struct AddOutcome {
  bool Added = false;
  bool RefusedFull = false;  // the queue was full
};
AddOutcome AddDiskFile(ProcessQueue& queue, std::string path, QueueObserver& observer = NullQueueObserver());

}  // namespace velmarine::queue
