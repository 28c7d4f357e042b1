#include "export/export_loop.h"

#include "disk/disk_loader.h"

namespace velmarine {

ExportReport RunExport(Application& app, const std::vector<std::string>& disks, ExportSink& sink,
                       const ExportProgress& progress) {
  ExportReport report;
  report.QueuedDisks = static_cast<int>(disks.size());
  if (!sink.Begin(app, report)) return report;
  for (std::size_t index = 0; index < disks.size(); ++index) {
    const std::string& path = disks[index];
    if (progress.BeforeDisk) progress.BeforeDisk(index, path);
    const LoadOutcome outcome = app.LoadDiskAt(path);
    if (outcome != LoadOutcome::Loaded) {
      report.SkippedDisks.push_back({path, std::string(DescribeOutcome(outcome))});
      continue;
    }
    if (!app.RenderListing()) {
      report.SkippedDisks.push_back({path, "could not be drawn"});
      continue;
    }
    sink.Take(app, path, report);
  }
  sink.Finish(app, report);
  return report;
}

}  // namespace velmarine
