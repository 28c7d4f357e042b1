#pragma once

#include <functional>
#include <string>
#include <vector>

#include "window/window_view.h"

namespace velmarine::window {

// One row of the Find dialog's list, as shown.
struct FindRow {
  std::string Path;   // the disk's path (bytes as the file system has them)
  std::string Entry;  // the name as the text listing shows it, UTF-8
  std::string Type;   // the type column
  std::string Mark;   // empty, "changed" or "gone"
  bool Vanished = false;
  std::string Blocks;  // the blocks column
};

// What the Find controller needs from its dialog. The desktop window
// implements it with a dialog beside the main window; the tests with a record.
class FindView {
 public:
  virtual ~FindView() = default;

  // Shows the dialog, or raises it when it shows already; the pattern it
  // holds stays.
  virtual void OpenFind() = 0;
  // Closes only the dialog.
  virtual void CloseFind() = 0;
  // The line that says what is searched.
  virtual void SetFindSource(const std::string& text) = 0;
  // The rows replace the list's rows; no row is selected.
  virtual void ShowFoundRows(const std::vector<FindRow>& rows) = 0;
  // The line under the list: how many were found.
  virtual void SetFindStatus(const std::string& text) = 0;
  // A modal message over the dialog.
  virtual void ShowFindMessage(const WindowMessage& message) = 0;
  // Runs task on the dialog's own thread soon, after the events waiting
  // there. Called from the search thread: the results come back this way.
  virtual void Post(std::function<void()> task) = 0;
};

}  // namespace velmarine::window
