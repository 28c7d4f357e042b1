#include "catalog/catalog_update.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "archive/archive_name.h"
#include "catalog/catalog_writer.h"
#include "catalog/disk_reader.h"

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

class Updater {
 public:
  Updater(Catalog& catalog, UpdateObserver& observer) : catalog_(catalog), writer_(catalog), observer_(observer) {}

  UpdateReport Run(const UpdateInputs& inputs);

 private:
  std::optional<Holder> HolderOf(const std::string& path);
  bool Catalogue(const std::string& path);
  bool FlushArchive();
  bool Written();
  bool Store(DiskRecord& record, bool isNew, bool recheck);
  bool Skip(const std::string& path, std::string_view reason);
  bool Declined(const std::string& path, LoadOutcome outcome, const std::optional<StoredDisk>& stored);
  bool RemoveVanished(const UpdateInputs& inputs);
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
  std::size_t written_ = 0;
  // The archive whose disks wait to be read in one pass, and the last archive met.
  Holder pendingArchive_;
  std::vector<std::string> pendingInner_;
  std::unordered_set<std::string> pendingRechecks_;  // of pendingInner_, those read again for their health
  std::optional<Holder> lastArchive_;
  std::unordered_set<std::string> archivesListed_;
  // The catalogued disks among the inputs, by id: a removal of the vanished
  // passes over them (8 bytes a disk, where a set of the paths took ~60).
  std::vector<std::int64_t> seen_;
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
  observer_.Skipped(path, reason);
  return true;
}

// Whether a disk that cannot be read is no disk any more (gone, cut short,
// a folder or a pipe now), rather than one that could not be read this time.
bool NoLongerADisk(LoadOutcome outcome) {
  if (FormatNotHeld(outcome)) return true;  // cut short, or of another format now
  return outcome == LoadOutcome::NotFound || outcome == LoadOutcome::IsDirectory || outcome == LoadOutcome::NotRegular;
}

// A disk the loader declined, with its reason; one the catalogue holds that
// is no disk any more is removed from it.
bool Updater::Declined(const std::string& path, LoadOutcome outcome, const std::optional<StoredDisk>& stored) {
  if (stored) seen_.push_back(stored->Id);
  if (!stored || !NoLongerADisk(outcome)) return Skip(path, DescribeOutcome(outcome));
  if (!writer_.InBatch() && !writer_.Begin()) return Fail();
  if (!writer_.Remove(stored->Id)) return Fail();
  ++report_.Removed;
  Skip(path, std::string(DescribeOutcome(outcome)) + "; removed from the catalogue");
  return Written();
}

// Counts a disk written and commits the batch when it is full.
bool Updater::Written() {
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
  seen_.push_back(writer_.LastWritten());
  ++report_.Read;
  if (recheck) ++report_.Rechecked;
  return Written();
}

bool Updater::Catalogue(const std::string& path) {
  const std::optional<Holder> holder = HolderOf(path);
  if (!holder) {
    // Not a regular file, nor in an archive that is one: the loader's reason.
    const LoadOutcome why = reader_.ReadFile(path, record_);
    const std::optional<StoredDisk> stored = writer_.Find(path);
    if (writer_.FindFailed()) return Fail();
    return Declined(path, why == LoadOutcome::Loaded ? LoadOutcome::NotFound : why, stored);
  }
  if (!pendingInner_.empty() && holder->Archive != pendingArchive_.Archive && !FlushArchive()) return false;
  if (!holder->Archive.empty()) archivesListed_.insert(holder->Archive);
  const std::optional<StoredDisk> stored = writer_.Find(path);
  if (writer_.FindFailed()) return Fail();
  if (stored) seen_.push_back(stored->Id);
  const bool unchanged = stored && stored->Holder == holder->Identity;
  if (unchanged && stored->HealthKnown) {
    ++report_.Unchanged;
    return true;
  }
  if (!holder->Archive.empty()) {
    pendingArchive_ = *holder;
    pendingInner_.push_back(holder->Inner);
    if (unchanged) pendingRechecks_.insert(holder->Inner);
    return true;
  }
  const LoadOutcome outcome = reader_.ReadFile(path, record_);
  if (outcome != LoadOutcome::Loaded) return Declined(path, outcome, stored);
  record_.Path = path;
  record_.Archive.clear();
  record_.Holder = holder->Identity;
  return Store(record_, !stored, unchanged);
}

// Reads the disks waiting in one archive, in one pass.
bool Updater::FlushArchive() {
  std::vector<std::string> wanted;
  wanted.swap(pendingInner_);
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

bool Updater::RemoveVanished(const UpdateInputs& inputs) {
  std::sort(seen_.begin(), seen_.end());
  Statement under(catalog_.Db(), "SELECT id, path, archive FROM disks WHERE path > ?1 AND path < ?2");
  std::vector<std::int64_t> gone;
  for (const std::string& root : inputs.ScannedRoots) {
    // Every path that begins with root + "/" sorts between root + "/" and root + "0".
    under.Bind(1, root + "/").Bind(2, root + "0");
    while (under.Step()) {
      if (std::binary_search(seen_.begin(), seen_.end(), under.Integer(0))) continue;
      const std::string path(under.Text(1));
      if (under.IsNull(2)) {
        if (!IdentityOf(path)) gone.push_back(under.Integer(0));
        continue;
      }
      // A disk inside an archive: gone with its archive, or when the archive
      // was listed this time without it.
      const std::string archive(under.Text(2));
      if (!IdentityOf(archive) || archivesListed_.contains(archive) || inputs.ArchivesOpened)
        gone.push_back(under.Integer(0));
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

UpdateReport Updater::Run(const UpdateInputs& inputs) {
  bool ok = true;
  const std::size_t total = inputs.Disks.size();
  for (std::size_t i = 0; i < total && ok; ++i) {
    if (observer_.StopRequested()) {
      report_.Interrupted = true;
      ok = false;
      break;
    }
    observer_.Progress(i, total);
    ok = Catalogue(inputs.Disks[i]);
  }
  if (ok && !pendingInner_.empty()) ok = FlushArchive();
  if (ok) ok = RemoveVanished(inputs);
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
  observer_.Progress(total, total);
  const Result<std::int64_t> disks = catalog_.Db().QueryInteger("SELECT count(*) FROM disks");
  report_.DisksInCatalogue = disks ? *disks : -1;
  return report_;
}

}  // namespace

UpdateReport UpdateCatalog(Catalog& catalog, const UpdateInputs& inputs, UpdateObserver& observer) {
  return Updater(catalog, observer).Run(inputs);
}

}  // namespace velmarine::catalog
