#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>

#include "catalog/sqlite_handle.h"
#include "io/status.h"

namespace velmarine::catalog {

// The catalogue's schema version; older catalogues are migrated when opened,
// newer ones are refused and left as they are.
inline constexpr int kSchemaVersion = 4;
// The first version that keeps each disk's health.
inline constexpr int kHealthSchemaVersion = 4;
// "VLMC" in the SQLite header: a file without it is not a catalogue.
inline constexpr int kApplicationId = 0x564C4D43;

// Where the catalogue lives unless the user names one, as the XDG rules
// say: $XDG_DATA_HOME/velmarine/catalog.sqlite when XDG_DATA_HOME is an
// absolute path, else under HOME/.local/share when HOME is one, else under
// the home folder of the user's passwd entry; failing all three, why not.
io::Result<std::string> DefaultCatalogPath();

// The same from the given values (the environment's and the passwd entry's;
// nullptr for one not set): the rules without the process's state.
io::Result<std::string> CatalogPathFrom(const char* xdgDataHome, const char* home, const char* passwdHome);

// Holds an update's claim on a catalogue file (an flock on the file itself,
// so a copy of the file carries none); released with the object.
class UpdateClaim {
 public:
  UpdateClaim() = default;
  explicit UpdateClaim(int fd) : fd_(fd) {}
  ~UpdateClaim();
  UpdateClaim(UpdateClaim&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UpdateClaim& operator=(UpdateClaim&& other) noexcept;
  UpdateClaim(const UpdateClaim&) = delete;
  UpdateClaim& operator=(const UpdateClaim&) = delete;

 private:
  int fd_ = -1;
};

// How an update waits for another update of the same catalogue.
struct UpdateWait {
  std::chrono::milliseconds Longest = std::chrono::minutes(10);
  // Called once when the update begins to wait.
  std::function<void()> Waiting;
};

// An open catalogue. Only an update creates it (and its folder) on first use
// and turns on WAL mode; reading writes nothing but the step that migrates a
// catalogue of an older Velmarine. A file that is not a Velmarine catalogue,
// a newer one or a damaged one (a schema version outside 1 to kSchemaVersion,
// tables other than its version's, pages SQLite's check finds damaged) is
// reported with the first reason found and never written.
//
// Updates take turns: one waits (at most UpdateWait::Longest) while another
// runs. A catalogue its reader cannot write (read-only media, another user's
// folder) is read without migrating it, as `sqlite3 -readonly` reads it, and
// without any file beside it when SQLite cannot make its shared-memory file.
class Catalog {
 public:
  enum class Access { Read, Update };
  static io::Result<Catalog> Open(const std::string& path, Access access, const UpdateWait& wait = {});

  Connection& Db() { return db_; }
  const std::string& Path() const { return path_; }
  // Opened to read only: the file or its folder cannot be written.
  bool ReadOnly() const { return readOnly_; }
  // The schema version of the catalogue as opened: kSchemaVersion, or an
  // older one read as it is (read only).
  int Version() const { return version_; }

 private:
  Catalog(UpdateClaim claim, Connection db, std::string path, bool readOnly, int version)
      : claim_(std::move(claim)), db_(std::move(db)), path_(std::move(path)), readOnly_(readOnly), version_(version) {}
  UpdateClaim claim_;  // released after the connection is closed
  Connection db_;
  std::string path_;
  bool readOnly_ = false;
  int version_ = kSchemaVersion;
};

// Whether a read of the catalogue at path opens it to read only: the file or
// its folder cannot be written by this user (checked as the kernel checks
// it, so a read-only mount or an immutable folder counts, for root too).
bool OpensReadOnly(const std::string& path);

// Says what an SQLite failure means for the user's catalogue ("damaged",
// "full disk", ...) beside SQLite's own words.
std::string DescribeDatabaseError(Connection& db, const std::string& path);

}  // namespace velmarine::catalog
