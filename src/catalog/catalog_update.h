#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"

namespace velmarine::catalog {

// Hears how an update goes, and may stop it.
class UpdateObserver {
 public:
  virtual ~UpdateObserver() = default;
  // Asked before each disk; true ends the update after rolling back the
  // batch under way.
  virtual bool StopRequested() { return false; }
  // Before each disk and at the end; total is 0 while the disks still come
  // (a CatalogUpdate does not know how many there will be).
  virtual void Progress(std::size_t /*done*/, std::size_t /*total*/) {}
  virtual void Skipped(const std::string& /*path*/, std::string_view /*reason*/) {}
  // After each disk written: how many were written this run, and how many of
  // them are committed.
  virtual void DiskWritten(std::size_t /*written*/, std::size_t /*committed*/) {}
};

// What to catalogue: the disks (files, and archive + "/" + inner path for
// the disks inside archives), absolute paths; the folders and archives they
// were found in (a disk catalogued under one of them that is no longer
// there is removed); whether folder scans opened their archives (when not,
// the disks catalogued inside archives there are kept).
struct UpdateInputs {
  const std::vector<std::string>& Disks;
  std::vector<std::string> ScannedRoots;
  bool ArchivesOpened = false;
};

struct UpdateReport {
  std::size_t Read = 0;       // new or changed (or of a health not known), read and written
  std::size_t Rechecked = 0;  // of Read, unchanged disks read again because their health was not known
  std::size_t Unchanged = 0;  // size, modification time and inode as catalogued (health known): not read
  std::size_t Removed = 0;    // no longer there under a scanned root
  std::size_t Skipped = 0;    // could not be read (the observer heard why)
  std::size_t Committed = 0;  // of Read + Removed, the changes committed
  bool Interrupted = false;   // stopped; the catalogue is as of the last committed batch
  std::string Error;          // the catalogue could not be written; as of the last committed batch
  std::int64_t DisksInCatalogue = 0;
};

// Disks are written in batches of this many, one transaction each.
inline constexpr std::size_t kDisksPerBatch = 1000;

// Brings the catalogue up to date with the disks: a disk whose file is
// unchanged is not read; new and changed ones are read whole (content hash,
// directory hash, header, hidden text, entries, health), and so are unchanged
// ones whose health is not known (catalogued by an older Velmarine).
UpdateReport UpdateCatalog(Catalog& catalog, const UpdateInputs& inputs, UpdateObserver& observer);

class Updater;

// The same update, given its disks one at a time as they are found, so that
// the paths are never all held: what it keeps of a disk taken is its id (a
// bit) or, for a disk it could not catalogue, its path.
class CatalogUpdate {
 public:
  CatalogUpdate(Catalog& catalog, UpdateObserver& observer);
  ~CatalogUpdate();
  CatalogUpdate(const CatalogUpdate&) = delete;
  CatalogUpdate& operator=(const CatalogUpdate&) = delete;

  // Catalogues the next disk: a disk file is read on another thread ahead of
  // its writing, a disk inside an archive waits for the archive's next disks,
  // to be read in one pass with them; the disks are written in the order
  // taken. False once the update has stopped: interrupted, or the catalogue
  // could not be written.
  bool Take(const std::string& path);
  // Whether path was taken already by this update.
  bool Taken(const std::string& path);
  bool Stopped() const;
  std::size_t Count() const;
  // Ends the update: the disks waiting in an archive, the removal of the
  // disks gone from the roots scanned, the last commit.
  UpdateReport Finish(const std::vector<std::string>& scannedRoots, bool archivesOpened);

 private:
  std::unique_ptr<Updater> updater_;
};

}  // namespace velmarine::catalog
