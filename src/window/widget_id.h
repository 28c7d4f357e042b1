#pragma once

#include <string_view>

namespace velmarine {

// The widgets of the main window, in creation order.
enum class WidgetId {
  viewLabel,
  upperSetButton,
  lowerSetButton,
  c64ColoursButton,
  blackWhiteButton,
  scale1xButton,
  scale2xButton,
  creditLabel,
  visitMakerButton,
  visitArchiveButton,
  contentsFrame,
  browserFrame,
  fileBrowser,
  browserHintLabel1,
  browserHintLabel2,
  addDirButton,
  importListButton,
  hiddenTextTitleLabel,
  hiddenTextLabel,
  queueFrame,
  queueList,
  removeCurrentButton,
  removeAllButton,
  exportFrame,
  exportPngButton,
  exportCsvButton,
  exportTxtButton,
  separatorCombo,
  exportPdfButton,
  aboutButton,
  quitButton,
  donationButton,
  viewScrollArea,
  viewImage,
};

inline constexpr int kWidgetCount = static_cast<int>(WidgetId::viewImage) + 1;

// The widget's name as written in code ("upperSetButton"), for messages and test names.
std::string_view WidgetName(WidgetId id);

// What happened on a widget. Only the file browser tells these apart.
enum class WidgetEventType {
  Change,       // the selection changed, or a folder was opened
  DoubleClick,  // a file was double-clicked
  Other,        // a click, or anything else
};

}  // namespace velmarine
