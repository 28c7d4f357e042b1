#pragma once

#include <string>
#include <vector>

#include "export/export_disks.h"
#include "export/export_loop.h"
#include "export/export_report.h"
#include "render/view_settings.h"

namespace velmarine::exporting {

// "<directory>/<file name of the disk with its extension>.png"; a directory
// that already ends in a separator gets no second one.
std::string PngPathFor(const std::string& directory, const std::string& diskPath);
// The same with " (<number>)" before ".png": "game.d64 (2).png".
std::string NumberedPngPathFor(const std::string& directory, const std::string& diskPath, int number);

// The file each disk's picture goes to, in the disks' order: PngPathFor, or
// NumberedPngPathFor with the first number free when an earlier disk of the
// list has the same file name (whether or not that disk loads, so that the
// names do not depend on the run). Decided for the whole list before any disk
// is read: a caller can check the run's other outputs against them.
std::vector<std::string> PngPathsFor(const std::string& directory, const std::vector<std::string>& disks);

// Writes one PNG of the rendered listing per disk into directory, in order,
// drawn in view. A file of the same name is replaced
// (safely: a failed save keeps it), unless it is one of the disks. A symbolic
// link of that name is replaced too, never the file it names, and reported
// in ReplacedLinks: the folder may be shared, and a link planted there must
// not lead a picture over another file. A disk the
// loader declines is skipped and reported, so no file shows another disk's
// listing. A disk whose file name an earlier disk of this export has is
// written under its numbered name (PngPathsFor) and reported in
// RenamedOutputs, so it does not replace that disk's picture. A file that
// cannot be written is reported in FailedOutputs and the export goes on,
// unless the storage failed (full, read-only, no access): then it stops there
// with Error set.
ExportReport ExportPngImages(const render::ViewSettings& view, ExportDisks disks, const std::string& directory,
                             const ExportProgress& progress = {});

}  // namespace velmarine::exporting
