#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "disk/directory_listing.h"
#include "disk/disk_loader.h"

namespace velmarine::cli {

// Appends a loaded disk's listing, as the command prints it, to out.
using ListingFormatter =
    std::function<void(const std::string& disk, const DirectoryListing& listing, std::string& out)>;

// Where the listings go, in the order of the disks.
class ListingSink {
 public:
  virtual ~ListingSink() = default;
  // The text of one or more listings; false ends the work.
  virtual bool Text(std::string_view text) = 0;
  // A disk that did not load, after the listings before it; false ends the work.
  virtual bool Failure(const std::string& disk, LoadOutcome outcome) = 0;
  // A disk that listed up to a directory sector it could not read (a G64's),
  // after its listing; false ends the work.
  virtual bool ReadError(const std::string& disk, const std::string& reason) = 0;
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
