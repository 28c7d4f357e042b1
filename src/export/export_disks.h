#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmarine::exporting {

// The disks an export works on, in order: a list nothing changes while the
// export runs, as the window keeps handling events. Made from a queue's
// Snapshot it shares the queue's paths instead of copying them.
class ExportDisks {
 public:
  ExportDisks() : disks_(std::make_shared<const std::vector<std::string>>()) {}
  ExportDisks(std::vector<std::string> disks)  // NOLINT(google-explicit-constructor): a list is a list of disks
      : disks_(std::make_shared<const std::vector<std::string>>(std::move(disks))) {}
  ExportDisks(std::initializer_list<std::string> disks)
      : disks_(std::make_shared<const std::vector<std::string>>(disks)) {}
  ExportDisks(std::shared_ptr<const std::vector<std::string>> snapshot)  // NOLINT(google-explicit-constructor)
      : disks_(snapshot ? std::move(snapshot) : std::make_shared<const std::vector<std::string>>()) {}

  const std::vector<std::string>& List() const { return *disks_; }

 private:
  std::shared_ptr<const std::vector<std::string>> disks_;
};

}  // namespace velmarine::exporting
