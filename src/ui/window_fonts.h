#pragma once

#include <QFont>

#include "window/window_layout.h"

namespace velmarine {

// The window's three faces. "Tahoma" comes from the Wine fonts, loaded from
// their files because they are not registered with fontconfig; without them
// DejaVu Sans stands in. Sizes are in pixels as a 96-dpi desktop gives them
// (8 points = 11 pixels), so the text fits the fixed widget sizes on any screen.
class WindowFonts {
 public:
  WindowFonts();
  const QFont& Of(WindowFont font) const;
  // The family in use: "Tahoma", or the stand-in.
  const QString& Family() const { return family_; }

 private:
  QString family_;
  QFont bold8_;
  QFont regular8_;
  QFont small7_;
};

}  // namespace velmarine
