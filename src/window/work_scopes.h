#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "window/progress_delay.h"
#include "window/window_view.h"

namespace velmarine::window {

// A folder's path as the requesters and the browser take it: ending in '/'.
std::string WithSeparator(std::string directory);

// The progress dialog of one piece of long work, shown once the work has run its delay.
class ProgressScope {
 public:
  ProgressScope(WindowView& view, ProgressDelay& delay, std::string_view title, std::size_t total)
      : view_(view), delay_(delay) {
    view_.BeginProgress(std::string(title), total);
    delay_.Begin();
  }
  ~ProgressScope() {
    delay_.End();
    view_.EndProgress();
  }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

 private:
  WindowView& view_;
  ProgressDelay& delay_;
};

}  // namespace velmarine::window
