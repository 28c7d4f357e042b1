// The disk the window shows, and the view toggles it is drawn by.
#include <string>

#include "disk/disk_loader.h"
#include "render/listing_renderer.h"
#include "window/window_controller.h"
#include "window/window_layout.h"
#include "window/window_texts.h"

namespace velmarine::window {

using disk::DescribeOutcome;
using disk::LoadOutcome;
using render::ColourScheme;
using render::ListingGeometry;
using render::ListingGeometryOf;
using render::Picture;
using render::ViewScale;
using render::ViewSettings;
using text::CharacterSet;

void WindowController::SetViewTogglesEnabled(bool enabled) {
  for (const WidgetId toggle : kViewToggles) view_.SetEnabled(toggle, enabled);
}

void WindowController::PressTogglesOfView() {
  const ViewSettings& v = app_.View;
  view_.SetPressed(WidgetId::UpperSetButton, v.Charset == CharacterSet::UpperCase);
  view_.SetPressed(WidgetId::LowerSetButton, v.Charset == CharacterSet::LowerCase);
  view_.SetPressed(WidgetId::C64ColoursButton, v.Colours == ColourScheme::C64);
  view_.SetPressed(WidgetId::BlackWhiteButton, v.Colours == ColourScheme::BlackWhite);
  view_.SetPressed(WidgetId::Scale1xButton, v.Scale == ViewScale::X1);
  view_.SetPressed(WidgetId::Scale2xButton, v.Scale == ViewScale::X2);
}

// The disk title and the hidden text come from the loader when a disk is
// accepted. A declined path is named with the reason over a blank view; the
// queue and what the exports take stay as they were, and the view toggles
// are disabled, having nothing to draw.
void WindowController::ShowDisk(const std::string& path) {
  CloseViewerUnlessItShows(path);
  const LoadOutcome outcome = app_.LoadDiskAt(path);
  markedSlot_ = pendingMark_ && pendingMark_->Path == path ? pendingMark_->Slot : -1;
  pendingMark_.reset();
  if (outcome == LoadOutcome::Loaded) {
    declinedShown_ = false;
    app_.RenderListing();
    view_.ScrollListingToTop();
    MarkEntryRow();
    SetViewTogglesEnabled(true);  // a shown listing can be drawn another way
    return;
  }
  markedSlot_ = -1;
  MarkEntryRow();
  view_.ShowBlankPicture();
  view_.SetText(WidgetId::HiddenTextLabel, "");
  view_.SetText(WidgetId::ContentsFrame, window_texts::NotShownTitle(path, std::string(DescribeOutcome(outcome))));
  SetViewTogglesEnabled(false);
  declinedShown_ = true;
}

// The blank view under the frame's own title, without hidden text: what
// shows when no disk is shown, so no title names a disk the view does not show.
void WindowController::MarkEntryRow() {
  if (markedSlot_ < 0) {
    view_.MarkListingRow(0, 0);
    return;
  }
  // The header is the listing's row 0; entry slot s is drawn in row s + 1.
  const ListingGeometry geometry = ListingGeometryOf(app_.Listing, app_.View);
  view_.MarkListingRow(geometry.CellY(markedSlot_ + 1), geometry.CellSize);
}

void WindowController::CloseViewerUnlessItShows(const std::string& disk) {
  if (viewerDisk_.empty() || viewerDisk_ == disk) return;
  viewerDisk_.clear();
  view_.CloseViewer();
}

void WindowController::ShowNoDisk() {
  CloseViewerUnlessItShows({});
  markedSlot_ = -1;
  MarkEntryRow();
  app_.CurrentDiskPath.clear();
  declinedShown_ = false;
  view_.ShowBlankPicture();
  view_.SetText(WidgetId::ContentsFrame, std::string(window_texts::kContentsFrame));
  view_.SetText(WidgetId::HiddenTextLabel, "");
  SetViewTogglesEnabled(false);
}

void WindowController::OnViewToggle(WidgetId toggle) {
  switch (toggle) {
    case WidgetId::UpperSetButton: app_.View.UseUpperCaseSet(); break;
    case WidgetId::LowerSetButton: app_.View.UseLowerCaseSet(); break;
    case WidgetId::C64ColoursButton: app_.View.UseC64Colours(); break;
    case WidgetId::BlackWhiteButton: app_.View.UseBlackWhite(); break;
    case WidgetId::Scale1xButton: app_.View.UseScale1x(); break;
    case WidgetId::Scale2xButton: app_.View.UseScale2x(); break;
    default: return;
  }
  app_.RenderListing();
  view_.SetListingRowHeight(app_.View.CellSize());
  MarkEntryRow();  // at the new scale
  view_.ViewerLookChanged(app_.View);
  // A click releases a pressed toggle by itself; both partners are set again.
  PressTogglesOfView();
}

void WindowController::HiddenTextChanged(const std::string& text) { view_.SetText(WidgetId::HiddenTextLabel, text); }

void WindowController::DiskShown(const std::string& path, const std::string& readError) {
  view_.SetText(WidgetId::ContentsFrame, window_texts::DiskTitle(path, readError));
}

void WindowController::ViewResized(int width, int height) { view_.DropListing(width, height); }

void WindowController::BitmapReady(const Picture& bitmap) { view_.ShowListing(bitmap); }

}  // namespace velmarine::window
