/*
 * Keeps the catalogue's disks, their entries and the name index in step inside SQLite
 * transactions. A caller opens a batch with Begin, writes or removes disks, then ends it with
 * Commit or Rollback. Write upserts a disk's row, replaces its single packed entries row and turns
 * each entry's raw name into a row id through a bounded cache and the names table. The resulting
 * (name id, disk id) pairs wait in nameDisks_ and go into the index at commit, or earlier when a
 * disk's old entries must be taken out.
 */
#include "catalog/catalog_writer.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <span>
#include <string_view>

#include "catalog/packed_entries.h"
#include "disk/directory_decoder.h"
#include "disk/entry_search.h"
#include "text/latin1_text.h"
#include "text/text_encoding.h"

namespace velmarine::catalog {

using disk::DecodeEntryRecord;
using disk::DirectoryEntry;
using disk::EntryRecord;
using disk::MatchedName;
using text::CharacterSet;
using text::Latin1ToUtf8;
namespace text_encoding = text::text_encoding;

namespace {

// Size at which the raw-name-to-id cache in NameId is emptied in one go before taking a new entry.
constexpr std::size_t kNamesRemembered = 1 << 16;

// The insert of kNameDisksAtOnce name index rows.
std::string ManyNameDisksSql() {
  // Parameters are numbered to match the binding in WriteNameDisks: row 0 is (?1,?2), row 1 is
  // ,(?3,?4), so 64 rows use ?1 to ?128.
  std::string sql = "INSERT OR IGNORE INTO name_disks(name_id, disk_id) VALUES";
  for (std::size_t i = 0; i < CatalogWriter::kNameDisksAtOnce; ++i)
    sql += (i == 0 ? "(?" : ",(?") + std::to_string(2 * i + 1) + ",?" + std::to_string(2 * i + 2) + ")";
  return sql;
}

}  // namespace

// Hashes the 16 raw name bytes as if they were a string of characters.
std::size_t CatalogWriter::RawNameHash::operator()(const std::array<std::uint8_t, 16>& raw) const noexcept {
  return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
}

CatalogWriter::CatalogWriter(Catalog& catalog)
    : db_(catalog.Db()),
      find_(db_, "SELECT id, holder_size, mtime_ns, inode, findings IS NOT NULL FROM disks WHERE path = ?1"),
      upsert_(db_, "INSERT INTO disks(path, archive, format, size, mtime_ns, inode, holder_size, content_hash, "
                   "directory_hash, header_name, header_id, hidden_text, blocks_free, findings, finding_kinds) "
                   "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15) "
                   "ON CONFLICT(path) DO UPDATE SET archive = excluded.archive, format = excluded.format, "
                   "size = excluded.size, mtime_ns = excluded.mtime_ns, inode = excluded.inode, "
                   "holder_size = excluded.holder_size, content_hash = excluded.content_hash, "
                   "directory_hash = excluded.directory_hash, header_name = excluded.header_name, "
                   "header_id = excluded.header_id, hidden_text = excluded.hidden_text, "
                   "blocks_free = excluded.blocks_free, findings = excluded.findings, "
                   "finding_kinds = excluded.finding_kinds RETURNING id"),
      oldEntries_(db_, "SELECT packed FROM disk_entries WHERE disk_id = ?1"),
      deleteEntries_(db_, "DELETE FROM disk_entries WHERE disk_id = ?1"),
      deleteNameDisk_(db_, "DELETE FROM name_disks WHERE name_id = ?1 AND disk_id = ?2"),
      insertEntries_(db_, "INSERT INTO disk_entries(disk_id, packed) VALUES(?1, ?2)"),
      insertNameDisk_(db_, "INSERT OR IGNORE INTO name_disks(name_id, disk_id) VALUES(?1, ?2)"),
      insertNameDisks_(db_, ManyNameDisksSql()),
      findName_(db_, "SELECT id FROM names WHERE raw = ?1"),
      insertName_(db_, "INSERT INTO names(raw, upper, lower, key_upper, key_lower) VALUES(?1, ?2, ?3, ?4, ?5)"),
      deleteDisk_(db_, "DELETE FROM disks WHERE id = ?1") {}

std::optional<StoredDisk> CatalogWriter::Find(const std::string& path) {
  find_.Bind(1, path);
  std::optional<StoredDisk> found;
  if (find_.Step())
    found = StoredDisk{find_.Integer(0),
                       {find_.Integer(1), find_.Integer(2), static_cast<std::uint64_t>(find_.Integer(3))},
                       find_.Integer(4) != 0};
  // Set only when no row came back and the step itself failed, so a missing disk and a failed
  // look-up can be told apart.
  findFailed_ = !found && find_.Failed();
  find_.Reset();
  return found;
}

std::optional<std::int64_t> CatalogWriter::NameId(const std::array<std::uint8_t, 16>& raw) {
  if (const auto known = names_.find(raw); known != names_.end()) return known->second;
  findName_.BindBlob(1, raw);
  std::optional<std::int64_t> id;
  if (findName_.Step()) id = findName_.Integer(0);
  const bool lookupFailed = !id && findName_.Failed();
  findName_.Reset();
  if (lookupFailed) return std::nullopt;  // the connection keeps the reason
  // A name not yet in the table gets its upper- and lower-case readings from a record built from
  // the raw bytes alone, and both are stored with ASCII-uppercased keys.
  if (!id) {
    EntryRecord record;
    record.TypeByte = 0x82;
    record.NameBytes = raw;
    const DirectoryEntry entry = DecodeEntryRecord(record);
    const std::string upper = Latin1ToUtf8(MatchedName(entry, CharacterSet::UpperCase));
    const std::string lower = Latin1ToUtf8(MatchedName(entry, CharacterSet::LowerCase));
    insertName_.BindBlob(1, raw)
        .Bind(2, upper)
        .Bind(3, lower)
        .Bind(4, text_encoding::ToUpperAscii(upper))
        .Bind(5, text_encoding::ToUpperAscii(lower));
    if (!insertName_.Run()) return std::nullopt;
    // Read straight after the insert's Run on the same connection, so it is that row's id.
    id = sqlite3_last_insert_rowid(db_.Raw());
  }
  // The names met lately, not every name: a collection of a million
  // different names would keep them all.
  if (names_.size() >= kNamesRemembered) names_.clear();
  names_.emplace(raw, *id);
  return id;
}

bool CatalogWriter::Write(const DiskRecord& r, bool isNew) {
  upsert_.Bind(1, r.Path);
  if (r.Archive.empty()) {
    upsert_.BindNull(2);
  } else {
    upsert_.Bind(2, r.Archive);
  }
  upsert_.Bind(3, r.Format).Bind(4, r.Size).Bind(5, r.Holder.ModifiedNs);
  upsert_.Bind(6, static_cast<std::int64_t>(r.Holder.Inode)).Bind(7, r.Holder.Size);
  if (r.Content) {
    upsert_.BindBlob(8, *r.Content);
  } else {
    upsert_.BindNull(8);
  }
  upsert_.BindBlob(9, r.Directory).BindBlob(10, r.Header.NameBytes).BindBlob(11, r.Header.IdBytes);
  upsert_.Bind(12, r.HiddenText).Bind(13, static_cast<std::int64_t>(r.BlocksFree));
  if (r.Health) {
    upsert_.Bind(14, r.Health->Findings).Bind(15, static_cast<std::int64_t>(r.Health->Kinds));
  } else {
    upsert_.BindNull(14).BindNull(15);
  }
  const bool stepped = upsert_.Step();
  const std::int64_t id = stepped ? upsert_.Integer(0) : 0;
  // The statement must finish before the next one writes.
  while (stepped && upsert_.Step()) {
  }
  // Failure covers both no row returned by RETURNING and an error met while draining the
  // statement.
  const bool failed = !stepped || upsert_.Failed();
  upsert_.Reset();
  // An existing disk's old entries and index rows go before the new ones are written, else the
  // index would keep names the disk no longer holds. lastWritten_ moves only after that succeeds.
  if (failed || (!isNew && !ForgetEntries(id))) return false;
  lastWritten_ = id;
  packed_.clear();
  for (const CataloguedEntry& entry : r.Entries) {
    const std::optional<std::int64_t> name = NameId(entry.Record.NameBytes);
    if (!name) return false;
    // Slot and block count are narrowed to 16 bits to fit the packed form.
    AppendPackedEntry(packed_, {static_cast<std::uint16_t>(entry.Slot), entry.Record.TypeByte,
                                static_cast<std::uint16_t>(entry.Record.Blocks), *name});
    // Only gathered here; the pairs reach name_disks when the batch commits or when ForgetEntries
    // or DropUnusedNames flushes them.
    nameDisks_.emplace_back(*name, id);
  }
  // A disk with no entries still gets a row, holding an empty blob.
  return insertEntries_.Bind(1, id)
      .BindBlob(2, std::span(reinterpret_cast<const std::uint8_t*>(packed_.data()), packed_.size()))
      .Run();
}

bool CatalogWriter::ForgetEntries(std::int64_t id) {
  oldEntries_.Bind(1, id);
  std::vector<std::int64_t> names;
  const bool had = oldEntries_.Step();
  if (had) {
    const PackedEntries entries(oldEntries_.Blob(0));
    for (std::size_t i = 0; i < entries.Count(); ++i) names.push_back(entries[i].NameId);
  }
  const bool failed = oldEntries_.Failed();
  oldEntries_.Reset();
  if (failed) return false;
  // No entries row means the disk has nothing in the index to remove.
  if (!had) return true;
  // The rows gathered for this batch may name the disk: written first, then
  // taken out with the rest.
  if (!WriteNameDisks()) return false;
  // One delete per name id taken from the old packed row; an id that appears twice just deletes
  // nothing the second time.
  for (const std::int64_t name : names)
    if (!deleteNameDisk_.Bind(1, name).Bind(2, id).Run()) return false;
  return deleteEntries_.Bind(1, id).Run();
}

bool CatalogWriter::WriteNameDisks() {
  // Sorting and dropping repeats gives one row per pair, so a disk holding two files with the same
  // name adds its pair only once.
  std::sort(nameDisks_.begin(), nameDisks_.end());
  nameDisks_.erase(std::unique(nameDisks_.begin(), nameDisks_.end()), nameDisks_.end());
  // Most rows go kNameDisksAtOnce to a statement: a statement's run costs
  // more than the rows it puts in the index.
  std::size_t at = 0;
  // With 150 pairs, two 64-row statements write 128 of them and the remaining 22 go one at a time.
  for (; at + kNameDisksAtOnce <= nameDisks_.size(); at += kNameDisksAtOnce) {
    for (std::size_t i = 0; i < kNameDisksAtOnce; ++i) {
      const auto parameter = static_cast<int>(2 * i);
      insertNameDisks_.Bind(parameter + 1, nameDisks_[at + i].first).Bind(parameter + 2, nameDisks_[at + i].second);
    }
    if (!insertNameDisks_.Run()) return false;
  }
  for (; at < nameDisks_.size(); ++at)
    if (!insertNameDisk_.Bind(1, nameDisks_[at].first).Bind(2, nameDisks_[at].second).Run()) return false;
  // Cleared only after every insert succeeded; after a failure the pairs stay until Rollback
  // clears them.
  nameDisks_.clear();
  return true;
}

// The entries and index rows go before the disk row itself.
bool CatalogWriter::Remove(std::int64_t id) { return ForgetEntries(id) && deleteDisk_.Bind(1, id).Run(); }

bool CatalogWriter::DropUnusedNames() {
  // Pairs still waiting are written first, so names used in this batch are not taken for unused.
  if (!WriteNameDisks()) return false;
  // Cached ids may belong to names the delete below removes.
  names_.clear();
  return db_.Execute("DELETE FROM names WHERE NOT EXISTS (SELECT 1 FROM name_disks WHERE name_id = names.id)").Ok();
}

bool CatalogWriter::Begin() {
  // IMMEDIATE takes the write lock at once, so a batch fails here and not partway through its
  // writes.
  inBatch_ = db_.Execute("BEGIN IMMEDIATE").Ok();
  return inBatch_;
}

bool CatalogWriter::Commit() {
  // Without an open batch there is nothing to commit, and this counts as success.
  if (!inBatch_) return true;
  // On failure inBatch_ stays true, so a later Rollback still sends ROLLBACK.
  if (!WriteNameDisks() || !db_.Execute("COMMIT").Ok()) return false;
  inBatch_ = false;
  return true;
}

void CatalogWriter::Rollback() {
  // The ROLLBACK's own result is ignored; the batch counts as closed whether or not it succeeded.
  if (inBatch_) (void)db_.Execute("ROLLBACK");
  inBatch_ = false;
  names_.clear();  // names added in the batch are gone with it
  nameDisks_.clear();
}

}  // namespace velmarine::catalog
