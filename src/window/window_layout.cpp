/*
 * Holds the main window's widget table as one constant array, checked at compile time so that row
 * i describes the widget whose WidgetId has value i. That check is what lets LayoutOf and
 * WidgetName index by the id's value with no search. FaceOf turns a font tag into a point size and
 * weight. ColoursOf and WrapsWords single out the few widgets that differ from the defaults. There
 * is no state beyond these constant tables.
 */
#include "window/window_layout.h"

#include "window/web_links.h"
#include "window/window_texts.h"

namespace velmarine::window {

// WindowFont::None, which the scroll area and image view carry, breaks out of the switch like any
// unlisted value. It gets the same 8-point regular face as Regular8.
FontFace FaceOf(WindowFont font) {
  switch (font) {
    case WindowFont::Bold8: return {8, true};
    case WindowFont::Regular8: return {8, false};
    case WindowFont::Small7: return {7, false};
    case WindowFont::None: break;
  }
  return {8, false};
}

namespace {

using enum WidgetId;
using K = WidgetKind;
using F = WindowFont;
namespace T = window_texts;

// Rects are in client pixels inside the 820 by 585 client area; for example, VisitMakerButton's
// right edge is 665 + 150 = 815. The two visit buttons carry a web host from WebLinks in the
// ToolTip slot, where the other rows hold a tip text or "".
constexpr std::array<WidgetLayout, kWidgetCount> kWidgets = {{
    {ViewLabel, K::Label, T::kViewLabel, {14, 8, 80, 20}, F::Bold8, ""},
    {UpperSetButton, K::ToggleButton, T::kUpperSetButton, {50, 5, 115, 20}, F::Regular8, ""},
    {LowerSetButton, K::ToggleButton, T::kLowerSetButton, {165, 5, 115, 20}, F::Regular8, ""},
    {C64ColoursButton, K::ToggleButton, T::kC64ColoursButton, {280, 5, 70, 20}, F::Regular8, ""},
    {BlackWhiteButton, K::ToggleButton, T::kBlackWhiteButton, {350, 5, 70, 20}, F::Regular8, ""},
    {Scale1xButton, K::ToggleButton, T::kScale1xButton, {420, 5, 22, 20}, F::Regular8, ""},
    {Scale2xButton, K::ToggleButton, T::kScale2xButton, {442, 5, 22, 20}, F::Regular8, ""},
    {CreditLabel, K::CentredLabel, T::kCreditLabel, {470, 8, 200, 15}, F::Bold8, ""},
    {VisitMakerButton,
     K::DefaultPushButton,
     T::kVisitMakerButton,
     {665, 566, 150, 15},
     F::Small7,
     WebLinks::kMakerHost},
    {VisitArchiveButton,
     K::DefaultPushButton,
     T::kVisitArchiveButton,
     {500, 566, 160, 15},
     F::Small7,
     WebLinks::kArchiveHost},
    {ContentsFrame, K::Frame, T::kContentsFrame, {5, 28, 490, 555}, F::Bold8, ""},
    {BrowserFrame, K::Frame, T::kBrowserFrame, {500, 28, 315, 265}, F::Bold8, ""},
    {FileBrowser, K::FileSystemList, "", {510, 45, 295, 185}, F::Regular8, T::kBrowserToolTip},
    {BrowserHintLabel1, K::CentredLabel, T::kBrowserHintLabel1, {510, 232, 300, 16}, F::Regular8, ""},
    {BrowserHintLabel2, K::CentredLabel, T::kBrowserHintLabel2, {510, 246, 300, 16}, F::Regular8, ""},
    {AddDirButton, K::DefaultPushButton, T::kAddDirButton, {510, 266, 140, 20}, F::Regular8, ""},
    {ImportListButton, K::DefaultPushButton, T::kImportListButton, {655, 266, 150, 20}, F::Regular8, ""},
    {HiddenTextTitleLabel, K::Label, T::kHiddenTextTitleLabel, {12, 540, 200, 16}, F::Bold8, ""},
    {HiddenTextLabel, K::Label, "", {12, 555, 480, 26}, F::Small7, ""},
    {QueueFrame, K::Frame, T::kQueueFrame, {500, 300, 315, 170}, F::Bold8, ""},
    {QueueList, K::OneColumnList, "", {509, 320, 296, 120}, F::Regular8, ""},
    {RemoveCurrentButton, K::PushButton, T::kRemoveCurrentButton, {508, 445, 100, 20}, F::Regular8, ""},
    {RemoveAllButton, K::PushButton, T::kRemoveAllButton, {608, 445, 80, 20}, F::Regular8, ""},
    {ExportFrame, K::Frame, T::kExportFrame, {500, 475, 315, 88}, F::Bold8, ""},
    {ExportPngButton, K::PushButton, T::kExportPngButton, {508, 495, 303, 20}, F::Regular8, ""},
    {ExportCsvButton, K::PushButton, T::kExportCsvButton, {508, 516, 100, 20}, F::Regular8, ""},
    {ExportTxtButton, K::PushButton, T::kExportTxtButton, {608, 516, 112, 20}, F::Regular8, ""},
    {SeparatorCombo, K::DropDownList, "", {720, 516, 92, 20}, F::Regular8, ""},
    {ExportPdfButton, K::PushButton, T::kExportPdfButton, {508, 537, 303, 20}, F::Regular8, ""},
    {AboutButton, K::PushButton, T::kAboutButton, {740, 5, 45, 20}, F::Regular8, ""},
    {QuitButton, K::PushButton, T::kQuitButton, {785, 5, 30, 20}, F::Regular8, ""},
    {DonationButton, K::PushButton, T::kDonationButton, {680, 5, 60, 20}, F::Regular8, ""},
    {ViewScrollArea, K::ScrollArea, "", {12, 45, 477, 490}, F::None, ""},
    {ViewImage, K::ImageView, "", {0, 0, 5, 5}, F::None, ""},
}};

// Compares each row's Id with its position. For example, if the Scale1xButton and Scale2xButton
// rows were swapped, row 5 would hold id 6 and the static_assert below would stop the build. A
// short initializer list leaves trailing rows value-initialized, so those rows fail the check as
// well.
constexpr bool InCreationOrder() {
  for (int i = 0; i < kWidgetCount; ++i) {
    if (static_cast<int>(kWidgets[static_cast<std::size_t>(i)].Id) != i) return false;
  }
  return true;
}
static_assert(InCreationOrder(), "the widget table follows the order of WidgetId");

}  // namespace

// The adapter creates widgets by walking this array front to back, which is why creation order and
// WidgetId order are the same.
const std::array<WidgetLayout, kWidgetCount>& WindowWidgets() { return kWidgets; }

// No bounds check: id must be a real enumerator below kWidgetCount, and the compile-time order
// check is what makes this row the widget's own.
const WidgetLayout& LayoutOf(WidgetId id) { return kWidgets[static_cast<std::size_t>(id)]; }

// Only the credit line has its own colours, white text 0xFFFFFF on black 0x000000. Every other id
// returns nullopt and keeps the desktop's colours.
std::optional<WidgetColours> ColoursOf(WidgetId id) {
  if (id == CreditLabel) return WidgetColours{0xFFFFFF, 0x000000};
  return std::nullopt;
}

// Only the hidden-text label wraps; its 26-pixel height holds the two lines of Small7 text.
bool WrapsWords(WidgetId id) { return id == HiddenTextLabel; }

// The names are listed in WidgetId order, like kWidgets, and are looked up by the id's value.
std::string_view WidgetName(WidgetId id) {
  static constexpr std::array<std::string_view, kWidgetCount> kNames = {
      "viewLabel",       "upperSetButton",      "lowerSetButton",       "c64ColoursButton",  "blackWhiteButton",
      "scale1xButton",   "scale2xButton",       "creditLabel",          "visitMakerButton",  "visitArchiveButton",
      "contentsFrame",   "browserFrame",        "fileBrowser",          "browserHintLabel1", "browserHintLabel2",
      "addDirButton",    "importListButton",    "hiddenTextTitleLabel", "hiddenTextLabel",   "queueFrame",
      "queueList",       "removeCurrentButton", "removeAllButton",      "exportFrame",       "exportPngButton",
      "exportCsvButton", "exportTxtButton",     "separatorCombo",       "exportPdfButton",   "aboutButton",
      "quitButton",      "donationButton",      "viewScrollArea",       "viewImage"};
  return kNames[static_cast<std::size_t>(id)];
}

}  // namespace velmarine::window
