#include "export/export_loop.h"

#include <sys/stat.h>

#include "disk/disk_loader.h"
#include "export/disk_files.h"

namespace velmarine::exporting {

using disk::FileIdentity;
using disk::LoadOutcome;
using reading::DiskRunOptions;
using reading::LoadInOrder;
using reading::PreparedDisk;
using reading::PreparedRun;
using render::GlyphImages;
using render::LoadGlyphImages;

const GlyphImages& GlyphsFor(const ExportProgress& progress, std::optional<GlyphImages>& held) {
  if (progress.Glyphs != nullptr) return *progress.Glyphs;
  if (!held) held.emplace(LoadGlyphImages());
  return *held;
}

ExportReport RunExport(const std::vector<std::string>& disks, ExportSink& sink, const ExportProgress& progress) {
  ExportReport report;
  report.QueuedDisks = static_cast<int>(disks.size());
  // The output's file, looked up once; each disk is compared with it as the
  // loader opens it, so no disk is looked up twice.
  const std::string output = sink.OutputFile();
  std::optional<FileIdentity> outputFile;
  if (struct stat st{}; !output.empty() && ::stat(output.c_str(), &st) == 0) {
    outputFile = FileIdentity{st.st_dev, st.st_ino};
    if (const std::string_view refusal = DiskFiles(disks).ArchiveRefusal(output); !refusal.empty()) {
      report.Error = "cannot write " + output + ": " + std::string(refusal);
      return report;
    }
  }
  if (!sink.Begin(report)) return report;
  ExportListener* listener = progress.Listener;
  DiskRunOptions options;
  options.Threads = progress.Threads;
  options.DisksPerRun = progress.DisksPerRun != 0 ? progress.DisksPerRun : sink.DisksPerRun();
  options.TypicalTextSize = sink.TypicalTextSize();
  options.Loader = progress.Loader;
  options.Archives = progress.Archives;
  options.KeepHiddenText = listener != nullptr && listener->WantsHiddenText();
  options.KeepLastListing = listener != nullptr;
  options.ListingWanted = listener != nullptr ? listener->ListingWanted() : nullptr;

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
      if (outputFile && disk.File == outputFile) {
        report.Error = "cannot write " + output + ": " + std::string(kOutputIsADisk);
        return false;
      }
      if (progress.StopAtFolders && disk.Declined() == LoadOutcome::IsDirectory) {
        report.FolderAt = position;
        report.Error = path + " is a folder";
        return false;
      }
      if (!disk.Taken()) {
        report.SkippedDisks.push_back({path, disk.Outcome.Error});
        continue;
      }
      if (listener != nullptr) listener->Took(position, path, disk);
      ++taken;
      if (const std::string_view readError = disk.ReadError(); !readError.empty())
        report.ReadErrors.push_back({path, std::string(readError)});
      sink.Take(position, path, disk, run.TextOf(i), report);
      if (!report.Error.empty()) return false;
    }
    return true;
  };
  const auto newPreparer = [&] { return sink.NewPreparer(); };
  report.ArchivePasses = LoadInOrder(disks, options, newPreparer, take).ArchivePasses;
  if (listener != nullptr) listener->Finished(disks);
  if (taken == 0 && report.Error.empty())
    report.Error =
        disks.empty() ? "no disk to export, so nothing was written" : "no disk could be loaded, so nothing was written";
  sink.Finish(report);
  return report;
}

}  // namespace velmarine::exporting
