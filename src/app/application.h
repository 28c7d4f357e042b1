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

namespace velmarine::app {

// The program's state, owned in one place and handed to every operation by
// reference: the view options, the disk being shown, its listing, the loader
// and the process queue. The window (or the command-line tool) owns one
// Application.
struct Application {
  Application() { Loader.SetImageSource(&Archives); }
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  render::ViewSettings View;
  std::string CurrentDiskPath;
  disk::DirectoryListing Listing;
  archive::ArchiveDiskSource Archives;  // the disks inside archives, read for the loader
  disk::DiskLoader Loader;
  disk::DiskObserver* DiskEvents = &disk::NullDiskObserver();       // the window's, when there is one
  render::GlyphImages Glyphs = render::LoadGlyphImages();           // cut from the embedded sheets
  render::Picture ListingBitmap;                                    // the last rendering
  render::ViewObserver* ViewEvents = &render::NullViewObserver();   // the window's listing view, when there is one
  queue::ProcessQueue Queue;                                        // the disks the exports work on
  queue::QueueObserver* QueueEvents = &queue::NullQueueObserver();  // the window's queue frame, when there is one

  // Makes path the current disk and loads it. When the loader declines it,
  // CurrentDiskPath stays on the disk whose listing is still held, so the two
  // never disagree (an export then skips the declined disk).
  disk::LoadOutcome LoadDiskAt(const std::string& path);

  // Draws Listing into ListingBitmap with the current view options; does
  // nothing (returns false) while CurrentDiskPath is empty.
  bool RenderListing();
};

}  // namespace velmarine::app
