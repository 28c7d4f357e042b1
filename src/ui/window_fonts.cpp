#include "ui/window_fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include "render/caption_font.h"
#include "ui/qt_text.h"

namespace velmarine::ui {

using render::kWineTahomaBoldFile;
using render::kWineTahomaFile;
using window::FaceOf;
using window::FontFace;
using window::WindowFont;

namespace {

constexpr std::string_view kTahomaFiles[] = {kWineTahomaFile, kWineTahomaBoldFile};
const char* const kStandInFamily = "DejaVu Sans";

// Loads the Tahoma files once per process; the family name, or empty when they are missing.
QString LoadTahoma() {
  static const QString family = [] {
    QString loaded;
    for (const std::string_view file : kTahomaFiles) {
      const int id = QFontDatabase::addApplicationFont(Utf8(file));
      if (id < 0) continue;
      const QStringList families = QFontDatabase::applicationFontFamilies(id);
      if (!families.isEmpty() && loaded.isEmpty()) loaded = families.front();
    }
    return loaded;
  }();
  return family;
}

QFont MakeFont(const QString& family, FontFace face) {
  QFont font(family);
  font.setPixelSize((face.Points * 96 + 36) / 72);  // rounded, as the desktop converts points
  font.setBold(face.Bold);
  font.setStyleStrategy(QFont::PreferQuality);
  return font;
}

}  // namespace

WindowFonts::WindowFonts(Source source) {
  if (source == Source::Tahoma) family_ = LoadTahoma();
  standIn_ = family_.isEmpty();
  if (standIn_) family_ = QString::fromUtf8(kStandInFamily);
  bold8_ = MakeFont(family_, FaceOf(WindowFont::Bold8));
  regular8_ = MakeFont(family_, FaceOf(WindowFont::Regular8));
  small7_ = MakeFont(family_, FaceOf(WindowFont::Small7));
}

const QFont& WindowFonts::Of(WindowFont font) const {
  switch (font) {
    case WindowFont::Bold8: return bold8_;
    case WindowFont::Small7: return small7_;
    default: return regular8_;
  }
}

}  // namespace velmarine::ui
