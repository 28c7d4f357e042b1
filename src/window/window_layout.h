#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "window/widget_id.h"

namespace velmarine::window {

// How the main window looks, toolkit-free: the window adapter builds its
// widgets from this table and the controller sets their states. The texts
// come from window/window_texts.h.

inline constexpr int kClientWidth = 820;
inline constexpr int kClientHeight = 585;

enum class WidgetKind {
  Label,
  CentredLabel,
  ToggleButton,
  PushButton,
  DefaultPushButton,  // drawn with the default-button frame
  Frame,
  FileSystemList,
  OneColumnList,
  DropDownList,
  ScrollArea,
  ImageView,  // inside the scroll area; its position is the scroll area's
};

// The three faces of the window, all "Tahoma".
enum class WindowFont { None, Bold8, Regular8, Small7 };
struct FontFace {
  int Points;
  bool Bold;
};
FontFace FaceOf(WindowFont font);

struct WidgetRect {
  int X, Y, Width, Height;
  friend bool operator==(const WidgetRect&, const WidgetRect&) = default;
};

struct WidgetLayout {
  WidgetId Id;
  WidgetKind Kind;
  std::string_view Text;  // button text, label text or frame title
  WidgetRect Rect;        // in client pixels
  WindowFont Font;
  std::string_view ToolTip;
};

// Every widget, in creation order (the order of WidgetId).
const std::array<WidgetLayout, kWidgetCount>& WindowWidgets();
const WidgetLayout& LayoutOf(WidgetId id);

// The colours of a widget that does not take the desktop's, as 0xRRGGBB: the
// credit line is white on black. None for every other widget.
struct WidgetColours {
  std::uint32_t Text;
  std::uint32_t Background;
  friend bool operator==(const WidgetColours&, const WidgetColours&) = default;
};
std::optional<WidgetColours> ColoursOf(WidgetId id);

// Whether a label breaks its text into lines at word ends: the hidden text
// does, over its two lines; every other label keeps one line.
bool WrapsWords(WidgetId id);

// The file browser's one column (its texts are in window/window_texts.h).
inline constexpr int kBrowserColumnWidth = 273;

// The six view toggles, as pairs of partners.
inline constexpr std::array<WidgetId, 6> kViewToggles = {WidgetId::UpperSetButton,   WidgetId::LowerSetButton,
                                                         WidgetId::C64ColoursButton, WidgetId::BlackWhiteButton,
                                                         WidgetId::Scale1xButton,    WidgetId::Scale2xButton};
// The export buttons, each at its export kind's place (IndexOf in export/export_kinds.h).
inline constexpr std::array<WidgetId, 4> kExportButtons = {WidgetId::ExportPngButton, WidgetId::ExportTxtButton,
                                                           WidgetId::ExportCsvButton, WidgetId::ExportPdfButton};

}  // namespace velmarine::window
