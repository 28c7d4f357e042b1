#pragma once

#include <QPoint>
#include <QSize>
#include <optional>

namespace velmarine::ui {

class MainWindow;

// Where a window of `size` (its frame) opens beside the main window: where
// the screen has room, else over neither the listing nor, when `spareQueue`,
// the queue (PlaceFindDialog). None while the main window has no screen.
std::optional<QPoint> PlaceBeside(const MainWindow* window, QSize size, bool spareQueue);

}  // namespace velmarine::ui
