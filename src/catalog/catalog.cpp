#include "catalog/catalog.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace velmarine::catalog {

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
};

Status Migrate(Connection& db, int from) {
  for (int version = from; version < kSchemaVersion; ++version) {
    if (Status s = db.Execute("BEGIN IMMEDIATE"); !s) return s;
    Status step = db.Execute(kMigrations[version]);
    if (step) step = db.Execute("PRAGMA user_version = " + std::to_string(version + 1));
    if (step) step = db.Execute("PRAGMA application_id = " + std::to_string(kApplicationId));
    if (step) step = db.Execute("COMMIT");
    if (!step) {
      (void)db.Execute("ROLLBACK");
      return step;
    }
  }
  return {};
}

// Makes the file and its folder; a file that is there already is kept.
Status CreateEmptyFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return Status::Failure("cannot create " + path + ": " + std::strerror(errno), errno);
  ::close(fd);
  return {};
}

Status CheckCatalogue(Connection& db, const std::string& path, int& version) {
  const Result<std::int64_t> id = db.QueryInteger("PRAGMA application_id");
  if (!id) return Status::Failure(DescribeDatabaseError(db, path));
  const Result<std::int64_t> user = db.QueryInteger("PRAGMA user_version");
  if (!user) return Status::Failure(DescribeDatabaseError(db, path));
  if (*id != kApplicationId) return Status::Failure(path + " is not a Velmarine catalogue; it is left as it is");
  version = static_cast<int>(*user);
  if (version > kSchemaVersion)
    return Status::Failure(path + " is a catalogue of a newer Velmarine (version " + std::to_string(version) +
                           "; this one reads up to " + std::to_string(kSchemaVersion) + "); it is left as it is");
  // Reading the schema finds a damaged first page.
  if (!db.QueryInteger("SELECT count(*) FROM sqlite_schema")) return Status::Failure(DescribeDatabaseError(db, path));
  return {};
}

}  // namespace

std::string DefaultCatalogPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (data != nullptr && data[0] == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : "") + "/.local/share";
  }
  return base + "/velmarine/catalog.sqlite";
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

Result<Catalog> Catalog::Open(const std::string& path, Access access) {
  struct stat info {};
  bool created = false;
  if (::stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) return Result<Catalog>::Failure("cannot open " + path + ": " + std::strerror(errno));
    if (access == Access::Read)
      return Result<Catalog>::Failure("no catalogue at " + path + "; velmarine-cli catalog update makes one");
    if (Status s = CreateEmptyFile(path); !s) return s;
    created = true;
  } else if (!S_ISREG(info.st_mode)) {
    return Result<Catalog>::Failure(path + " is not a Velmarine catalogue (not a regular file)");
  }
  Result<Connection> opened = Connection::Open(path, false);
  if (!opened) return Result<Catalog>::Failure("cannot open " + path + ": " + opened.Error);
  Connection db = std::move(*opened);
  int version = 0;
  Status checked = created ? Status{} : CheckCatalogue(db, path, version);
  // A catalogue of an older Velmarine is brought up to this one's schema
  // first, whatever the access: the step is one transaction.
  if (checked && !created && version < kSchemaVersion) {
    checked = Migrate(db, version);
    if (!checked) checked = Status::Failure(DescribeDatabaseError(db, path));
    version = kSchemaVersion;
  }
  if (checked && access == Access::Update) {
    // An update writes its indexes from a page cache of up to 256 MB and
    // checkpoints every 64 MB of log: with SQLite's defaults (2 MB, 4 MB) it
    // spent most of its time writing the same pages again.
    checked = db.Execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA cache_size = -262144; "
                         "PRAGMA wal_autocheckpoint = 16384");
    if (checked) checked = Migrate(db, version);
    if (!checked) checked = Status::Failure(DescribeDatabaseError(db, path));
  }
  if (!checked) {
    if (created) ::unlink(path.c_str());  // only the empty file this call made
    return checked;
  }
  return Catalog(std::move(db), path);
}

}  // namespace velmarine::catalog
