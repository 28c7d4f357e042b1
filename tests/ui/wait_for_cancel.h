#pragma once

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

#include "ui/main_window.h"

using namespace velmarine::ui;

namespace velmarine::test {

// With the work held on the window's thread (in its progress hook): lets the
// window repaint, its progress dialog show when due and take input, until
// Cancel is pressed or `milliseconds` are up. Whether Cancel was pressed.
inline bool WaitForCancel(MainWindow& window, int milliseconds) {
  QElapsedTimer waited;
  waited.start();
  while (!window.CancelRequested()) {
    const qint64 left = milliseconds - waited.elapsed();
    if (left <= 0) break;
    window.Controller().RepaintDuringWork();
    QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, 10)));
  }
  return window.CancelRequested();
}

}  // namespace velmarine::test
