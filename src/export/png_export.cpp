#include "export/png_export.h"

#include <filesystem>
#include <system_error>

#include "disk/disk_loader.h"
#include "render/png_writer.h"

namespace velmarine {

namespace {

// Saves each disk's picture into one directory.
class PngExportSink : public ExportSink {
 public:
  explicit PngExportSink(std::string directory) : directory_(std::move(directory)) {}

  bool Begin(Application&, ExportReport& report) override {
    std::error_code error;
    if (directory_.empty()) {
      report.Error = "no target directory given";
      return false;
    }
    if (!std::filesystem::is_directory(directory_, error)) {
      report.Error = directory_ + ": not a directory";
      return false;
    }
    return true;
  }

  void Take(Application& app, const std::string& diskPath, ExportReport& report) override {
    const std::string pngPath = PngPathFor(directory_, diskPath);
    if (const Status saved = SavePng(app.ListingBitmap, pngPath); saved) {
      report.WrittenDisks.push_back(diskPath);
      report.WrittenFiles.push_back(pngPath);
    } else {
      report.FailedOutputs.push_back({{diskPath}, pngPath, saved.Error});
    }
  }

  void Finish(Application&, ExportReport&) override {}

 private:
  std::string directory_;
};

}  // namespace

std::string PngPathFor(const std::string& directory, const std::string& diskPath) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path.append(FileNamePart(diskPath));
  path.append(".png");
  return path;
}

ExportReport ExportPngImages(Application& app, std::vector<std::string> diskPaths, const std::string& directory,
                             const ExportProgress& progress) {
  PngExportSink sink(directory);
  return RunExport(app, diskPaths, sink, progress);
}

}  // namespace velmarine
