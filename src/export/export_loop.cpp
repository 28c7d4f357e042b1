#include "export/export_loop.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "disk/disk_loader.h"
#include "export/disk_files.h"

namespace velmarine {

namespace {

using Clock = std::chrono::steady_clock;

// Keeps what the application holds in step with the disks taken: the window
// hears of each as of a load, a view is shown one at most about 30 times a
// second, and the last disk taken is held at the end.
class HeldDisk {
 public:
  HeldDisk(Application& app, bool sinkNeedsPicture)
      : app_(app),
        hearsDisks_(app.DiskEvents != &NullDiskObserver()),
        showsPictures_(app.ViewEvents->ShowsPictures()),
        drawsAtEnd_(sinkNeedsPicture || showsPictures_) {}

  bool HearsDisks() const { return hearsDisks_; }
  // Set while a view waits for a listing to show: the next disk a thread
  // loads keeps it.
  std::atomic<bool>* ListingWanted() { return showsPictures_ ? &listingWanted_ : nullptr; }

  void Took(std::size_t position, const std::string& path, PreparedDisk& disk) {
    last_ = position;
    if (disk.Listing) {
      std::swap(app_.Listing, *disk.Listing);
      app_.CurrentDiskPath = path;
      held_ = position;
      drawn_ = false;
    }
    if (hearsDisks_) {
      app_.DiskEvents->HiddenTextChanged(disk.HiddenText);
      app_.DiskEvents->DiskShown(path, std::string(disk.ReadError()));
      app_.DiskEvents->PumpEvents();
    }
    if (!showsPictures_) return;
    if (disk.ListingWanted) waiting_ = false;
    const Clock::time_point now = Clock::now();
    if (now - lastShown_ < kShownPictureInterval) return;
    if (held_ == position) {
      drawn_ = app_.RenderListing();
      lastShown_ = now;
    } else if (!waiting_) {
      waiting_ = true;
      listingWanted_ = true;
    }
  }

  // Holds the last disk taken, drawn when the export draws or a view shows
  // pictures. Loaded again only when the work stopped within a run, whose
  // disks keep no listing.
  void Finish(const std::vector<std::string>& disks) {
    if (!last_) return;
    if (held_ != last_) {
      if (app_.LoadDiskAt(disks[*last_]) != LoadOutcome::Loaded) return;
      held_ = last_;
      drawn_ = false;
    }
    if (drawsAtEnd_ && !drawn_) drawn_ = app_.RenderListing();
  }

 private:
  Application& app_;
  bool hearsDisks_;
  bool showsPictures_;
  bool drawsAtEnd_;
  std::atomic<bool> listingWanted_{false};
  bool waiting_ = false;  // listingWanted_ was set and its disk is not taken yet
  Clock::time_point lastShown_{};
  std::optional<std::size_t> last_;  // the last disk taken
  std::optional<std::size_t> held_;  // the disk whose listing the application holds
  bool drawn_ = false;               // ListingBitmap shows it
};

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
  HeldDisk held(app, sink.NeedsPicture());
  DiskRunOptions options;
  options.Threads = progress.Threads;
  options.DisksPerRun = progress.DisksPerRun != 0 ? progress.DisksPerRun : sink.DisksPerRun();
  options.TypicalTextSize = sink.TypicalTextSize();
  options.Loader = &app.Loader;
  options.Archives = &app.Archives;
  options.KeepHiddenText = held.HearsDisks();
  options.KeepLastListing = true;
  options.ListingWanted = held.ListingWanted();

  std::size_t taken = 0;
  const auto take = [&](PreparedRun& run) {
    for (std::size_t i = 0; i < run.Disks.size(); ++i) {
      const std::size_t position = run.First + i;
      const std::string& path = disks[position];
      if (progress.BeforeDisk) progress.BeforeDisk(position, path);
      if (progress.Cancelled && progress.Cancelled()) {
        report.Cancelled = true;
        report.Error = "the export was cancelled";
        return false;
      }
      PreparedDisk& disk = run.Disks[i];
      if (!disk.Taken()) {
        report.SkippedDisks.push_back({path, disk.Outcome.Error});
        continue;
      }
      held.Took(position, path, disk);
      ++taken;
      if (const std::string_view readError = disk.ReadError(); !readError.empty())
        report.ReadErrors.push_back({path, std::string(readError)});
      sink.Take(app, position, path, disk, run.TextOf(i), report);
      if (!report.Error.empty()) return false;
    }
    return true;
  };
  const auto newPreparer = [&] { return sink.NewPreparer(app); };
  report.ArchivePasses = LoadInOrder(disks, options, newPreparer, take).ArchivePasses;
  held.Finish(disks);
  if (taken == 0 && report.Error.empty())
    report.Error =
        disks.empty() ? "no disk to export, so nothing was written" : "no disk could be loaded, so nothing was written";
  sink.Finish(app, report);
  return report;
}

}  // namespace velmarine
