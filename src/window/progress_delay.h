#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace velmarine::window {

// When the progress dialog of long work shows: once the work has run half a
// second, so that short work ends without a dialog flashing up.
class ProgressDelay {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::milliseconds kDelay{500};

  // The clock it reads: the steady clock, or one a test sets by hand.
  void SetClock(Clock clock) { clock_ = std::move(clock); }
  // How long work runs before its dialog shows (kDelay unless changed).
  void SetDelay(std::chrono::milliseconds delay) { delay_ = delay; }

  // Work starts, its dialog not shown yet; and ends.
  void Begin() { started_ = clock_(); }
  void End() { started_.reset(); }
  // True once for each piece of work: the first time it is asked after the
  // work has run the delay.
  bool DueNow();

 private:
  Clock clock_ = [] { return std::chrono::steady_clock::now(); };
  std::chrono::milliseconds delay_ = kDelay;
  std::optional<std::chrono::steady_clock::time_point> started_;  // work runs and its dialog is not shown
};

}  // namespace velmarine::window
