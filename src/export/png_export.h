#pragma once

#include <string>
#include <vector>

#include "app/application.h"
#include "export/text_export.h"

namespace velmarine {

// What a PNG export did, disk by disk.
struct PngExportResult {
  struct Written {
    std::string DiskPath;
    std::string PngPath;
  };
  using Skipped = ExportResult::Skipped;  // the loader declined the disk; nothing was written for it
  struct Failed {  // the disk was rendered but its file could not be written
    std::string DiskPath;
    std::string PngPath;
    std::string Reason;
  };

  std::vector<Written> WrittenFiles;
  std::vector<Skipped> SkippedDisks;
  std::vector<Failed> FailedFiles;
  std::string Error;  // set when the export could not start at all (e.g. no such directory)

  bool Complete() const { return Error.empty() && SkippedDisks.empty() && FailedFiles.empty(); }
};

// "<directory>/<file name of the disk with its extension>.png"; a directory
// that already ends in a separator gets no second one.
std::string PngPathFor(const std::string& directory, const std::string& diskPath);

// Writes one PNG of the rendered listing per disk into directory, in order,
// with the view options in force: for each disk sets CurrentDiskPath, loads,
// renders and saves the ListingBitmap. A file of the same name is replaced. A
// disk the loader declines is skipped and reported, so no file shows another
// disk's listing; CurrentDiskPath then stays on the disk whose listing is held.
PngExportResult ExportPngImages(Application& app, const std::vector<std::string>& diskPaths,
                                const std::string& directory);

}  // namespace velmarine
