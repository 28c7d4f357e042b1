// The listing's selectable entries and the viewer they open in.
#include <algorithm>

#include "render/listing_renderer.h"
#include "window/entry_file.h"
#include "window/window_controller.h"
#include "window/window_texts.h"

namespace velmarine::window {

using disk::ShownEntry;
using io::Result;
using render::ListingGeometry;
using render::ListingGeometryOf;

namespace {

// Marks the time a handler runs; events that arrive meanwhile are dropped.
class Handling {
 public:
  // Sets the flag for the handler's lifetime and clears it on every return path. The listing
  // handlers return at once while it is set, so re-entered calls are ignored.
  explicit Handling(bool& handling) : handling_(handling) { handling_ = true; }
  ~Handling() { handling_ = false; }
  Handling(const Handling&) = delete;
  Handling& operator=(const Handling&) = delete;

 private:
  bool& handling_;
};

}  // namespace

std::vector<int> WindowController::SelectableEntries() const {
  std::vector<int> slots;
  // With no disk shown, or a declined disk shown, nothing is selectable.
  if (app_.CurrentDiskPath.empty() || declinedShown_) return slots;
  for (const ShownEntry shown : app_.Listing.Shown()) slots.push_back(shown.Slot);
  return slots;
}

void WindowController::SelectEntry(int slot) {
  markedSlot_ = slot;
  MarkEntryRow();
}

void WindowController::HandleListingClick(int x, int y, bool doubleClick) {
  if (handling_) return;
  const Handling scope(handling_);
  const ListingGeometry geometry = ListingGeometryOf(app_.Listing, app_.View);
  // Clicks beside the listing, or on or above the header row, are ignored.
  if (x < 0 || x >= geometry.Width || y < geometry.CellY(1)) return;
  // The header is row 0; entry slot s is drawn in row s + 1.
  const int slot = (y - geometry.CellY(0)) / geometry.CellSize - 1;
  const std::vector<int> slots = SelectableEntries();
  // binary_search needs the slots in ascending order as Shown() gives them; a click on a row with
  // no selectable entry is dropped.
  if (!std::binary_search(slots.begin(), slots.end(), slot)) return;
  SelectEntry(slot);
  if (doubleClick) OpenSelectedEntry();
}

void WindowController::HandleListingKey(ListingKey key) {
  if (handling_) return;
  const Handling scope(handling_);
  const std::vector<int> slots = SelectableEntries();
  if (slots.empty()) return;
  const auto selected = std::find(slots.begin(), slots.end(), markedSlot_);
  const bool none = selected == slots.end();
  switch (key) {
    case ListingKey::Home: SelectEntry(slots.front()); break;
    case ListingKey::End: SelectEntry(slots.back()); break;
    case ListingKey::Up:
      // Up with nothing selected takes the last entry; on the first entry it stays there. Down
      // mirrors this at the other end.
      SelectEntry(none ? slots.back() : *(selected == slots.begin() ? selected : selected - 1));
      break;
    case ListingKey::Down:
      SelectEntry(none ? slots.front() : *(selected + 1 == slots.end() ? selected : selected + 1));
      break;
    case ListingKey::Enter:
      // Enter opens an entry only when the marked slot is one of the selectable ones.
      if (!none) OpenSelectedEntry();
      break;
  }
}

void WindowController::OpenSelectedEntry() {
  // If the entry cannot be read, a warning is shown and the viewer stays closed.
  Result<EntryFile> file = ReadEntryFile(app_, app_.CurrentDiskPath, markedSlot_);
  if (!file) {
    view_.ShowMessage({WindowMessage::Kind::Warning,
                       std::string(window_texts::kWarningTitle),
                       window_texts::EntryNotReadText(file.Error),
                       {}});
    return;
  }
  // Records which disk the viewer's entry came from.
  viewerDisk_ = app_.CurrentDiskPath;
  view_.OpenViewer(*file, app_.View);
}

}  // namespace velmarine::window
