/*
 * Positions a dialog next to the main window. It converts Qt screen geometry into ScreenRect
 * values and passes them to PlaceFindDialog, which picks the spot.
 */
#include "ui/beside_window.h"

#include <QRect>
#include <QScreen>

#include "ui/main_window.h"
#include "window/find_placement.h"

namespace velmarine::ui {

using window::PlaceFindDialog;
using window::ScreenRect;
using window::WidgetId;

namespace {

ScreenRect ToScreenRect(const QRect& r) { return ScreenRect{r.x(), r.y(), r.width(), r.height()}; }

ScreenRect OnScreen(const QWidget* widget) {
  // mapToGlobal gives the widget's top-left in screen coordinates, matching the screen and frame
  // rectangles.
  return ToScreenRect(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

}  // namespace

std::optional<QPoint> PlaceBeside(const MainWindow* window, QSize size, bool spareQueue) {
  const QScreen* screen = window != nullptr ? window->screen() : nullptr;
  if (screen == nullptr) return std::nullopt;
  // An empty rectangle stands for the queue when it need not be spared.
  const ScreenRect queue = spareQueue ? OnScreen(window->Widget(WidgetId::QueueList)) : ScreenRect{};
  const ScreenRect place =
      PlaceFindDialog(ToScreenRect(screen->availableGeometry()), ToScreenRect(window->frameGeometry()),
                      OnScreen(window->Widget(WidgetId::ViewScrollArea)), queue, size.width(), size.height());
  return QPoint(place.X, place.Y);
}

}  // namespace velmarine::ui
