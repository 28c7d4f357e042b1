/*
 * Picks a frame for the Find dialog by trying eight candidates in order: right of the main window,
 * then left, below and above it (8 pixels apart), then the four screen corners. Each candidate is
 * clamped onto the screen before it is tested. It is taken only if it then lies wholly inside the
 * screen and overlaps neither the listing nor the queue. If none passes, the dialog goes to the
 * screen's right edge at the window's height.
 */
#include "window/find_placement.h"

#include <algorithm>
#include <array>

namespace velmarine::window {

ScreenRect PlaceFindDialog(const ScreenRect& screen, const ScreenRect& window, const ScreenRect& listing,
                           const ScreenRect& queue, int width, int height) {
  constexpr int kGap = 8;
  const std::array<ScreenRect, 8> candidates = {
      ScreenRect{window.Right() + kGap, window.Y, width, height},     // right of the window
      ScreenRect{window.X - kGap - width, window.Y, width, height},   // left of it
      ScreenRect{window.X, window.Bottom() + kGap, width, height},    // below it
      ScreenRect{window.X, window.Y - kGap - height, width, height},  // above it
      ScreenRect{screen.Right() - width, screen.Y, width, height},    // the screen's corners
      ScreenRect{screen.X, screen.Y, width, height},
      ScreenRect{screen.Right() - width, screen.Bottom() - height, width, height},
      ScreenRect{screen.X, screen.Bottom() - height, width, height},
  };
  for (ScreenRect place : candidates) {
    // Beside the window, it may slide along the screen's edge to fit.
    place.Y = std::clamp(place.Y, screen.Y, std::max(screen.Y, screen.Bottom() - height));
    place.X = std::clamp(place.X, screen.X, std::max(screen.X, screen.Right() - width));
    if (place.Inside(screen) && !place.Intersects(listing) && !place.Intersects(queue)) return place;
  }
  return {std::max(screen.X, screen.Right() - width),
          std::clamp(window.Y, screen.Y, std::max(screen.Y, screen.Bottom() - height)), width, height};
}

}  // namespace velmarine::window
