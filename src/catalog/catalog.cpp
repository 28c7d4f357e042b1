#include "catalog/catalog.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "catalog/packed_entries.h"

namespace velmarine::catalog {

using io::Result;
using io::Status;

namespace {

// Each step takes a catalogue from version i to i + 1, in one transaction.
// Version 0 is the empty file an update has just created.
constexpr const char* kMigrations[kSchemaVersion] = {
    R"sql(
CREATE TABLE disks(
  id INTEGER PRIMARY KEY,
  path TEXT NOT NULL UNIQUE,       -- a file, or archive + "/" + its path inside
  archive TEXT,                    -- the archive holding the disk; NULL for a file of its own
  format TEXT NOT NULL,            -- as the loader read it: "d64"
  size INTEGER NOT NULL,           -- the image's bytes
  mtime_ns INTEGER NOT NULL,       -- of the file holding it (the archive for a disk inside one)
  inode INTEGER NOT NULL,          -- of the file holding it
  holder_size INTEGER NOT NULL,    -- of the file holding it
  content_hash BLOB,               -- XXH3-128 of the whole image; NULL when it was not read whole
  directory_hash BLOB NOT NULL,    -- XXH3-128 of the header and the decoded entries
  header_name BLOB NOT NULL,       -- 16 PETSCII bytes
  header_id BLOB NOT NULL,         -- 5 bytes: ID, fill, DOS type
  hidden_text TEXT NOT NULL,
  blocks_free INTEGER NOT NULL);
CREATE INDEX disks_by_content ON disks(content_hash);
CREATE INDEX disks_by_directory ON disks(directory_hash);
CREATE INDEX disks_by_archive ON disks(archive) WHERE archive IS NOT NULL;
-- Each name once: a collection repeats its names many times over.
CREATE TABLE names(
  id INTEGER PRIMARY KEY,
  raw BLOB NOT NULL UNIQUE,        -- the 16 PETSCII bytes
  upper TEXT NOT NULL,             -- as listed in the upper-case/graphics set (UTF-8)
  lower TEXT NOT NULL,             -- as listed in the lower/upper-case set (UTF-8)
  key_upper TEXT NOT NULL,         -- upper with letters folded, as patterns match
  key_lower TEXT NOT NULL);
CREATE INDEX names_by_upper ON names(key_upper);
CREATE INDEX names_by_lower ON names(key_lower);
CREATE TABLE entries(
  disk_id INTEGER NOT NULL,
  slot INTEGER NOT NULL,
  name_id INTEGER NOT NULL,
  type INTEGER NOT NULL,           -- the type byte
  blocks INTEGER NOT NULL,
  PRIMARY KEY(disk_id, slot)) WITHOUT ROWID;
CREATE INDEX entries_by_name ON entries(name_id);
)sql",
    // A search reads an entry's type and blocks from the name index alone,
    // not from the entry's row besides.
    R"sql(
DROP INDEX entries_by_name;
CREATE INDEX entries_by_name ON entries(name_id, disk_id, slot, type, blocks);
)sql",
    // One row a disk for its entries instead of one an entry (an update placed
    // each entry in two indexes), and each name's disks once; a search reads
    // a disk's entries in one value.
    R"sql(
CREATE TABLE disk_entries(
  disk_id INTEGER PRIMARY KEY,     -- the disk's id
  packed BLOB NOT NULL);           -- its shown entries, catalog/packed_entries.h
INSERT INTO disk_entries SELECT disk_id, velmarine_packed_entries(slot, type, blocks, name_id)
  FROM entries GROUP BY disk_id;
CREATE TABLE name_disks(
  name_id INTEGER NOT NULL,
  disk_id INTEGER NOT NULL,
  PRIMARY KEY(name_id, disk_id)) WITHOUT ROWID;
INSERT INTO name_disks SELECT DISTINCT name_id, disk_id FROM entries ORDER BY name_id, disk_id;
DROP TABLE entries;
)sql",
    // Each disk's health as `check` finds it, NULL until an update reads the
    // disk (again): how many findings, and a bit for each kind found. The
    // damaged disks by path, for a search of them alone.
    R"sql(
ALTER TABLE disks ADD COLUMN findings INTEGER;
ALTER TABLE disks ADD COLUMN finding_kinds INTEGER;
CREATE INDEX disks_damaged ON disks(path) WHERE findings > 0;
)sql",
};

// velmarine_packed_entries(slot, type, blocks, name_id): an aggregate that
// packs a disk's entries as disk_entries keeps them, in slot order.
void PackStep(sqlite3_context* context, int /*count*/, sqlite3_value** values) {
  auto** entries = static_cast<std::vector<PackedEntry>**>(sqlite3_aggregate_context(context, sizeof(void*)));
  if (entries == nullptr) {
    sqlite3_result_error_nomem(context);
    return;
  }
  if (*entries == nullptr)
    *entries = new std::vector<PackedEntry>();  // NOLINT(cppcoreguidelines-owning-memory): freed in PackFinal
  (*entries)->push_back({static_cast<std::uint16_t>(sqlite3_value_int(values[0])),
                         static_cast<std::uint8_t>(sqlite3_value_int(values[1])),
                         static_cast<std::uint16_t>(sqlite3_value_int(values[2])), sqlite3_value_int64(values[3])});
}

void PackFinal(sqlite3_context* context) {
  auto** entries = static_cast<std::vector<PackedEntry>**>(sqlite3_aggregate_context(context, 0));
  std::string packed;
  if (entries != nullptr && *entries != nullptr) {
    std::sort((*entries)->begin(), (*entries)->end(),
              [](const PackedEntry& a, const PackedEntry& b) { return a.Slot < b.Slot; });
    for (const PackedEntry& entry : **entries) AppendPackedEntry(packed, entry);
    delete *entries;  // NOLINT(cppcoreguidelines-owning-memory)
    *entries = nullptr;
  }
  sqlite3_result_blob64(context, packed.data(), packed.size(), SQLITE_TRANSIENT);
}

// The functions the migration steps use, on this connection.
Status AddMigrationFunctions(Connection& db) {
  const int rc = sqlite3_create_function_v2(db.Raw(), "velmarine_packed_entries", 4, SQLITE_UTF8, nullptr, nullptr,
                                            PackStep, PackFinal, nullptr);
  if (rc != SQLITE_OK) return Status::Failure(std::string("cannot add a migration function: ") + sqlite3_errstr(rc));
  return {};
}

// Describes the connection's error now, before a rollback clears it.
Status Described(Connection& db, const std::string& path) { return Status::Failure(DescribeDatabaseError(db, path)); }

// Takes the catalogue from its version up to this one's, a step a
// transaction. The version is read again once the write lock is held: a
// command that opened the file at the same time may have taken the step.
Status Migrate(Connection& db, const std::string& path) {
  if (Status added = AddMigrationFunctions(db); !added) return added;
  for (;;) {
    if (Status s = db.Execute("BEGIN IMMEDIATE"); !s) return Described(db, path);
    const Result<std::int64_t> now = db.QueryInteger("PRAGMA user_version");
    if (!now) {
      Status failed = Described(db, path);
      (void)db.Execute("ROLLBACK");
      return failed;
    }
    const int version = static_cast<int>(*now);
    if (version >= kSchemaVersion || version < 0) return db.Execute("COMMIT") ? Status{} : Described(db, path);
    Status step = db.Execute(kMigrations[version]);
    if (step) step = db.Execute("PRAGMA user_version = " + std::to_string(version + 1));
    if (step) step = db.Execute("PRAGMA application_id = " + std::to_string(kApplicationId));
    if (step) step = db.Execute("COMMIT");
    if (!step) {
      Status failed = Described(db, path);  // the first error, not the rollback's
      (void)db.Execute("ROLLBACK");
      return failed;
    }
  }
}

// Makes the file and its folder; false in `made` when another update made it first.
Status CreateEmptyFile(const std::string& path, bool& made) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  made = fd >= 0;
  if (fd < 0 && errno == EEXIST) return {};
  if (fd < 0) return Status::Failure("cannot create " + path + ": " + std::strerror(errno), errno);
  ::close(fd);
  return {};
}

// The tables, their columns and the indexes of a catalogue, as one text.
constexpr const char* kSchemaShape = R"sql(
SELECT group_concat(shape, ';') FROM (
  SELECT m.type || ' ' || m.name || ' ' || m.tbl_name || '(' || coalesce(CASE m.type
    WHEN 'table' THEN (SELECT group_concat(c.name || ' ' || c.type || ' ' || c."notnull" || ' ' || c.pk, ',')
                       FROM pragma_table_info(m.name) c)
    ELSE (SELECT group_concat(coalesce(c.name, '') || ' ' || c."desc", ',') FROM pragma_index_xinfo(m.name) c
          WHERE c.key) END, '') || ')' AS shape
  FROM sqlite_schema m WHERE m.type IN ('table', 'index') ORDER BY m.name))sql";

// The shape of a catalogue of `version`, made by its steps in memory.
Result<std::string> ShapeOfVersion(int version) {
  Result<Connection> memory = Connection::Open(":memory:", Connection::Mode::Create);
  if (!memory) return static_cast<const Status&>(memory);
  if (Status added = AddMigrationFunctions(*memory); !added) return added;
  for (int step = 0; step < version; ++step)
    if (Status s = memory->Execute(kMigrations[step]); !s) return s;
  return memory->QueryText(kSchemaShape);
}

Status CheckCatalogue(Connection& db, const std::string& path, int& version) {
  const Result<std::int64_t> id = db.QueryInteger("PRAGMA application_id");
  if (!id) return Described(db, path);
  const Result<std::int64_t> user = db.QueryInteger("PRAGMA user_version");
  if (!user) return Described(db, path);
  if (*id != kApplicationId) return Status::Failure(path + " is not a Velmarine catalogue; it is left as it is");
  if (*user > kSchemaVersion)
    return Status::Failure(path + " is a catalogue of a newer Velmarine (version " + std::to_string(*user) +
                           "; this one reads up to " + std::to_string(kSchemaVersion) + "); it is left as it is");
  // Version 0 is never committed: the first step writes the version with the id.
  if (*user < 1)
    return Status::Failure(path + " is damaged (its schema version is " + std::to_string(*user) + ", not 1 to " +
                           std::to_string(kSchemaVersion) + "); it is left as it is");
  version = static_cast<int>(*user);
  // Reading the schema finds a damaged first page; its shape, a table
  // dropped or changed.
  const Result<std::string> shape = db.QueryText(kSchemaShape);
  if (!shape) return Described(db, path);
  const Result<std::string> expected = ShapeOfVersion(version);
  if (!expected) return Status::Failure(path + ": " + expected.Error);
  if (*shape != *expected)
    return Status::Failure(path + " is damaged (its tables are not those of a version " + std::to_string(version) +
                           " catalogue); it is left as it is");
  return {};
}

// SQLite's own check of every page, before an update writes any.
Status CheckPages(Connection& db, const std::string& path) {
  const Result<std::string> verdict = db.QueryText("PRAGMA quick_check(1)");
  if (!verdict) return Described(db, path);
  if (*verdict == "ok") return {};
  // "*** in database main ***" and a line for the first fault: the fault.
  std::string fault = *verdict;
  if (const std::size_t line = fault.rfind('\n'); line != std::string::npos) fault.erase(0, line + 1);
  return Status::Failure(path + " is damaged (" + fault + "); it is left as it is");
}

// Claims the catalogue for an update, waiting while another update holds it.
Result<UpdateClaim> ClaimForUpdate(const std::string& path, const UpdateWait& wait) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Result<UpdateClaim>::Failure("cannot open " + path + ": " + std::strerror(errno));
  UpdateClaim claim(fd);
  const auto deadline = std::chrono::steady_clock::now() + wait.Longest;
  bool told = false;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return Result<UpdateClaim>::Failure("cannot lock " + path + ": " + std::strerror(errno));
    if (std::chrono::steady_clock::now() >= deadline) {
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait.Longest).count();
      return Result<UpdateClaim>::Failure("another update of " + path + " still runs after " + std::to_string(seconds) +
                                          " s of waiting; nothing was written");
    }
    if (!told && wait.Waiting) wait.Waiting();
    told = true;
    const struct timespec pause { 0, 50 * 1000 * 1000 };
    ::nanosleep(&pause, nullptr);
  }
  return claim;
}

bool HasWriteAheadLog(const std::string& path) {
  struct stat info {};
  return ::stat((path + "-wal").c_str(), &info) == 0 && info.st_size > 0;
}

}  // namespace

Result<std::string> CatalogPathFrom(const char* xdgDataHome, const char* home, const char* passwdHome) {
  const auto absolute = [](const char* value) { return value != nullptr && value[0] == '/'; };
  const auto folder = [](std::string path, const char* below) {
    while (path.ends_with('/')) path.pop_back();
    return path + below;
  };
  std::string base;
  if (absolute(xdgDataHome)) {
    base = folder(xdgDataHome, "");
  } else if (absolute(home)) {
    base = folder(home, "/.local/share");
  } else if (absolute(passwdHome)) {
    base = folder(passwdHome, "/.local/share");
  } else {
    return Result<std::string>::Failure(
        "no home folder for the catalogue (neither XDG_DATA_HOME nor HOME is an absolute path, and the user has no "
        "home in the passwd file); name one with --db");
  }
  return base + "/velmarine/catalog.sqlite";
}

Result<std::string> DefaultCatalogPath() {
  const char* passwdHome = nullptr;
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    passwdHome = found->pw_dir;
  return CatalogPathFrom(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), passwdHome);
}

UpdateClaim::~UpdateClaim() {
  if (fd_ >= 0) ::close(fd_);
}

UpdateClaim& UpdateClaim::operator=(UpdateClaim&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool OpensReadOnly(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  const char* folder = parent.empty() ? "." : parent.c_str();
  return ::access(path.c_str(), W_OK) != 0 || ::access(folder, W_OK) != 0;
}

std::string DescribeDatabaseError(Connection& db, const std::string& path) {
  const int code = db.LastErrorCode() & 0xFF;
  const std::string why = db.LastError();
  switch (code) {
    case SQLITE_NOTADB: return path + " is not a Velmarine catalogue (not an SQLite database); it is left as it is";
    case SQLITE_CORRUPT: return path + " is damaged (" + why + "); it is left as it is";
    case SQLITE_FULL: return path + ": the disk is full (" + why + ")";
    case SQLITE_READONLY: return path + " cannot be written (" + why + ")";
    case SQLITE_BUSY: return path + " is in use by another update (" + why + ")";
    default: return path + ": " + why;
  }
}

Result<Catalog> Catalog::Open(const std::string& path, Access access, const UpdateWait& wait) {
  struct stat info {};
  bool created = false;
  if (::stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) return Result<Catalog>::Failure("cannot open " + path + ": " + std::strerror(errno));
    if (access == Access::Read)
      return Result<Catalog>::Failure("no catalogue at " + path + "; velmarine-cli catalog update makes one");
    if (Status s = CreateEmptyFile(path, created); !s) return s;
  } else if (!S_ISREG(info.st_mode)) {
    return Result<Catalog>::Failure(path + " is not a Velmarine catalogue (not a regular file)");
  }
  UpdateClaim claim;
  if (access == Access::Update) {
    Result<UpdateClaim> claimed = ClaimForUpdate(path, wait);
    if (!claimed) {
      if (created) ::unlink(path.c_str());  // only the empty file this call made
      return static_cast<const Status&>(claimed);
    }
    claim = std::move(*claimed);
  }
  const bool readOnly = access == Access::Read && OpensReadOnly(path);
  Result<Connection> opened =
      Connection::Open(path, readOnly ? Connection::Mode::ReadOnly : Connection::Mode::ReadWrite);
  if (!opened) return Result<Catalog>::Failure("cannot open " + path + ": " + opened.Error);
  Connection db = std::move(*opened);
  int version = 0;
  Status checked = created ? Status{} : CheckCatalogue(db, path, version);
  // SQLite reads a WAL catalogue it cannot write only with its shared-memory
  // file; where it can make none (read-only media), the file is read as
  // immutable, unless a log beside it holds changes the file lacks.
  if (!checked && readOnly && !HasWriteAheadLog(path)) {
    Result<Connection> immutable = Connection::Open(path, Connection::Mode::Immutable);
    if (immutable) {
      Status again = CheckCatalogue(*immutable, path, version);
      if (again) {
        db = std::move(*immutable);
        checked = std::move(again);
      }
    }
  }
  // An update checks every page before it writes one.
  if (checked && !created && access == Access::Update) checked = CheckPages(db, path);
  // A catalogue of an older Velmarine is brought up to this one's schema
  // first, whatever the access, when it can be written: each step is one
  // transaction. One that cannot be written is read as it is.
  if (checked && !created && !readOnly && version < kSchemaVersion) checked = Migrate(db, path);
  if (checked && access == Access::Update) {
    // An update writes its indexes from a page cache of up to 32 MB (its
    // writes land near the end of each index, so the cache need not grow
    // with the catalogue) and checkpoints every 64 MB of log: with SQLite's
    // defaults (2 MB, 4 MB) it spent most of its time writing the same pages again.
    checked = db.Execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA cache_size = -32768; "
                         "PRAGMA wal_autocheckpoint = 16384");
    if (!checked) checked = Described(db, path);
    if (checked) checked = Migrate(db, path);
  }
  // A reader keeps up to 16 MB of pages (SQLite's default is 2 MB): the
  // Find dialog searches again at each key, over the pages the last search read.
  if (checked && access == Access::Read) checked = db.Execute("PRAGMA cache_size = -16384");
  if (!checked) {
    if (created) ::unlink(path.c_str());  // only the empty file this call made
    return checked;
  }
  // One that cannot be written keeps its version; any other is this one's now.
  return Catalog(std::move(claim), std::move(db), path, readOnly, created || !readOnly ? kSchemaVersion : version);
}

}  // namespace velmarine::catalog
