#include "catalog/catalog_query.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <unordered_map>

#include "catalog/packed_entries.h"
#include "disk/directory_decoder.h"
#include "text/latin1_text.h"
#include "text/name_pattern.h"
#include "text/text_encoding.h"

namespace velmarine::catalog {

using disk::DecodeEntryRecord;
using disk::EntryRecord;
using disk::FileTypeOf;
using disk::HealthKind;
using disk::kHealthKinds;
using io::Result;
using io::Status;
using text::CharacterSet;
using text::NamePattern;
using text::Utf8ToLatin1;
namespace text_encoding = text::text_encoding;

namespace {

// The folded text of a pattern before its first wildcard: every name it
// matches begins with it.
std::string LiteralPrefix(const std::string& pattern) {
  const std::size_t wildcard = pattern.find_first_of("*?");
  return text_encoding::ToUpperAscii(pattern.substr(0, wildcard));
}

Hash128 HashFrom(std::span<const std::uint8_t> bytes) {
  Hash128 hash{};
  std::memcpy(hash.data(), bytes.data(), std::min(bytes.size(), hash.size()));
  return hash;
}

using RawName = std::array<std::uint8_t, 16>;

// Which names match the query, each name looked at once: two bits a name id
// (looked at, matches) and the raw bytes of recent matches, so the memory a
// search takes stays small however many names the catalogue holds.
class NameMatcher {
 public:
  NameMatcher(Catalog& catalog, const SearchQuery& query)
      : query_(query),
        pattern_(query.Text),
        folded_(text_encoding::ToUpperAscii(query.Text)),
        lower_(query.Charset == CharacterSet::LowerCase),
        byId_(catalog.Db(), std::string("SELECT raw, ") + (lower_ ? "lower, key_lower" : "upper, key_upper") +
                                " FROM names WHERE id = ?1") {}

  // Whether the name with these texts matches (shown as listed, key folded).
  bool Accepts(std::string_view shown, std::string_view key) const {
    if (query_.Contains) return key.find(folded_) != std::string_view::npos;
    return pattern_.Matches(Utf8ToLatin1(shown));
  }

  // Notes what a name read elsewhere is.
  void Note(std::int64_t id, bool matches, std::span<const std::uint8_t> raw) {
    if (id < 0) return;
    const auto at = static_cast<std::size_t>(id);
    if (at >= seen_.size()) {
      seen_.resize(at + 1 + at / 2);
      matched_.resize(seen_.size());
    }
    seen_[at] = true;
    matched_[at] = matches;
    if (matches && !raw.empty()) Remember(id, raw);
  }

  // The matches of a query the names index answers alone: every name, or
  // exactly the names of these ids; no other name is read to be matched.
  void MatchEverything() { everything_ = true; }
  void MatchExactly(const std::vector<std::int64_t>& ids) {
    exact_ = true;
    for (const std::int64_t id : ids) Note(id, true, {});
  }

  // Whether the name of this id matches, read from the catalogue the first
  // time; false with Failed() when the read failed.
  bool Matches(std::int64_t id) {
    if (everything_) return true;
    if (exact_)
      return id >= 0 && static_cast<std::size_t>(id) < matched_.size() && matched_[static_cast<std::size_t>(id)];
    if (id >= 0 && static_cast<std::size_t>(id) < seen_.size() && seen_[static_cast<std::size_t>(id)])
      return matched_[static_cast<std::size_t>(id)];
    byId_.Bind(1, id);
    bool matches = false;
    std::span<const std::uint8_t> raw;
    if (byId_.Step()) {
      raw = byId_.Blob(0);
      matches = Accepts(byId_.Text(1), byId_.Text(2));
    }
    Note(id, matches, raw);
    failed_ = failed_ || byId_.Failed();
    byId_.Reset();
    return matches;
  }

  // The raw bytes of a matching name.
  const RawName& RawOf(std::int64_t id) {
    Recent& recent = recent_[static_cast<std::size_t>(id) % recent_.size()];
    if (recent.Id == id) return recent.Raw;
    byId_.Bind(1, id);
    std::span<const std::uint8_t> raw;
    if (byId_.Step()) raw = byId_.Blob(0);
    Remember(id, raw);
    failed_ = failed_ || byId_.Failed();
    byId_.Reset();
    return recent.Raw;
  }

  bool Failed() const { return failed_; }

 private:
  void Remember(std::int64_t id, std::span<const std::uint8_t> raw) {
    Recent& recent = recent_[static_cast<std::size_t>(id) % recent_.size()];
    recent.Id = id;
    recent.Raw.fill(0);
    std::copy_n(raw.begin(), std::min(raw.size(), recent.Raw.size()), recent.Raw.begin());
  }

  struct Recent {
    std::int64_t Id = -1;
    RawName Raw{};
  };
  const SearchQuery& query_;
  NamePattern pattern_;
  std::string folded_;
  bool lower_;
  Statement byId_;
  std::vector<bool> seen_, matched_;
  std::vector<Recent> recent_ = std::vector<Recent>(1 << 14);
  bool failed_ = false;
  bool everything_ = false;
  bool exact_ = false;
};

// Whether the names index alone answers a pattern: no '?' before its first
// '*', and only characters of ISO 8859-1 (the key folds letters as the
// pattern does). The names that match are then exactly those whose key is
// the pattern's text (no '*') or begins with it.
bool IndexAnswers(const SearchQuery& query) {
  if (query.Contains) return false;
  const std::string& text = query.Text;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = text_encoding::DecodeUtf8(text, pos);
    if (c == U'*') return true;
    if (c == U'?' || c > 0xFF || c == 0x1A) return false;
  }
  return true;
}

// The names a query can match, read from the names index where the query
// allows (a pattern's literal prefix, the folded names for text anywhere).
std::string CandidateNamesSql(const SearchQuery& query) {
  const bool lower = query.Charset == CharacterSet::LowerCase;
  const std::string shown = lower ? "lower" : "upper";
  const std::string key = lower ? "key_lower" : "key_upper";
  std::string sql = "SELECT id, raw, " + shown + ", " + key + " FROM names";
  if (query.Contains) {
    // The folded names are read from their index, a third of the table's
    // bytes; only the names found are read from the table.
    sql += " WHERE id IN (SELECT id FROM names INDEXED BY names_by_" + shown + " WHERE instr(" + key + ", ?1) > 0)";
  } else if (!LiteralPrefix(query.Text).empty()) {
    // Names beginning with the prefix sort from it up to it followed by the
    // byte 0xFF, which UTF-8 never holds.
    sql += " WHERE " + key + " >= ?1 AND " + key + " < ?2";
  }
  return sql;
}

// Checks a disk's file against the catalogue. Disks come in path order, so
// the disks of one archive come together (its file is looked at once), and
// so do the files of one folder: the folder stays open and each file is
// looked up in it, not by its whole path again.
class StateChecker {
 public:
  StateChecker() = default;
  ~StateChecker() {
    if (folderFd_ >= 0) ::close(folderFd_);
  }
  StateChecker(const StateChecker&) = delete;
  StateChecker& operator=(const StateChecker&) = delete;

  DiskState StateOf(const std::string& path, const std::string& archive, const FileIdentity& catalogued) {
    const std::string& holder = archive.empty() ? path : archive;
    if (holder != lastHolder_) {
      lastHolder_ = holder;
      lastIdentity_ = Look(holder);
    }
    if (!lastIdentity_) return DiskState::Gone;
    return *lastIdentity_ == catalogued ? DiskState::Current : DiskState::Changed;
  }

 private:
  std::optional<FileIdentity> Look(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos || slash == 0) return IdentityOf(file);
    const std::string_view folder(file.data(), slash);
    if (folder != folder_) {
      if (folderFd_ >= 0) ::close(folderFd_);
      folder_ = folder;
      folderFd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (folderFd_ < 0) return IdentityOf(file);  // a folder gone, or one that cannot be opened: said by the file
    return IdentityIn(folderFd_, file.substr(slash + 1));
  }

  std::string lastHolder_;
  std::optional<FileIdentity> lastIdentity_;
  std::string folder_;
  int folderFd_ = -1;
};

class StatesAhead;

struct MatchedDisk {
  std::int64_t Id = 0;
  std::string Path;
  std::string Archive;
  FileIdentity Identity;
  bool Detailed = false;             // Archive and Identity read
  std::optional<DiskHealth> Health;  // read by a search of damaged disks
  // Where the disk's state is looked at ahead of the hits, and its place there.
  StatesAhead* Ahead = nullptr;
  std::size_t Place = 0;
};

// Looks at the files of disks known in advance, in the order they will be
// visited, on a thread of its own ahead of the visit (a disk none of whose
// entries is visited may be looked at too), so that the hits do not
// wait for the file system one disk at a time. A disk's state is taken once
// the thread has reached it; the thread stops when this object goes.
class StatesAhead {
 public:
  explicit StatesAhead(const std::vector<MatchedDisk>& disks)
      : disks_(disks), states_(disks.size(), DiskState::Current) {}
  ~StatesAhead() {
    stop_.store(true, std::memory_order_relaxed);
    if (thread_.joinable()) thread_.join();
  }
  StatesAhead(const StatesAhead&) = delete;
  StatesAhead& operator=(const StatesAhead&) = delete;

  // Once the disks are what they will stay while it looks.
  void Start() {
    thread_ = std::thread([this] { LookAhead(); });
  }

  DiskState StateOf(std::size_t place) {
    for (std::size_t done = done_.load(std::memory_order_acquire); done <= place;
         done = done_.load(std::memory_order_acquire))
      done_.wait(done, std::memory_order_acquire);
    return states_[place];
  }

 private:
  void LookAhead() {
    StateChecker checker;
    for (std::size_t place = 0; place < disks_.size() && !stop_.load(std::memory_order_relaxed); ++place) {
      const MatchedDisk& disk = disks_[place];
      states_[place] = checker.StateOf(disk.Path, disk.Archive, disk.Identity);
      done_.store(place + 1, std::memory_order_release);
      done_.notify_one();
    }
  }

  const std::vector<MatchedDisk>& disks_;
  std::vector<DiskState> states_;
  std::atomic<std::size_t> done_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A disk's health from its row's findings and finding_kinds at `column`.
std::optional<DiskHealth> HealthAt(Statement& row, int column) {
  if (row.IsNull(column)) return std::nullopt;
  return DiskHealth{row.Integer(column), static_cast<std::uint32_t>(row.Integer(column + 1))};
}

class Searcher;

// An entry found: its disk (the same object while the disk is the same), the
// entry, and the search that reads what a hit needs besides (the name's
// bytes, the disk's row), only for the entries made into hits.
struct FoundEntry {
  const MatchedDisk& Disk;
  const PackedEntry& Entry;
  Searcher& From;
};

// Hears each matching entry in order; false stops the search.
using EntryVisit = std::function<bool(const FoundEntry&)>;

// Whether entries of each type byte pass the query's type filter.
std::array<bool, 256> TypesWanted(const SearchQuery& query) {
  std::array<bool, 256> wanted{};
  for (std::size_t type = 0; type < wanted.size(); ++type) {
    EntryRecord record;
    record.TypeByte = static_cast<std::uint8_t>(type);
    wanted[type] = !query.Type || FileTypeOf(DecodeEntryRecord(record).TypeColumn) == query.Type;
  }
  return wanted;
}

// A search gathers the disks of the matching names from the name index and
// sorts them by path while they are few: up to an eighth of the catalogue (at
// least 16), at most this many; a query whose names lie on more disks walks
// all the disks in path order instead, which streams.
constexpr std::size_t kGatheredDisks = 65536;

// One search over one snapshot of the catalogue: the entries found, in the
// order of path and slot, handed to the visit as they are found.
class Searcher {
 public:
  Searcher(Catalog& catalog, const SearchQuery& query, const EntryVisit& visit, std::size_t firstRows)
      : catalog_(catalog),
        query_(query),
        visit_(visit),
        names_(catalog, query),
        wanted_(TypesWanted(query)),
        firstRows_(firstRows) {}

  const RawName& RawOf(std::int64_t nameId) { return names_.RawOf(nameId); }

  // The disk with its archive and identity, read from its row when the walk
  // did not read them.
  const MatchedDisk& Detailed(const MatchedDisk& disk) {
    if (disk.Detailed) return disk;
    if (detailed_.Id == disk.Id && detailed_.Detailed) return detailed_;
    detailed_ = disk;
    detailRow_.Bind(1, disk.Id);
    const bool found = detailRow_.Step();
    if (found) {
      detailed_.Archive = detailRow_.Text(0);
      detailed_.Identity = {detailRow_.Integer(1), detailRow_.Integer(2),
                            static_cast<std::uint64_t>(detailRow_.Integer(3))};
    }
    // A disk the path index holds and its table does not: a damaged page.
    if (detailRow_.Failed() && !detailFailure_) detailFailure_ = Failed();
    if (!found && !detailFailure_)
      detailFailure_ = Status::Failure(catalog_.Path() + " is damaged (disk " + std::to_string(disk.Id) +
                                       " is in its path index, not in its table); it is left as it is");
    detailRow_.Reset();
    detailed_.Detailed = true;
    return detailed_;
  }

  Status Run() {
    const Result<std::int64_t> catalogued = catalog_.Db().QueryInteger("SELECT coalesce(max(id), 0) FROM disks");
    if (!catalogued) return Failed();
    const auto disks = static_cast<std::size_t>(*catalogued);
    gatherLimit_ = std::min(kGatheredDisks, std::max<std::size_t>(16, disks / 8));
    // The first rows of a walk come after about firstRows x disks / gathered
    // disks; gathered, they come after all gathered disks are read and sorted.
    if (firstRows_ > 0)
      gatherLimit_ = std::min(
          gatherLimit_,
          std::max<std::size_t>(16, static_cast<std::size_t>(std::sqrt(static_cast<double>(firstRows_) * disks))));
    std::vector<std::int64_t> gathered;
    Status read = Gather(gathered);
    if (!read) return read;
    if (gathered.size() > gatherLimit_) return WalkInPathOrder();
    return VisitGathered(gathered);
  }

 private:
  Status Failed() { return Status::Failure(DescribeDatabaseError(catalog_.Db(), catalog_.Path())); }
  bool Cancelled() const { return query_.Cancelled && query_.Cancelled(); }
  static Status Cancellation() { return Status::Failure(std::string(kSearchCancelled)); }

  // The disks of the matching names, from the name index; stops once there
  // are more than it gathers.
  Status Gather(std::vector<std::int64_t>& disks) {
    if (IndexAnswers(query_)) return GatherFromTheIndex(disks);
    Statement names(catalog_.Db(), CandidateNamesSql(query_));
    if (!names.Prepared()) return Failed();
    const std::string prefix = query_.Contains ? std::string() : LiteralPrefix(query_.Text);
    if (query_.Contains) names.Bind(1, text_encoding::ToUpperAscii(query_.Text));
    if (!query_.Contains && !prefix.empty()) names.Bind(1, prefix).Bind(2, prefix + '\xFF');
    Statement diskIds(catalog_.Db(), "SELECT disk_id FROM name_disks WHERE name_id = ?1");
    while (disks.size() <= gatherLimit_ && names.Step()) {
      if (Cancelled()) return Cancellation();
      const std::int64_t id = names.Integer(0);
      const bool matches = names_.Accepts(names.Text(2), names.Text(3));
      names_.Note(id, matches, names.Blob(1));
      if (!matches) continue;
      diskIds.Bind(1, id);
      while (disks.size() <= gatherLimit_ && diskIds.Step()) disks.push_back(diskIds.Integer(0));
      if (diskIds.Failed()) return Failed();
      diskIds.Reset();
    }
    if (names.Failed()) return Failed();
    return {};
  }

  // The same for a pattern the names index answers: the ids of its names
  // read from the index alone, none of their rows.
  Status GatherFromTheIndex(std::vector<std::int64_t>& disks) {
    const bool star = query_.Text.find('*') != std::string::npos;
    const std::string prefix = LiteralPrefix(query_.Text);
    if (star && prefix.empty()) {
      names_.MatchEverything();
      disks.resize(gatherLimit_ + 1);  // every disk: walked
      return {};
    }
    const std::string key = query_.Charset == CharacterSet::LowerCase ? "key_lower" : "key_upper";
    const std::string index = query_.Charset == CharacterSet::LowerCase ? "names_by_lower" : "names_by_upper";
    Statement names(catalog_.Db(), "SELECT id FROM names INDEXED BY " + index + " WHERE " + key +
                                       (star ? " >= ?1 AND " + key + " < ?2" : " = ?1"));
    if (!names.Prepared()) return Failed();
    names.Bind(1, prefix);
    if (star) names.Bind(2, prefix + '\xFF');
    std::vector<std::int64_t> ids;
    while (names.Step()) {
      if ((ids.size() & 1023) == 0 && Cancelled()) return Cancellation();
      ids.push_back(names.Integer(0));
    }
    if (names.Failed()) return Failed();
    names_.MatchExactly(ids);
    Statement diskIds(catalog_.Db(), "SELECT disk_id FROM name_disks WHERE name_id = ?1");
    for (std::size_t i = 0; i < ids.size() && disks.size() <= gatherLimit_; ++i) {
      if (Cancelled()) return Cancellation();
      diskIds.Bind(1, ids[i]);
      while (disks.size() <= gatherLimit_ && diskIds.Step()) disks.push_back(diskIds.Integer(0));
      if (diskIds.Failed()) return Failed();
      diskIds.Reset();
    }
    return {};
  }

  // Hands over the matching entries of a disk; false when the visit stopped.
  bool VisitEntries(const MatchedDisk& disk, std::span<const std::uint8_t> packed) {
    const PackedEntries entries(packed);
    for (std::size_t i = 0; i < entries.Count(); ++i) {
      const PackedEntry entry = entries[i];
      if (!wanted_[entry.Type] || !names_.Matches(entry.NameId)) continue;
      if (!visit_(FoundEntry{disk, entry, *this})) return false;
    }
    return true;
  }

  // The gathered disks by path, each disk's row and entries read once.
  Status VisitGathered(std::vector<std::int64_t>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<MatchedDisk> disks(ids.size());
    Statement rows(catalog_.Db(), std::string("SELECT path, archive, holder_size, mtime_ns, inode") +
                                      (query_.Damaged ? ", findings, finding_kinds" : "") +
                                      " FROM disks WHERE id = ?1");
    for (std::size_t i = 0; i < ids.size(); ++i) {
      MatchedDisk& disk = disks[i];
      disk.Id = ids[i];
      rows.Bind(1, disk.Id);
      if (rows.Step()) {
        disk.Path = rows.Text(0);
        disk.Archive = rows.Text(1);
        disk.Identity = {rows.Integer(2), rows.Integer(3), static_cast<std::uint64_t>(rows.Integer(4))};
        disk.Detailed = true;
        if (query_.Damaged) disk.Health = HealthAt(rows, 5);
      }
      if (rows.Failed()) return Failed();
      // A name's disk the table does not hold: a damaged page lost it.
      if (disk.Path.empty())
        return Status::Failure(catalog_.Path() + " is damaged (entries of disk " + std::to_string(disk.Id) +
                               ", which is not there); it is left as it is");
      rows.Reset();
    }
    if (query_.Damaged)
      std::erase_if(disks, [](const MatchedDisk& disk) { return !disk.Health || !disk.Health->Damaged(); });
    std::sort(disks.begin(), disks.end(), [](const MatchedDisk& a, const MatchedDisk& b) { return a.Path < b.Path; });
    StatesAhead ahead(disks);
    for (std::size_t place = 0; place < disks.size(); ++place) {
      disks[place].Ahead = &ahead;
      disks[place].Place = place;
    }
    ahead.Start();
    Statement entries(catalog_.Db(), "SELECT packed FROM disk_entries WHERE disk_id = ?1");
    for (const MatchedDisk& disk : disks) {
      if (Cancelled()) return Cancellation();
      entries.Bind(1, disk.Id);
      const bool found = entries.Step();
      const bool go = !found || VisitEntries(disk, entries.Blob(0));
      if (entries.Failed() || names_.Failed()) return Failed();
      entries.Reset();
      if (!go) break;
    }
    return {};
  }

  // Every disk in path order, its entries matched as it goes: the paths from
  // their index alone, a disk's own row read only for a hit (Detailed). The
  // damaged disks come from their own index.
  Status WalkInPathOrder() {
    Statement rows(catalog_.Db(),
                   query_.Damaged
                       ? "SELECT d.id, d.path, e.packed, d.findings, d.finding_kinds "
                         "FROM disks d INDEXED BY disks_damaged JOIN disk_entries e ON e.disk_id = d.id "
                         "WHERE d.findings > 0 ORDER BY d.path"
                       : "SELECT d.id, d.path, e.packed "
                         "FROM disks d INDEXED BY sqlite_autoindex_disks_1 JOIN disk_entries e ON e.disk_id = d.id "
                         "ORDER BY d.path");
    if (!rows.Prepared()) return Failed();
    MatchedDisk disk;
    while (rows.Step()) {
      if (Cancelled()) return Cancellation();
      disk.Id = rows.Integer(0);
      disk.Path = rows.Text(1);
      if (query_.Damaged) disk.Health = HealthAt(rows, 3);
      const bool go = VisitEntries(disk, rows.Blob(2));
      if (detailFailure_) return *detailFailure_;
      if (!go) break;
      if (names_.Failed()) return Failed();
    }
    if (rows.Failed() || names_.Failed()) return Failed();
    return {};
  }

  Catalog& catalog_;
  const SearchQuery& query_;
  const EntryVisit& visit_;
  NameMatcher names_;
  std::array<bool, 256> wanted_;
  std::size_t firstRows_ = 0;
  std::size_t gatherLimit_ = kGatheredDisks;
  Statement detailRow_{catalog_.Db(), "SELECT archive, holder_size, mtime_ns, inode FROM disks WHERE id = ?1"};
  MatchedDisk detailed_;
  std::optional<Status> detailFailure_;
};

// The names, entries and disks are read from one snapshot of the
// catalogue, whatever an update commits meanwhile.
// firstRows: the entries wanted first (0: all alike), which the search
// finds early whichever way it goes.
Status Find(Catalog& catalog, const SearchQuery& query, const EntryVisit& visit, std::size_t firstRows = 0) {
  if (query.Damaged && catalog.Version() < kHealthSchemaVersion)
    return Status::Failure(catalog.Path() +
                           " is a catalogue of an older Velmarine that cannot be written here: the health of its "
                           "disks is not known until an update by this one reads them");
  if (Status s = catalog.Db().Execute("SAVEPOINT search"); !s)
    return Status::Failure(DescribeDatabaseError(catalog.Db(), catalog.Path()));
  Status found = Searcher(catalog, query, visit, firstRows).Run();
  (void)catalog.Db().Execute("RELEASE search");
  return found;
}

// A hit of an entry found; the disk's state is checked when `check` says,
// once a disk.
class HitMaker {
 public:
  const SearchHit& Make(const FoundEntry& found, bool check) {
    const MatchedDisk& disk = found.Disk;
    if (disk.Id != disk_ || (check && !checked_)) {
      if (disk.Id != disk_) {
        hit_.Path = disk.Path;
        hit_.Health = disk.Health;
      }
      disk_ = disk.Id;
      checked_ = check;
      if (check && disk.Ahead != nullptr) {
        hit_.State = disk.Ahead->StateOf(disk.Place);
      } else if (check) {
        const MatchedDisk& detailed = found.From.Detailed(disk);
        hit_.State = states_.StateOf(detailed.Path, detailed.Archive, detailed.Identity);
      }
    }
    const PackedEntry& entry = found.Entry;
    hit_.Slot = entry.Slot;
    hit_.Record.TypeByte = entry.Type;
    hit_.Record.NameBytes = found.From.RawOf(entry.NameId);
    hit_.Record.Blocks = entry.Blocks;
    return hit_;
  }

 private:
  StateChecker states_;
  SearchHit hit_;
  std::int64_t disk_ = -1;
  bool checked_ = false;
};

}  // namespace

Status VisitSearch(Catalog& catalog, const SearchQuery& query, const std::function<bool(const SearchHit&)>& visit) {
  HitMaker hits;
  return Find(catalog, query, [&](const FoundEntry& found) { return visit(hits.Make(found, true)); });
}

Result<std::vector<SearchHit>> Search(Catalog& catalog, const SearchQuery& query, const SearchRange& range) {
  std::vector<SearchHit> hits;
  HitMaker maker;
  std::size_t index = 0;
  const Status found = Find(catalog, query, [&](const FoundEntry& entry) {
    if (index++ < range.Offset) return true;
    hits.push_back(maker.Make(entry, true));
    return range.Limit == 0 || hits.size() < range.Limit;
  });
  if (!found) return found;
  return hits;
}

Result<std::vector<SearchHit>> Search(Catalog& catalog, const SearchQuery& query) {
  return Search(catalog, query, SearchRange{});
}

Result<SearchPage> SearchFirst(Catalog& catalog, const SearchQuery& query, std::size_t limit, std::int64_t countLimit,
                               const std::function<void(const SearchPage&)>& pageFound) {
  SearchPage page;
  HitMaker maker;
  const auto found = [&](const FoundEntry& entry) {
    if (page.Total >= countLimit) {
      page.TotalIsLowerBound = true;
      return false;
    }
    if (pageFound && static_cast<std::size_t>(page.Total) == limit && limit > 0) {
      page.TotalIsLowerBound = true;
      pageFound(page);
      page.TotalIsLowerBound = false;
    }
    ++page.Total;
    if (page.Hits.size() < limit) page.Hits.push_back(maker.Make(entry, true));
    return true;
  };
  const Status searched = Find(catalog, query, found, pageFound ? limit : 0);
  if (!searched) return searched;
  return page;
}

Result<std::vector<DuplicateGroup>> FindDuplicates(Catalog& catalog, DuplicateKey key) {
  // A catalogue of an older Velmarine read as it is knows no disk's health.
  const std::string health = catalog.Version() >= kHealthSchemaVersion ? ", findings, finding_kinds" : ", NULL, NULL";
  const std::string sql =
      key == DuplicateKey::Content
          ? "SELECT content_hash, content_hash, path" + health +
                " FROM disks WHERE content_hash IN (SELECT content_hash FROM disks WHERE content_hash IS NOT NULL "
                "GROUP BY content_hash HAVING count(*) > 1) ORDER BY content_hash, path"
          : "SELECT directory_hash, content_hash, path" + health +
                " FROM disks WHERE directory_hash IN (SELECT directory_hash FROM disks GROUP BY directory_hash "
                "HAVING count(DISTINCT content_hash) > 1) ORDER BY directory_hash, path";
  Statement rows(catalog.Db(), sql);
  std::vector<DuplicateGroup> groups;
  while (rows.Step()) {
    const Hash128 group = HashFrom(rows.Blob(0));
    if (groups.empty() || groups.back().Key != group) groups.push_back({group, {}});
    DuplicateDisk disk{std::string(rows.Text(2)), std::nullopt, HealthAt(rows, 3)};
    if (!rows.IsNull(1)) disk.Content = HashFrom(rows.Blob(1));
    groups.back().Disks.push_back(std::move(disk));
  }
  if (!rows.Prepared() || rows.Failed())
    return Result<std::vector<DuplicateGroup>>::Failure(DescribeDatabaseError(catalog.Db(), catalog.Path()));
  std::stable_sort(groups.begin(), groups.end(), [](const DuplicateGroup& a, const DuplicateGroup& b) {
    if (a.Disks.size() != b.Disks.size()) return a.Disks.size() > b.Disks.size();
    return a.Disks.front().Path < b.Disks.front().Path;
  });
  return groups;
}

Result<CatalogStats> StatsOf(Catalog& catalog) {
  Connection& db = catalog.Db();
  CatalogStats stats;
  // The first failure, described before another statement clears it.
  std::string failure;
  const auto count = [&](const char* sql, std::int64_t& into) {
    const Result<std::int64_t> n = db.QueryInteger(sql);
    if (n) into = *n;
    if (!n) failure = DescribeDatabaseError(db, catalog.Path());
    return n.Ok();
  };
  bool ok = count("SELECT count(*) FROM disks", stats.Disks) &&
            count("SELECT coalesce(sum(length(packed)), 0) / 13 FROM disk_entries", stats.Entries) &&
            count("SELECT count(*) FROM names", stats.Names) &&
            count("SELECT count(*) FROM (SELECT 1 FROM disks WHERE content_hash IS NOT NULL GROUP BY content_hash "
                  "HAVING count(*) > 1)",
                  stats.ContentGroups) &&
            count("SELECT count(*) FROM (SELECT 1 FROM disks GROUP BY directory_hash HAVING count(DISTINCT "
                  "content_hash) > 1)",
                  stats.DirectoryGroups);
  Statement formats(db, "SELECT format, count(*) FROM disks GROUP BY format ORDER BY count(*) DESC, format");
  while (ok && formats.Step()) stats.Formats.emplace_back(std::string(formats.Text(0)), formats.Integer(1));
  if (ok && formats.Failed()) failure = DescribeDatabaseError(db, catalog.Path());
  ok = ok && failure.empty();
  // A catalogue of an older Velmarine read as it is knows no disk's health.
  if (ok && catalog.Version() < kHealthSchemaVersion) stats.HealthUnknown = stats.Disks;
  if (ok && catalog.Version() >= kHealthSchemaVersion) {
    ok = count("SELECT count(*) FROM disks WHERE findings > 0", stats.Damaged) &&
         count("SELECT count(*) FROM disks WHERE findings IS NULL", stats.HealthUnknown);
    std::array<std::int64_t, kHealthKinds> byKind{};
    Statement kinds(db, "SELECT finding_kinds, count(*) FROM disks WHERE findings > 0 GROUP BY finding_kinds");
    while (ok && kinds.Step())
      for (int kind = 0; kind < kHealthKinds; ++kind)
        if ((kinds.Integer(0) >> kind & 1) != 0) byKind[static_cast<std::size_t>(kind)] += kinds.Integer(1);
    if (ok && kinds.Failed()) failure = DescribeDatabaseError(db, catalog.Path());
    for (int kind = 0; kind < kHealthKinds; ++kind)
      if (byKind[static_cast<std::size_t>(kind)] > 0)
        stats.DamagedBy.emplace_back(static_cast<HealthKind>(kind), byKind[static_cast<std::size_t>(kind)]);
  }
  if (!failure.empty()) return Result<CatalogStats>::Failure(failure);
  for (const std::string& file : {catalog.Path(), catalog.Path() + "-wal"}) {
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0) stats.FileBytes += info.st_size;
  }
  return stats;
}

}  // namespace velmarine::catalog
