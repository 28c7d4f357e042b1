/*
 * Forwards the Application's listing, view, glyphs and observers to the disk loader and the
 * listing renderer, which both work on that shared state.
 */
#include "app/application.h"

#include "render/listing_renderer.h"

namespace velmarine::app {

using disk::LoadOutcome;

LoadOutcome Application::LoadDiskAt(const std::string& path) {
  const LoadOutcome outcome = Loader.LoadDisk(path, Listing, *DiskEvents);
  if (outcome == LoadOutcome::Loaded) CurrentDiskPath = path;
  return outcome;
}

bool Application::RenderListing() {
  return velmarine::render::RenderListing(CurrentDiskPath, Listing, View, Glyphs, ListingBitmap, *ViewEvents);
}

}  // namespace velmarine::app
