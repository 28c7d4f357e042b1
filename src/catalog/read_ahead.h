#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "catalog/disk_record.h"
#include "disk/disk_loader.h"

namespace velmarine::catalog {

// Reads disk files for the catalogue on worker threads, ahead of the thread
// that writes them, and hands each read back in the order it was given: a
// few disks at a time, so that memory stays flat however many come. The
// workers start with the first disk given; the destructor waits for the
// reads under way and drops what was not taken.
class ReadAhead {
 public:
  struct Read {
    std::string Path;
    disk::LoadOutcome Outcome = disk::LoadOutcome::NotFound;
    DiskRecord Record;  // the disk's facts, when Outcome is Loaded
  };

  ReadAhead();
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Whether every place is taken: the oldest read must be taken first.
  bool Full() const;
  bool Empty() const;
  // Gives a disk file to read (not when Full).
  void Give(const std::string& path);
  // Whether path was given and is not yet taken.
  bool Holds(const std::string& path) const;
  // The oldest read given, once it is done; a read that threw throws here.
  Read& Oldest();
  // Frees the oldest read's place.
  void DropOldest();

 private:
  struct Shared;
  std::unique_ptr<Shared> shared_;
};

}  // namespace velmarine::catalog
