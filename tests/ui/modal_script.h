#pragma once

#include <QApplication>
#include <QTimer>
#include <deque>
#include <functional>

namespace velmarine::test {

// Answers the requesters, message boxes and progress dialogs a window opens
// while a test's click runs: they run their own event loops, so the steps run
// from a timer, in order, each once its dialog is there. A step returns false
// while its dialog has not shown yet. Steps never block: what opens a dialog
// of its own (accepting a save requester may ask before replacing a file) is
// done Later, so the next step can answer that dialog.
class ModalScript {
 public:
  using Step = std::function<bool()>;

  explicit ModalScript(std::deque<Step> steps) : steps_(std::move(steps)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      while (!steps_.empty() && steps_.front()()) steps_.pop_front();
      if (steps_.empty()) timer_.stop();
    });
    timer_.start();
  }

  bool Done() const { return steps_.empty(); }

 private:
  std::deque<Step> steps_;
  QTimer timer_;
};

// Runs action once the current step has returned.
inline void Later(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

// The modal dialog of type T the user sees now, or null.
template <typename T>
T* ActiveModal() {
  return qobject_cast<T*>(QApplication::activeModalWidget());
}

}  // namespace velmarine::test
