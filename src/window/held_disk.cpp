/*
 * Keeps the application's held listing in step with an export's walk over the disks. Each taken
 * disk's listing is swapped into the application, and the disk observer hears of it when one is
 * attached. Redraws for a picture-showing view are throttled to kShownPictureInterval. Finished
 * loads the last disk again when its listing was never taken, and draws it once when the export or
 * the view needs that.
 */
#include "window/held_disk.h"

#include <utility>

namespace velmarine::window {

using app::Application;
using disk::LoadOutcome;
using disk::NullDiskObserver;
using exporting::kShownPictureInterval;
using reading::PreparedDisk;

HeldDisk::HeldDisk(Application& app, bool exportDraws)
    : app_(app),
      hearsDisks_(app.DiskEvents != &NullDiskObserver()),
      showsPictures_(app.ViewEvents->ShowsPictures()),
      drawsAtEnd_(exportDraws || showsPictures_) {}

void HeldDisk::Took(std::size_t position, const std::string& path, PreparedDisk& disk) {
  last_ = position;
  if (disk.Listing) {
    // Swapping hands the listing over without a copy; the prepared disk is left holding the
    // previous one.
    std::swap(app_.Listing, *disk.Listing);
    app_.CurrentDiskPath = path;
    held_ = position;
    drawn_ = false;
  }
  if (hearsDisks_) {
    app_.DiskEvents->HiddenTextChanged(disk.HiddenText);
    app_.DiskEvents->DiskShown(path, std::string(disk.ReadError()));
  }
  if (!showsPictures_) return;
  if (disk.ListingWanted) waiting_ = false;
  const Clock::time_point now = Clock::now();
  if (now - lastShown_ < kShownPictureInterval) return;
  if (held_ == position) {
    drawn_ = app_.RenderListing();
    lastShown_ = now;
  } else if (!waiting_) {
    waiting_ = true;
    listingWanted_ = true;
  }
}

void HeldDisk::Finished(const std::vector<std::string>& disks) {
  if (!last_) return;
  if (held_ != last_) {
    // If the load fails, the held disk and drawn state are left as they were.
    if (app_.LoadDiskAt(disks[*last_]) != LoadOutcome::Loaded) return;
    held_ = last_;
    drawn_ = false;
  }
  if (drawsAtEnd_ && !drawn_) drawn_ = app_.RenderListing();
}

}  // namespace velmarine::window
