#include "export/png_export.h"

#include <filesystem>
#include <system_error>

#include "disk/disk_loader.h"
#include "render/png_writer.h"

namespace velmarine {

std::string PngPathFor(const std::string& directory, const std::string& diskPath) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path.append(FileNamePart(diskPath));
  path.append(".png");
  return path;
}

PngExportResult ExportPngImages(Application& app, const std::vector<std::string>& diskPaths,
                                const std::string& directory) {
  PngExportResult result;
  std::error_code error;
  if (directory.empty()) {
    result.Error = "no target directory given";
    return result;
  }
  if (!std::filesystem::is_directory(directory, error)) {
    result.Error = directory + ": not a directory";
    return result;
  }

  for (const std::string& diskPath : diskPaths) {
    const LoadOutcome outcome = app.LoadDiskAt(diskPath);
    if (outcome != LoadOutcome::Loaded) {
      result.SkippedDisks.push_back({diskPath, std::string(DescribeOutcome(outcome))});
      continue;
    }
    app.RenderListing();
    const std::string pngPath = PngPathFor(directory, diskPath);
    const Status saved = SavePng(app.ListingBitmap, pngPath);
    if (saved.Ok())
      result.WrittenFiles.push_back({diskPath, pngPath});
    else
      result.FailedFiles.push_back({diskPath, pngPath, saved.Error});
  }
  return result;
}

}  // namespace velmarine
