#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/disk_record.h"
#include "catalog/sqlite_handle.h"

namespace velmarine::catalog {

// A disk as the catalogue holds it, found by path.
struct StoredDisk {
  std::int64_t Id = 0;
  FileIdentity Holder;
  bool HealthKnown = false;  // false for a disk an older Velmarine catalogued
};

// Writes disks into the catalogue in batches, each one transaction. A disk's
// entries are one packed row; the names' disks are gathered over a batch and
// written in the index's order when it commits.
class CatalogWriter {
 public:
  // The name index rows one statement writes at a commit.
  static constexpr std::size_t kNameDisksAtOnce = 64;

  explicit CatalogWriter(Catalog& catalog);

  // The disk catalogued at path; none when there is none, or when the
  // look-up failed (FindFailed, the connection says why).
  std::optional<StoredDisk> Find(const std::string& path);
  bool FindFailed() const { return findFailed_; }
  // Replaces the disk of record.Path (or adds it) with its entries; isNew
  // says Find found no disk there, so no old entries are looked for.
  bool Write(const DiskRecord& record, bool isNew = false);
  // The id of the disk Write wrote last.
  std::int64_t LastWritten() const { return lastWritten_; }
  bool Remove(std::int64_t id);
  // Names no entry uses any more.
  bool DropUnusedNames();

  bool Begin();
  bool Commit();
  void Rollback();
  bool InBatch() const { return inBatch_; }

 private:
  std::optional<std::int64_t> NameId(const std::array<std::uint8_t, 16>& raw);
  // Takes the disk's names out of the name index, and its entries row away.
  bool ForgetEntries(std::int64_t id);
  // Writes the name index rows gathered so far.
  bool WriteNameDisks();

  Connection& db_;
  Statement find_, upsert_, oldEntries_, deleteEntries_, deleteNameDisk_, insertEntries_, insertNameDisk_,
      insertNameDisks_, findName_, insertName_, deleteDisk_;
  std::string packed_;
  std::vector<std::pair<std::int64_t, std::int64_t>> nameDisks_;  // name id, disk id: written at the commit
  struct RawNameHash {
    std::size_t operator()(const std::array<std::uint8_t, 16>& raw) const noexcept;
  };
  std::unordered_map<std::array<std::uint8_t, 16>, std::int64_t, RawNameHash> names_;
  bool inBatch_ = false;
  bool findFailed_ = false;
  std::int64_t lastWritten_ = 0;
};

}  // namespace velmarine::catalog
