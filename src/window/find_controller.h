#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "window/find_source.h"
#include "window/find_view.h"
#include "window/window_controller.h"

namespace velmarine {

// The rules of the Find dialog, without the toolkit: what is searched, what
// each keystroke shows and what choosing a row does. It searches the
// catalogue when there is one, else the disks in the queue; a chosen disk is
// shown in the main window as a click on it there shows it.
class FindController {
 public:
  // The most rows shown, and the most matches counted, for one pattern.
  static constexpr std::size_t kShownRows = 1000;
  static constexpr std::int64_t kCountedMatches = 10000;

  FindController(FindView& view, WindowController& window) : view_(view), window_(window) {}

  // Ctrl+F in the main window: opens the catalogue at catalogPath (read
  // only: a file that is not a catalogue, or a damaged one, is said in a
  // message and left as it is; the queue is searched then), shows the dialog
  // and searches again with the pattern it holds.
  void Open(const std::string& catalogPath);
  // Opens the default catalogue, the one velmarine-cli catalog uses.
  void Open();
  // The pattern as typed: its matches replace the rows.
  void PatternChanged(const std::string& pattern);
  // Enter on a row or a double click on it (-1: Enter with no row selected,
  // which takes the first row). A vanished disk is said in a message.
  void Choose(int row);
  // Escape closes the dialog only.
  void Escape();

  const std::vector<FoundEntry>& Found() const { return found_.Shown; }
  bool SearchesCatalogue() const { return source_ && source_->IsCatalogue(); }

 private:
  void Search();

  FindView& view_;
  WindowController& window_;
  std::unique_ptr<FindSource> source_;
  std::string pattern_;
  FoundEntries found_;
};

}  // namespace velmarine
