#pragma once

#include <string>

#include "archive/archive_disk_source.h"
#include "disk/directory_listing.h"
#include "disk/disk_loader.h"
#include "disk/disk_observer.h"
#include "queue/process_queue.h"
#include "render/glyph_images.h"
#include "render/picture.h"
#include "render/view_observer.h"
#include "render/view_settings.h"

namespace velmarine {

// The program's state, owned in one place and handed to every operation by
// reference: the view options, the disk being shown, its listing, the loader
// and the process queue. The window (or the command-line tool) owns one
// Application.
struct Application {
  Application() { Loader.SetImageSource(&Archives); }
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  ViewSettings View;
  std::string CurrentDiskPath;
  DirectoryListing Listing;
  ArchiveDiskSource Archives;  // the disks inside archives, read for the loader
  DiskLoader Loader;
  DiskObserver* DiskEvents = &NullDiskObserver();     // the window's, when there is one
  GlyphImages Glyphs = LoadGlyphImages();             // cut from the embedded sheets
  Picture ListingBitmap;                              // the last rendering
  ViewObserver* ViewEvents = &NullViewObserver();     // the window's listing view, when there is one
  ProcessQueue Queue;                                 // the disks the exports work on
  QueueObserver* QueueEvents = &NullQueueObserver();  // the window's queue frame, when there is one

  // Makes path the current disk and loads it. When the loader declines it,
  // CurrentDiskPath stays on the disk whose listing is still held, so the two
  // never disagree (an export then skips the declined disk).
  LoadOutcome LoadDiskAt(const std::string& path);

  // Draws Listing into ListingBitmap with the current view options; does
  // nothing (returns false) while CurrentDiskPath is empty.
  bool RenderListing();
};

}  // namespace velmarine
