#pragma once

#include <string>
#include <string_view>

#include "disk/directory_listing.h"
#include "disk/disk_observer.h"

namespace velmarine {

// Why a load did or did not replace the listing.
enum class LoadOutcome {
  Loaded,       // the listing now shows this disk
  BlankPath,    // the path is empty or blanks only
  NotFound,     // no such file
  IsDirectory,  // the path names a directory
  TooSmall,     // smaller than 100000 bytes
  NotRegular,   // a pipe, a device or a socket: no image, whatever its size shows
  Unreadable,   // passed the test but could not be opened or read in full
};

// A short English reason for a declined load ("not found", ...); empty for Loaded.
std::string_view DescribeOutcome(LoadOutcome outcome);

// Turns D64 images into the DirectoryListing. Holds a scratch listing so that a
// disk is decoded completely before it replaces the current one: a declined or
// failed load leaves the caller's listing untouched.
class DiskLoader {
 public:
  DiskLoader();

  // Loads the disk at path into listing. On anything but Loaded nothing changes
  // and the observer hears nothing.
  LoadOutcome LoadDisk(const std::string& path, DirectoryListing& listing,
                       DiskObserver& observer = NullDiskObserver());

 private:
  DirectoryListing scratch_;
};

// "Directory Structure - \"<file name>\"" for the file-name part of a path.
std::string DiskTitleOf(std::string_view path);

// The part of a path after its last path separator (slash or backslash).
std::string_view FileNamePart(std::string_view path);

}  // namespace velmarine
