#pragma once

#include <sys/types.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "disk/directory_listing.h"
#include "disk/disk_observer.h"
#include "disk/format_table.h"
#include "disk/image_format.h"
#include "disk/image_region.h"
#include "disk/load_outcome.h"

namespace velmarine::disk {

class DiskImageSource;

// Turns the images of the format table into the DirectoryListing. A file's
// name says which format it claims (FormatClaimedBy) and its size or
// signature must hold it; a name that claims none is taken by its size or
// signature (FormatOfSize, FormatOfSignature), else as a D64. Holds a scratch listing so that a
// disk is decoded completely before it replaces the current one: a declined or
// failed load leaves the caller's listing untouched.
// A file as the file system knows it, whatever name or link leads to it.
struct FileIdentity {
  dev_t Device = 0;
  ino_t Inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

class DiskLoader {
 public:
  DiskLoader();

  // Loads the disk at path into listing. On anything but Loaded nothing changes
  // and the observer hears nothing.
  // A path that names no file is asked of the image source, when there is
  // one: a plain file of the name always comes first.
  LoadOutcome LoadDisk(const std::string& path, DirectoryListing& listing, DiskObserver& observer = NullDiskObserver());
  // The file the last LoadDisk opened, whatever came of it (device and inode,
  // through any link); none when it opened no file (a disk inside an archive).
  const std::optional<FileIdentity>& LastFile() const { return lastFile_; }

  // Loads the disk named path from its region, read already, in the region's
  // format. As LoadDisk: an image that does not hold its format (a D64
  // smaller than 100000 bytes) is declined and changes nothing.
  LoadOutcome LoadDiskFromRegion(const std::string& path, const ImageRegion& region, DirectoryListing& listing,
                                 DiskObserver& observer = NullDiskObserver());

  // Where disks that are not files are read from (the disks inside archives);
  // nullptr for none. The source must outlive the loader's use of it.
  void SetImageSource(DiskImageSource* source) { source_ = source; }

  // Tells the image source which disks come next, in their order, so that it
  // can read the members of one archive in one pass whatever their order.
  void Expect(std::span<const std::string> paths);

 private:
  // Decodes the region and replaces the listing; with fd open (the region is
  // then region_), what the directory leads to is read from it first.
  LoadOutcome Finish(const std::string& path, const ImageRegion& region, int fd, DirectoryListing& listing,
                     DiskObserver& observer);

  DirectoryListing scratch_;
  ImageRegion region_;
  DiskImageSource* source_ = nullptr;
  std::optional<FileIdentity> lastFile_;
};

// Cuts a region that holds a whole image down to the bytes its listing reads
// (the windows a file is read in and whatever its directory leads to), so
// that many disks read ahead of their turn cost little memory. A region of
// windows already is left as it is.
void KeepListedBytes(ImageRegion& region);

// The format a load takes a disk named path in before it reads any byte: the
// one its name claims, D64 for a name that claims none. Archive members are
// read in this format.
ImageFormat FormatToRead(std::string_view path);

// The format a load takes the open file `fd` (of `size` bytes, named path)
// in: the one its name claims, else by its size or signature, else a D64.
// Every reader of disk files asks this.
ImageFormat FormatOfFile(std::string_view path, int fd, std::int64_t size);

}  // namespace velmarine::disk
