#pragma once

#include <string>

#include "disk/directory_listing.h"
#include "disk/disk_loader.h"
#include "disk/disk_observer.h"
#include "render/glyph_images.h"
#include "render/listing_renderer.h"
#include "render/picture.h"
#include "render/view_observer.h"
#include "render/view_settings.h"

namespace velmarine {

// The program's state, owned in one place and handed to every operation by
// reference: the view options, the disk being shown, its listing and the
// loader. The window (or the command-line tool) owns one Application.
struct Application {
  ViewSettings View;
  std::string CurrentDiskPath;
  DirectoryListing Listing;
  DiskLoader Loader;
  DiskObserver* DiskEvents = &NullDiskObserver();  // the window's, when there is one
  GlyphImages Glyphs = LoadGlyphImages();          // cut from the embedded sheets
  Picture ListingBitmap;                           // the last rendering
  ViewObserver* ViewEvents = &NullViewObserver();  // the window's listing view, when there is one

  // Loads the disk at CurrentDiskPath into Listing.
  LoadOutcome LoadDisk() { return Loader.LoadDisk(CurrentDiskPath, Listing, *DiskEvents); }

  // Makes path the current disk and loads it. When the loader declines it,
  // CurrentDiskPath stays on the disk whose listing is still held, so the two
  // never disagree (an export then skips the declined disk).
  LoadOutcome LoadDiskAt(const std::string& path) {
    const LoadOutcome outcome = Loader.LoadDisk(path, Listing, *DiskEvents);
    if (outcome == LoadOutcome::Loaded) CurrentDiskPath = path;
    return outcome;
  }

  // Draws Listing into ListingBitmap with the current view options; does
  // nothing (returns false) while CurrentDiskPath is empty.
  bool RenderListing() {
    return velmarine::RenderListing(CurrentDiskPath, Listing, View, Glyphs, ListingBitmap, *ViewEvents);
  }
};

}  // namespace velmarine
