#pragma once

#include <QFont>

#include "window/window_layout.h"

namespace velmarine::ui {

// The window's three faces. "Tahoma" comes from the Wine fonts, loaded from
// their files because they are not registered with fontconfig; without them
// DejaVu Sans stands in. Sizes are in pixels as a 96-dpi desktop gives them
// (8 points = 11 pixels), so the text fits the fixed widget sizes on any screen.
class WindowFonts {
 public:
  // Where the faces come from: Tahoma when its files are there, else the
  // stand-in; or the stand-in whatever is installed (to see the window as
  // a machine without fonts-wine shows it).
  enum class Source { Tahoma, StandIn };

  explicit WindowFonts(Source source = Source::Tahoma);
  const QFont& Of(window::WindowFont font) const;
  // The family in use: "Tahoma", or the stand-in.
  const QString& Family() const { return family_; }
  // Whether the stand-in is in use: its captions are wider than Tahoma's,
  // so the window fits them into their widgets.
  bool IsStandIn() const { return standIn_; }

 private:
  QString family_;
  bool standIn_ = false;
  QFont bold8_;
  QFont regular8_;
  QFont small7_;
};

}  // namespace velmarine::ui
