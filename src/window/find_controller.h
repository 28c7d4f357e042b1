#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "window/find_source.h"
#include "window/find_view.h"
#include "window/window_controller.h"

namespace velmarine::window {

// The rules of the Find dialog, without the toolkit: what is searched, what
// each keystroke shows and what choosing a row does. It searches the
// catalogue when there is one, else the disks in the queue; a chosen disk is
// shown in the main window as a click on it there shows it.
//
// Searches run on a thread of the controller's own, so that typing is never
// held up by one: a keystroke only asks for a search of the pattern typed so
// far, the results come back through FindView::Post, and results of a
// pattern typed over meanwhile are dropped (a search asked for while one runs
// waits, and the running one is cancelled: the catalogue stops it at its next
// name or disk; only the latest one asked for runs next).
class FindController {
 public:
  // The most rows shown, and the most matches counted, for one pattern.
  static constexpr std::size_t kShownRows = 1000;
  static constexpr std::int64_t kCountedMatches = 10000;

  FindController(FindView& view, WindowController& window) : view_(view), window_(window) {}
  ~FindController();
  FindController(const FindController&) = delete;
  FindController& operator=(const FindController&) = delete;

  // Ctrl+F in the main window: opens the catalogue at catalogPath (read
  // only: a file that is not a catalogue, or a damaged one, is said in a
  // message and left as it is; the queue is searched then), shows the dialog
  // and searches again with the pattern it holds.
  void Open(const std::string& catalogPath);
  // Opens the default catalogue, the one velmarine-cli catalog uses.
  void Open();
  // The pattern as typed: its matches replace the rows once found.
  void PatternChanged(const std::string& pattern);
  // Enter on a row or a double click on it (-1: Enter with no row selected,
  // which takes the first row). A vanished disk is said in a message.
  void Choose(int row);
  // Escape closes the dialog only.
  void Escape();
  // "Queue these disks": the disks of the rows shown (gone ones aside), each
  // once, in the rows' order, queued as a double click queues a disk; the
  // dialog says how many were added and how many were queued already.
  void QueueShown();

  // Waits until no search runs or waits to run (their results are posted to
  // the view by then); false when the time ran out first.
  bool WaitForSearches(std::chrono::milliseconds timeout);

  // The entries the rows show.
  const std::vector<FoundEntry>& Found() const { return found_.Shown; }
  bool SearchesCatalogue() const { return source_ && source_->IsCatalogue(); }

 private:
  struct Search {
    std::shared_ptr<FindSource> Source;
    FindRequest Request;
    std::uint64_t Generation = 0;
  };
  void AskForSearch();
  void SearchThread();
  void Show(std::uint64_t generation, io::Result<FoundEntries> found);

  FindView& view_;
  WindowController& window_;
  std::shared_ptr<FindSource> source_;
  std::string pattern_;
  FoundEntries found_;
  std::uint64_t generation_ = 0;          // of the latest pattern; older results are dropped
  std::atomic<std::uint64_t> latest_{0};  // the same, for the search thread

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<Search> waiting_;
  bool searching_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace velmarine::window
