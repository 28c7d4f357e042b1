#include "window/progress_delay.h"

namespace velmarine::window {

bool ProgressDelay::DueNow() {
  if (!started_) return false;
  // Compared in milliseconds: a delay as long as it can be never overflows.
  if (std::chrono::duration_cast<std::chrono::milliseconds>(clock_() - *started_) < delay_) return false;
  started_.reset();
  return true;
}

}  // namespace velmarine::window
