#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include "catalog/catalog.h"
#include "io/status.h"

namespace velmarine::cli {

// Where a test build of the tool looks in on `catalog update` (to bound its
// wait, to make its disk full, to hold it at a known point); the shipped
// tool passes none. Every call comes from the update's own thread.
class CatalogUpdateProbe {
 public:
  virtual ~CatalogUpdateProbe() = default;
  // How long the update waits for another update of the same catalogue
  // (ten minutes when none is given).
  virtual std::optional<std::chrono::milliseconds> LongestWait() { return std::nullopt; }
  // Once the catalogue is open, before any disk is read; a failure ends the
  // update with its message.
  virtual io::Status CatalogueOpened(catalog::Catalog& /*catalog*/) { return {}; }
  // After each disk written: how many this run, and how many of them are committed.
  virtual void DiskWritten(std::size_t /*written*/, std::size_t /*committed*/) {}
};

}  // namespace velmarine::cli
