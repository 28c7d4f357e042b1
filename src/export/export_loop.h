#pragma once

#include <chrono>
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
  // its pending events here so that it keeps repainting. The list is a
  // snapshot the queue does not change, so nothing done here changes what
  // is exported.
  std::function<void(std::size_t index, const std::string& diskPath)> BeforeDisk;
  // PDF: after a sheet was saved as its temporary PNG, before it is embedded
  // and removed again.
  std::function<void(int sheetNumber, const std::string& temporaryPng)> SheetSaved;
  // Asked before each disk, after BeforeDisk: true stops the export there,
  // with the disks before it done. The report is then Cancelled and has Error
  // set, so a TXT, CSV or PDF export writes nothing and keeps an earlier file.
  std::function<bool()> Cancelled;
};

// What one export does with the disks the loop hands it.
class ExportSink {
 public:
  virtual ~ExportSink() = default;
  // The one file the export writes (TXT, CSV, PDF); empty when it writes many.
  virtual std::string OutputFile() const { return {}; }
  // Before any disk is loaded. False (with report.Error set) ends the export there.
  virtual bool Begin(Application& app, ExportReport& report) = 0;
  // Whether Take reads app.ListingBitmap; the text exports read the listing only.
  virtual bool NeedsPicture() const { return true; }
  // The disk at `position` in the export's list is loaded into app.Listing
  // and, when NeedsPicture, drawn into app.ListingBitmap.
  // Setting report.Error ends the export after this disk (no space left, say).
  virtual void Take(Application& app, std::size_t position, const std::string& diskPath, ExportReport& report) = 0;
  // After the last disk: completes the output, or, when report.Error is set,
  // writes nothing and leaves an earlier file as it was.
  virtual void Finish(Application& app, ExportReport& report) = 0;
};

// The export loop. Each disk of disks, in order, is loaded, drawn with the
// view options in force when the sink needs the picture, and handed to the
// sink; a disk the loader declines is skipped with its reason, and
// CurrentDiskPath then stays on the disk whose listing is held. For a sink
// that needs no picture, disks are drawn only for a view that shows them
// (app.ViewEvents), at most about 30 a second, and the last disk loaded is
// drawn at the end, so the view is left showing the current listing. disks
// is a snapshot: the caller passes a list that nothing else changes while the
// loop runs.
//
// Refused before any work: an output file that is one of the disks, or an
// archive they come from (also through a link). An export that could load no disk at all ends with Error
// set, so that it writes nothing instead of an empty document over an earlier
// one. Also ends early when the sink sets Error.
ExportReport RunExport(Application& app, const std::vector<std::string>& disks, ExportSink& sink,
                       const ExportProgress& progress = {});

// The least time between two pictures a view is shown while a text export runs.
inline constexpr std::chrono::milliseconds kShownPictureInterval{33};

}  // namespace velmarine
