#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/disk_record.h"
#include "disk/disk_health.h"
#include "disk/entry_search.h"

namespace velmarine::catalog {

// Whether a catalogued disk is still as it was catalogued.
enum class DiskState { Current, Changed, Gone };

// What to look for: a 1541 pattern (as `find` takes it), or, with
// Contains, text anywhere in the name (letters in either case).
struct SearchQuery {
  std::string Text;
  bool Contains = false;
  std::optional<disk::FileType> Type;
  text::CharacterSet Charset = text::CharacterSet::UpperCase;  // the set the names are read in
  // Only the entries of disks the last update of each found damaged.
  bool Damaged = false;
  // Asked as the search goes (between names and between disks, not only at
  // hits); true ends it with kSearchCancelled, as when a newer search makes it moot.
  std::function<bool()> Cancelled;
};

inline constexpr std::string_view kSearchCancelled = "the search was cancelled";

struct SearchHit {
  std::string Path;
  int Slot = 0;
  disk::EntryRecord Record;
  DiskState State = DiskState::Current;
  std::optional<DiskHealth> Health;  // the disk's, read by a search of damaged disks only
};

// The matching entries, ordered by path and slot, each disk's state checked
// against its file now.
io::Result<std::vector<SearchHit>> Search(Catalog& catalog, const SearchQuery& query);

// A part of those entries: Offset skipped, at most Limit (0: all the rest).
// Only the disks of the entries returned are checked against their files.
struct SearchRange {
  std::size_t Offset = 0;
  std::size_t Limit = 0;
};
io::Result<std::vector<SearchHit>> Search(Catalog& catalog, const SearchQuery& query, const SearchRange& range);

// The matching entries in the same order, handed one at a time to visit
// (the same object, filled anew each time) as they are found; visit returns
// false to stop. Each disk is checked against its file once: the disks a
// name's index gives (few) on a second thread ahead of the visit, in its
// order; the disks of a walk over all of them when their first entry is
// visited, so that those never visited cost no look at their files.
// The memory it takes does not grow with the number of matches.
io::Status VisitSearch(Catalog& catalog, const SearchQuery& query, const std::function<bool(const SearchHit&)>& visit);

// The first `limit` matching entries, in the same order, and how many match in
// all, counted up to countLimit: a window that shows a page of hits as the
// user types need not check them all against their files.
struct SearchPage {
  std::vector<SearchHit> Hits;
  std::int64_t Total = 0;
  bool TotalIsLowerBound = false;  // more match than were counted
};
// pageFound, when given, is handed the page as soon as an entry beyond it is
// found (Total then the page's size, a lower bound), so that it can be shown
// while the rest are counted.
io::Result<SearchPage> SearchFirst(Catalog& catalog, const SearchQuery& query, std::size_t limit,
                                   std::int64_t countLimit,
                                   const std::function<void(const SearchPage&)>& pageFound = {});

// Groups of disks: identical bytes (by content), or identical directories
// with different bytes (by directory); largest groups first.
enum class DuplicateKey { Content, Directory };
struct DuplicateDisk {
  std::string Path;
  std::optional<Hash128> Content;
  std::optional<DiskHealth> Health;  // none when not known
};
struct DuplicateGroup {
  Hash128 Key{};
  std::vector<DuplicateDisk> Disks;  // by path
};
io::Result<std::vector<DuplicateGroup>> FindDuplicates(Catalog& catalog, DuplicateKey key);

struct CatalogStats {
  std::int64_t Disks = 0;
  // As the last update of each disk found it: damaged, clean, not known (an
  // older Velmarine's catalogue, until an update reads the disk again).
  std::int64_t Damaged = 0;
  std::int64_t HealthUnknown = 0;
  std::vector<std::pair<disk::HealthKind, std::int64_t>> DamagedBy;  // kinds found, damaged disks with each
  std::int64_t Entries = 0;
  std::int64_t Names = 0;
  std::vector<std::pair<std::string, std::int64_t>> Formats;  // format, disks
  std::int64_t ContentGroups = 0;
  std::int64_t DirectoryGroups = 0;
  std::int64_t FileBytes = 0;  // the database with its write-ahead log
};
io::Result<CatalogStats> StatsOf(Catalog& catalog);

}  // namespace velmarine::catalog
