#pragma once

#include <string>

#include "catalog/sqlite_handle.h"
#include "io/status.h"

namespace velmarine::catalog {

// The catalogue's schema version; older catalogues are migrated when opened,
// newer ones are refused and left as they are.
inline constexpr int kSchemaVersion = 2;
// "VLMC" in the SQLite header: a file without it is not a catalogue.
inline constexpr int kApplicationId = 0x564C4D43;

// Where the catalogue lives unless the user names one:
// $XDG_DATA_HOME/velmarine/catalog.sqlite, or ~/.local/share/... without it.
std::string DefaultCatalogPath();

// An open catalogue. Only an update creates it (and its folder) on first use
// and turns on WAL mode; reading writes nothing but the step that migrates a
// catalogue of an older Velmarine. A file that is not a Velmarine catalogue,
// a newer one or a damaged one is reported and never written.
class Catalog {
 public:
  enum class Access { Read, Update };
  static Result<Catalog> Open(const std::string& path, Access access);

  Connection& Db() { return db_; }
  const std::string& Path() const { return path_; }

 private:
  Catalog(Connection db, std::string path) : db_(std::move(db)), path_(std::move(path)) {}
  Connection db_;
  std::string path_;
};

// Says what an SQLite failure means for the user's catalogue ("damaged",
// "full disk", ...) beside SQLite's own words.
std::string DescribeDatabaseError(Connection& db, const std::string& path);

}  // namespace velmarine::catalog
