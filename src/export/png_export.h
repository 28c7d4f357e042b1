#pragma once

#include <string>
#include <vector>

#include "app/application.h"
#include "export/export_loop.h"
#include "export/export_report.h"

namespace velmarine {

// "<directory>/<file name of the disk with its extension>.png"; a directory
// that already ends in a separator gets no second one.
std::string PngPathFor(const std::string& directory, const std::string& diskPath);

// Writes one PNG of the rendered listing per disk into directory, in order,
// with the view options in force: for each disk sets CurrentDiskPath, loads,
// renders and saves the ListingBitmap. A file of the same name is replaced
// (safely: a failed save keeps it). A disk the loader declines is skipped and
// reported, so no file shows another disk's listing; a file that cannot be
// written is reported in FailedOutputs and the export goes on.
ExportReport ExportPngImages(Application& app, std::vector<std::string> diskPaths, const std::string& directory,
                             const ExportProgress& progress = {});

}  // namespace velmarine
