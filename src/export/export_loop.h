#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "export/export_report.h"

namespace velmarine {

// Notifications during an export, all optional.
struct ExportProgress {
  // Before each disk, with its index in the export's list: the window drains
  // its pending events here so that it keeps repainting. The list is the
  // export's own copy, so nothing done here changes what is exported.
  std::function<void(std::size_t index, const std::string& diskPath)> BeforeDisk;
  // PDF: after a sheet was saved as its temporary PNG, before it is embedded
  // and removed again.
  std::function<void(int sheetNumber, const std::string& temporaryPng)> SheetSaved;
};

// What one export does with the disks the loop hands it.
class ExportSink {
 public:
  virtual ~ExportSink() = default;
  // Before any disk is loaded. False (with report.Error set) ends the export there.
  virtual bool Begin(Application& app, ExportReport& report) = 0;
  // The disk is loaded into app.Listing and drawn into app.ListingBitmap.
  virtual void Take(Application& app, const std::string& diskPath, ExportReport& report) = 0;
  // After the last disk: completes the output.
  virtual void Finish(Application& app, ExportReport& report) = 0;
};

// The export loop. Each disk of disks, in order, is loaded and drawn with the
// view options in force (so a window shows it) and handed to the sink; a disk
// the loader declines is skipped with its reason, and CurrentDiskPath then
// stays on the disk whose listing is held. disks is a snapshot: the caller
// passes a list that nothing else changes while the loop runs.
ExportReport RunExport(Application& app, const std::vector<std::string>& disks, ExportSink& sink,
                       const ExportProgress& progress = {});

}  // namespace velmarine
