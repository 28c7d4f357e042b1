#include "export/export_loop.h"

#include <algorithm>
#include <span>

#include "disk/disk_loader.h"
#include "export/disk_files.h"

namespace velmarine {

namespace {

// The disks announced to the loader at a time: those of one archive among
// them are read in one pass of it, whatever their order.
constexpr std::size_t kAnnouncedRun = 256;

}  // namespace

ExportReport RunExport(Application& app, const std::vector<std::string>& disks, ExportSink& sink,
                       const ExportProgress& progress) {
  ExportReport report;
  report.QueuedDisks = static_cast<int>(disks.size());
  if (const std::string output = sink.OutputFile(); !output.empty()) {
    if (const std::string_view refusal = DiskFiles(disks).Refusal(output); !refusal.empty()) {
      report.Error = "cannot write " + output + ": " + std::string(refusal);
      return report;
    }
  }
  if (!sink.Begin(app, report)) return report;
  using Clock = std::chrono::steady_clock;
  const bool sinkNeedsPicture = sink.NeedsPicture();
  bool shownIsCurrent = true;  // the view shows the listing held
  Clock::time_point lastShown{};
  std::size_t taken = 0;
  for (std::size_t index = 0; index < disks.size() && report.Error.empty(); ++index) {
    const std::string& path = disks[index];
    if (index % kAnnouncedRun == 0)
      app.Loader.Expect(std::span(disks).subspan(index, std::min(kAnnouncedRun, disks.size() - index)));
    if (progress.BeforeDisk) progress.BeforeDisk(index, path);
    if (progress.Cancelled && progress.Cancelled()) {
      report.Cancelled = true;
      report.Error = "the export was cancelled";
      break;
    }
    const LoadOutcome outcome = app.LoadDiskAt(path);
    if (outcome != LoadOutcome::Loaded) {
      report.SkippedDisks.push_back({path, std::string(DescribeOutcome(outcome))});
      continue;
    }
    if (sinkNeedsPicture) {
      if (!app.RenderListing()) {
        report.SkippedDisks.push_back({path, "could not be drawn"});
        continue;
      }
    } else if (app.ViewEvents->ShowsPictures()) {
      shownIsCurrent = false;
      const Clock::time_point now = Clock::now();
      if (now - lastShown >= kShownPictureInterval) {
        shownIsCurrent = app.RenderListing();
        lastShown = now;
      }
    }
    ++taken;
    if (!app.Listing.ReadError.empty()) report.ReadErrors.push_back({path, app.Listing.ReadError});
    sink.Take(app, index, path, report);
  }
  if (!shownIsCurrent) app.RenderListing();
  if (taken == 0 && report.Error.empty())
    report.Error =
        disks.empty() ? "no disk to export, so nothing was written" : "no disk could be loaded, so nothing was written";
  sink.Finish(app, report);
  return report;
}

}  // namespace velmarine
