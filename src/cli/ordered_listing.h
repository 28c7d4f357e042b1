#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disk/directory_listing.h"
#include "disk/disk_loader.h"

namespace velmarine::cli {

// Appends a loaded disk's listing, as the command prints it, to out.
using ListingFormatter =
    std::function<void(const std::string& disk, const disk::DirectoryListing& listing, std::string& out)>;

// Where the listings go, in the order of the disks.
class ListingSink {
 public:
  virtual ~ListingSink() = default;
  // The text of one or more listings; false ends the work.
  virtual bool Text(std::string_view text) = 0;
  // A disk that did not load, after the listings before it; false ends the work.
  virtual bool Failure(const std::string& disk, disk::LoadOutcome outcome) = 0;
  // A disk that listed up to a directory sector it could not read (a G64's),
  // after its listing; false ends the work.
  virtual bool ReadError(const std::string& disk, const std::string& reason) = 0;
};

// Listings gather here and go to standard output in large writes; a disk
// that did not load, or whose directory did not read to its end, is named on
// stderr after the listings before it (`list` and `find` alike).
class StandardOutputSink : public ListingSink {
 public:
  // Stops at a disk that is a folder, naming nothing, when the inputs were
  // queued without being looked up: the folder has to be scanned instead.
  explicit StandardOutputSink(bool stopAtFolders) : stopAtFolders_(stopAtFolders) {}
  bool Text(std::string_view text) override;
  bool Failure(const std::string& disk, disk::LoadOutcome outcome) override;
  bool ReadError(const std::string& disk, const std::string& reason) override;
  // Writes what gathered; false when standard output failed.
  bool Flush();
  // Whether a disk was named on stderr.
  bool Failed() const { return failed_; }
  // Whether any text came (a listing, a found entry).
  bool HadText() const { return hadText_; }
  // The disk that turned out to be a folder, when the listing stopped there.
  const std::optional<std::string>& Folder() const { return folder_; }

 private:
  static constexpr std::size_t kBlock = 64 * 1024;
  std::string text_;
  bool failed_ = false;
  bool hadText_ = false;
  bool stopAtFolders_;
  std::optional<std::string> folder_;
};

// Loads and formats the disks on up to `threads` threads, a run of disks at a
// time (LoadInOrder, as the exports load theirs), and hands the results to the
// sink on the calling thread in the disks' order, so that the output is the
// same as from one thread. Only a few runs are held ahead of the sink, so
// memory stays flat for any number of disks. Returns false when the sink
// ended the work.
bool ListInOrder(const std::vector<std::string>& disks, const ListingFormatter& format, ListingSink& sink,
                 unsigned threads);

}  // namespace velmarine::cli
