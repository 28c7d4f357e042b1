#pragma once

#include <string_view>

namespace velmarine::window {

// The widgets of the main window, in creation order.
enum class WidgetId {
  ViewLabel,
  UpperSetButton,
  LowerSetButton,
  C64ColoursButton,
  BlackWhiteButton,
  Scale1xButton,
  Scale2xButton,
  CreditLabel,
  VisitMakerButton,
  VisitArchiveButton,
  ContentsFrame,
  BrowserFrame,
  FileBrowser,
  BrowserHintLabel1,
  BrowserHintLabel2,
  AddDirButton,
  ImportListButton,
  HiddenTextTitleLabel,
  HiddenTextLabel,
  QueueFrame,
  QueueList,
  RemoveCurrentButton,
  RemoveAllButton,
  ExportFrame,
  ExportPngButton,
  ExportCsvButton,
  ExportTxtButton,
  SeparatorCombo,
  ExportPdfButton,
  AboutButton,
  QuitButton,
  DonationButton,
  ViewScrollArea,
  ViewImage,
};

inline constexpr int kWidgetCount = static_cast<int>(WidgetId::ViewImage) + 1;

// The widget's object name ("upperSetButton"), for messages and test names.
std::string_view WidgetName(WidgetId id);

// What happened on a widget. Only the file browser tells these apart.
enum class WidgetEventType {
  Change,       // the selection changed, or a folder was opened
  DoubleClick,  // a file was double-clicked
  Other,        // a click, or anything else
};

}  // namespace velmarine::window
