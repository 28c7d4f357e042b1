#include "catalog/catalog_update.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "archive/archive_name.h"
#include "catalog/catalog_writer.h"
#include "catalog/disk_reader.h"
#include "catalog/read_ahead.h"

namespace velmarine::catalog {

using archive::ArchiveDiskName;
using archive::ArchiveDiskPath;
using archive::SplitArchiveDiskPath;
using disk::DescribeOutcome;
using disk::FormatNotHeld;
using disk::LoadOutcome;
using io::Result;

namespace {

// Which file holds a disk: the disk's own file, or the archive it is inside.
struct Holder {
  std::string Archive;  // empty for a file of its own
  std::string Inner;
  FileIdentity Identity;
};

// Whether a disk that cannot be read is no disk any more (gone, cut short,
// a folder or a pipe now), rather than one that could not be read this time.
bool NoLongerADisk(LoadOutcome outcome) {
  if (FormatNotHeld(outcome)) return true;  // cut short, or of another format now
  return outcome == LoadOutcome::NotFound || outcome == LoadOutcome::IsDirectory || outcome == LoadOutcome::NotRegular;
}

// The ids of the catalogued disks an update met: one bit an id (ids are
// given in turn from 1), a set for the odd id far beyond.
class SeenIds {
 public:
  void Add(std::int64_t id) {
    if (id < 0 || id >= kMostInBits) {
      far_.insert(id);
      return;
    }
    const auto at = static_cast<std::size_t>(id);
    if (at >= bits_.size()) bits_.resize(std::max(at + 1, 2 * bits_.size()));
    bits_[at] = true;
  }
  bool Contains(std::int64_t id) const {
    if (id < 0 || id >= kMostInBits) return far_.contains(id);
    const auto at = static_cast<std::size_t>(id);
    return at < bits_.size() && bits_[at];
  }

 private:
  static constexpr std::int64_t kMostInBits = std::int64_t{1} << 32;
  std::vector<bool> bits_;
  std::unordered_set<std::int64_t> far_;
};

}  // namespace

class Updater {
 public:
  Updater(Catalog& catalog, UpdateObserver& observer) : catalog_(catalog), writer_(catalog), observer_(observer) {}

  bool Take(const std::string& path);
  bool Taken(const std::string& path);
  bool Stopped() const { return !ok_; }
  std::size_t Count() const { return taken_; }
  UpdateReport Finish(const std::vector<std::string>& scannedRoots, bool archivesOpened, std::size_t total);

 private:
  std::optional<Holder> HolderOf(const std::string& path);
  std::optional<StoredDisk> Find(const std::string& path);
  bool Catalogue(const std::string& path);
  bool ReadFileAhead(const std::string& path, const std::optional<StoredDisk>& stored, const Holder& holder);
  bool StoreOldestRead();
  bool StoreReadsAhead();
  bool FlushArchive();
  bool Written();
  bool Store(DiskRecord& record, bool isNew, bool recheck);
  bool Skip(const std::string& path, std::string_view reason);
  bool Declined(const std::string& path, LoadOutcome outcome, const std::optional<StoredDisk>& stored);
  bool RemoveVanished(const std::vector<std::string>& scannedRoots, bool archivesOpened);
  bool Fail() {
    report_.Error = DescribeDatabaseError(catalog_.Db(), catalog_.Path());
    return false;
  }

  Catalog& catalog_;
  CatalogWriter writer_;
  UpdateObserver& observer_;
  DiskReader reader_;
  DiskRecord record_;
  UpdateReport report_;
  bool ok_ = true;
  std::size_t taken_ = 0;
  std::size_t written_ = 0;
  // The archive whose disks wait to be read in one pass, and the last archive met.
  Holder pendingArchive_;
  std::vector<std::string> pendingInner_;
  std::unordered_set<std::string> pendingSet_;       // the same paths inside, to be asked
  std::unordered_set<std::string> pendingRechecks_;  // of pendingInner_, those read again for their health
  std::optional<Holder> lastArchive_;
  std::unordered_set<std::string> archivesListed_;
  // The catalogued disks among the inputs, by id: a removal of the vanished
  // passes over them, and a disk met again is known by its id.
  SeenIds seen_;
  // The disks taken that the catalogue does not hold: declined, or removed.
  std::unordered_set<std::string> skipped_;
  // The last look-up Taken made, kept for the Take of the same path after it.
  std::optional<std::pair<std::string, std::optional<StoredDisk>>> lookedUp_;
  // The disk files being read ahead of their writing, and what the update
  // knew of each when it gave it, in the same order.
  struct WaitingRead {
    std::optional<StoredDisk> Stored;
    FileIdentity Holder;
  };
  ReadAhead readAhead_;
  std::deque<WaitingRead> waiting_;
};

std::optional<Holder> Updater::HolderOf(const std::string& path) {
  if (const std::optional<FileIdentity> own = IdentityOf(path)) return Holder{{}, {}, *own};
  if (lastArchive_ && path.size() > lastArchive_->Archive.size() && path.starts_with(lastArchive_->Archive) &&
      path[lastArchive_->Archive.size()] == '/') {
    Holder holder = *lastArchive_;
    holder.Inner = path.substr(holder.Archive.size() + 1);
    return holder;
  }
  const std::optional<ArchiveDiskPath> split = SplitArchiveDiskPath(path);
  if (!split) return std::nullopt;
  const std::optional<FileIdentity> archive = IdentityOf(split->Archive);
  if (!archive) return std::nullopt;
  lastArchive_ = Holder{split->Archive, {}, *archive};
  return Holder{split->Archive, split->Inner, *archive};
}

bool Updater::Skip(const std::string& path, std::string_view reason) {
  ++report_.Skipped;
  skipped_.insert(path);
  observer_.Skipped(path, reason);
  return true;
}

// A disk the loader declined, with its reason; one the catalogue holds that
// is no disk any more is removed from it.
bool Updater::Declined(const std::string& path, LoadOutcome outcome, const std::optional<StoredDisk>& stored) {
  if (stored) seen_.Add(stored->Id);
  if (!stored || !NoLongerADisk(outcome)) return Skip(path, DescribeOutcome(outcome));
  if (!writer_.InBatch() && !writer_.Begin()) return Fail();
  if (!writer_.Remove(stored->Id)) return Fail();
  ++report_.Removed;
  Skip(path, std::string(DescribeOutcome(outcome)) + "; removed from the catalogue");
  return Written();
}

// Counts a disk written and commits the batch when it is full.
bool Updater::Written() {
  lookedUp_.reset();
  ++written_;
  observer_.DiskWritten(written_, report_.Committed);
  if (written_ - report_.Committed < kDisksPerBatch) return true;
  if (!writer_.Commit()) return Fail();
  report_.Committed = written_;
  return true;
}

bool Updater::Store(DiskRecord& record, bool isNew, bool recheck) {
  if (!writer_.InBatch() && !writer_.Begin()) return Fail();
  if (!writer_.Write(record, isNew)) return Fail();
  seen_.Add(writer_.LastWritten());
  ++report_.Read;
  if (recheck) ++report_.Rechecked;
  return Written();
}

std::optional<StoredDisk> Updater::Find(const std::string& path) {
  if (lookedUp_ && lookedUp_->first == path) {
    std::optional<StoredDisk> stored = lookedUp_->second;
    lookedUp_.reset();
    return stored;
  }
  lookedUp_.reset();
  return writer_.Find(path);
}

bool Updater::Taken(const std::string& path) {
  if (skipped_.contains(path) || readAhead_.Holds(path)) return true;
  const std::string& archive = pendingArchive_.Archive;
  if (!pendingSet_.empty() && path.size() > archive.size() && path.starts_with(archive) &&
      path[archive.size()] == '/' && pendingSet_.contains(path.substr(archive.size() + 1)))
    return true;
  const std::optional<StoredDisk> stored = writer_.Find(path);
  if (writer_.FindFailed()) return false;  // the Take that follows finds it failing
  const bool seen = stored && seen_.Contains(stored->Id);
  lookedUp_.emplace(path, stored);
  return seen;
}

bool Updater::Take(const std::string& path) {
  if (!ok_) return false;
  if (observer_.StopRequested()) {
    report_.Interrupted = true;
    return ok_ = false;
  }
  observer_.Progress(taken_++, 0);
  return ok_ = Catalogue(path);
}

bool Updater::Catalogue(const std::string& path) {
  // A disk given again while it is read is known once it is written.
  if (readAhead_.Holds(path) && !StoreReadsAhead()) return false;
  const std::optional<Holder> holder = HolderOf(path);
  if (!holder) {
    // Not a regular file, nor in an archive that is one: the loader's reason.
    if (!StoreReadsAhead()) return false;
    const LoadOutcome why = reader_.ReadFile(path, record_);
    const std::optional<StoredDisk> stored = Find(path);
    if (writer_.FindFailed()) return Fail();
    return Declined(path, why == LoadOutcome::Loaded ? LoadOutcome::NotFound : why, stored);
  }
  if (!pendingInner_.empty() && holder->Archive != pendingArchive_.Archive && !FlushArchive()) return false;
  if (!holder->Archive.empty()) archivesListed_.insert(holder->Archive);
  const std::optional<StoredDisk> stored = Find(path);
  if (writer_.FindFailed()) return Fail();
  if (stored) seen_.Add(stored->Id);
  const bool unchanged = stored && stored->Holder == holder->Identity;
  if (unchanged && stored->HealthKnown) {
    ++report_.Unchanged;
    return true;
  }
  if (!holder->Archive.empty()) {
    pendingArchive_ = *holder;
    pendingSet_.insert(holder->Inner);
    pendingInner_.push_back(holder->Inner);
    if (unchanged) pendingRechecks_.insert(holder->Inner);
    return true;
  }
  return ReadFileAhead(path, stored, *holder);
}

// Gives a disk file to be read ahead, writing the oldest read first when
// the read-ahead is full: the disks are written in the order taken.
bool Updater::ReadFileAhead(const std::string& path, const std::optional<StoredDisk>& stored, const Holder& holder) {
  if (readAhead_.Full() && !StoreOldestRead()) return false;
  readAhead_.Give(path);
  waiting_.push_back({stored, holder.Identity});
  return true;
}

bool Updater::StoreOldestRead() {
  // The disks are written after they are taken: an interrupt stops the
  // writing at the next disk, as it stops the taking.
  if (observer_.StopRequested()) {
    report_.Interrupted = true;
    return false;
  }
  ReadAhead::Read& read = readAhead_.Oldest();
  const WaitingRead waiting = waiting_.front();
  waiting_.pop_front();
  bool ok = true;
  if (read.Outcome != LoadOutcome::Loaded) {
    ok = Declined(read.Path, read.Outcome, waiting.Stored);
  } else {
    const bool unchanged = waiting.Stored && waiting.Stored->Holder == waiting.Holder;
    read.Record.Path = read.Path;
    read.Record.Archive.clear();
    read.Record.Holder = waiting.Holder;
    ok = Store(read.Record, !waiting.Stored, unchanged);
  }
  readAhead_.DropOldest();
  return ok;
}

// Writes every disk read ahead, before the update does anything else.
bool Updater::StoreReadsAhead() {
  while (!readAhead_.Empty())
    if (!StoreOldestRead()) return false;
  return true;
}

// Reads the disks waiting in one archive, in one pass.
bool Updater::FlushArchive() {
  if (!StoreReadsAhead()) return false;
  std::vector<std::string> wanted;
  wanted.swap(pendingInner_);
  pendingSet_.clear();
  std::unordered_set<std::string> rechecks;
  rechecks.swap(pendingRechecks_);
  const Holder archive = pendingArchive_;
  bool ok = true;
  std::string error;
  reader_.ReadArchive(archive.Archive, wanted, error, [&](const DiskReader::MemberRead& read) {
    const std::string path = ArchiveDiskName(archive.Archive, read.Inner);
    if (read.Outcome != LoadOutcome::Loaded) {
      const std::optional<StoredDisk> stored = writer_.Find(path);
      return ok = !writer_.FindFailed() ? Declined(path, read.Outcome, stored) : Fail();
    }
    if (observer_.StopRequested()) {
      report_.Interrupted = true;
      return ok = false;
    }
    DiskRecord& record = reader_.Current();
    record.Path = path;
    record.Archive = archive.Archive;
    record.Holder = archive.Identity;
    return ok = Store(record, false, rechecks.contains(read.Inner));
  });
  return ok;
}

bool Updater::RemoveVanished(const std::vector<std::string>& scannedRoots, bool archivesOpened) {
  Statement under(catalog_.Db(), "SELECT id, path, archive FROM disks WHERE path > ?1 AND path < ?2");
  std::vector<std::int64_t> gone;
  for (const std::string& root : scannedRoots) {
    // Every path that begins with root + "/" sorts between root + "/" and root + "0".
    under.Bind(1, root + "/").Bind(2, root + "0");
    while (under.Step()) {
      if (seen_.Contains(under.Integer(0))) continue;
      const std::string path(under.Text(1));
      if (under.IsNull(2)) {
        if (!IdentityOf(path)) gone.push_back(under.Integer(0));
        continue;
      }
      // A disk inside an archive: gone with its archive, or when the archive
      // was listed this time without it.
      const std::string archive(under.Text(2));
      if (!IdentityOf(archive) || archivesListed_.contains(archive) || archivesOpened) gone.push_back(under.Integer(0));
    }
    if (under.Failed()) return Fail();
    under.Reset();
  }
  for (const std::int64_t id : gone) {
    if (!writer_.InBatch() && !writer_.Begin()) return Fail();
    if (!writer_.Remove(id)) return Fail();
    ++report_.Removed;
    if (!Written()) return false;
  }
  return true;
}

UpdateReport Updater::Finish(const std::vector<std::string>& scannedRoots, bool archivesOpened, std::size_t total) {
  bool ok = ok_ && StoreReadsAhead();
  if (ok && !pendingInner_.empty()) ok = FlushArchive();
  if (ok) ok = RemoveVanished(scannedRoots, archivesOpened);
  if (ok && (report_.Read > 0 || report_.Removed > 0)) {
    if (!writer_.InBatch() && !writer_.Begin()) ok = Fail();
    if (ok && !writer_.DropUnusedNames()) ok = Fail();
  }
  if (ok && !writer_.Commit()) ok = Fail();
  if (ok) {
    report_.Committed = written_;
  } else {
    writer_.Rollback();
  }
  ok_ = false;
  observer_.Progress(total, total);
  const Result<std::int64_t> disks = catalog_.Db().QueryInteger("SELECT count(*) FROM disks");
  report_.DisksInCatalogue = disks ? *disks : -1;
  return report_;
}

namespace {

// Hears an update given every disk at once: the progress says of how many.
class CountedProgress : public UpdateObserver {
 public:
  CountedProgress(UpdateObserver& observer, std::size_t total) : observer_(observer), total_(total) {}
  bool StopRequested() override { return observer_.StopRequested(); }
  void Progress(std::size_t done, std::size_t total) override { observer_.Progress(done, total == 0 ? total_ : total); }
  void Skipped(const std::string& path, std::string_view reason) override { observer_.Skipped(path, reason); }
  void DiskWritten(std::size_t written, std::size_t committed) override { observer_.DiskWritten(written, committed); }

 private:
  UpdateObserver& observer_;
  std::size_t total_;
};

}  // namespace

UpdateReport UpdateCatalog(Catalog& catalog, const UpdateInputs& inputs, UpdateObserver& observer) {
  CountedProgress counted(observer, inputs.Disks.size());
  Updater updater(catalog, counted);
  for (const std::string& disk : inputs.Disks)
    if (!updater.Take(disk)) break;
  return updater.Finish(inputs.ScannedRoots, inputs.ArchivesOpened, inputs.Disks.size());
}

CatalogUpdate::CatalogUpdate(Catalog& catalog, UpdateObserver& observer)
    : updater_(std::make_unique<Updater>(catalog, observer)) {}
CatalogUpdate::~CatalogUpdate() = default;
bool CatalogUpdate::Take(const std::string& path) { return updater_->Take(path); }
bool CatalogUpdate::Taken(const std::string& path) { return updater_->Taken(path); }
bool CatalogUpdate::Stopped() const { return updater_->Stopped(); }
std::size_t CatalogUpdate::Count() const { return updater_->Count(); }
UpdateReport CatalogUpdate::Finish(const std::vector<std::string>& scannedRoots, bool archivesOpened) {
  return updater_->Finish(scannedRoots, archivesOpened, updater_->Count());
}

}  // namespace velmarine::catalog
