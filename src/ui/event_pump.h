#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "export/export_loop.h"

namespace velmarine::ui {

// Keeps the window painting while long work runs on the user-interface
// thread, without slowing the work down or acting on input late.
//
// Work runs between Begin and End. Pump lets pending events through at most
// about 30 times a second; user input that arrives meanwhile (clicks, keys,
// close requests) is discarded, never delivered to a handler after the work.
class EventPump : public QObject {
 public:
  // As often as an export shows the disk it is at.
  static constexpr int kIntervalMilliseconds = static_cast<int>(exporting::kShownPictureInterval.count());

  void Begin();
  void Pump();
  void End();
  // True between Begin and End.
  bool Working() const { return depth_ > 0; }

  // How many times the window was let to repaint since the start.
  int Pumps() const { return pumps_; }

  // A window whose input goes through (a progress dialog's Cancel); null for none.
  void AllowInputTo(QWidget* window) { allowed_ = window; }
  // A window whose close requests, and a button whose clicks, go through
  // while work runs (the main window's close button and "Quit" end the program).
  void AllowEndRequests(QWidget* window, QWidget* button) {
    endWindow_ = window;
    endButton_ = button;
  }
  // Runs before each repaint, to bring what shows up to date.
  void SetBeforeRepaint(std::function<void()> action) { beforeRepaint_ = std::move(action); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Drain();

  bool IsAllowed(QObject* watched) const;
  bool IsEndRequest(QObject* watched, QEvent* event) const;

  QElapsedTimer sinceLast_;
  QPointer<QWidget> allowed_;
  QPointer<QWidget> endWindow_;
  QPointer<QWidget> endButton_;
  std::function<void()> beforeRepaint_;
  int depth_ = 0;
  bool pumpedInWork_ = false;
  int pumps_ = 0;
};

// Begin and End around one scope.
class EventPumpWork {
 public:
  explicit EventPumpWork(EventPump& pump) : pump_(pump) { pump_.Begin(); }
  ~EventPumpWork() { pump_.End(); }
  EventPumpWork(const EventPumpWork&) = delete;
  EventPumpWork& operator=(const EventPumpWork&) = delete;

 private:
  EventPump& pump_;
};

}  // namespace velmarine::ui
