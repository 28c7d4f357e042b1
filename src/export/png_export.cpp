#include "export/png_export.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "disk/disk_loader.h"
#include "export/disk_files.h"
#include "io/path_parts.h"
#include "io/safe_file_writer.h"
#include "render/png_writer.h"

namespace velmarine {

namespace {

// Saves each disk's picture into one directory.
class PngExportSink : public ExportSink {
 public:
  PngExportSink(std::string directory, const std::vector<std::string>& disks)
      : directory_(std::move(directory)), diskFiles_(disks) {}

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

  void Take(Application& app, std::size_t position, const std::string& diskPath, ExportReport& report) override {
    const std::string pngPath = FreePathFor(diskPath, report);
    if (const std::string_view refusal = diskFiles_.Refusal(pngPath); !refusal.empty()) {
      report.FailedOutputs.push_back({{diskPath}, pngPath, "cannot write " + pngPath + ": " + std::string(refusal)});
      return;
    }
    bool replacedLink = false;
    if (const Status saved = Save(app.ListingBitmap, pngPath, replacedLink); saved) {
      report.WrittenDisks.Add(position);
      report.WrittenFiles.push_back(pngPath);
      if (replacedLink) report.ReplacedLinks.push_back(pngPath);
    } else {
      report.FailedOutputs.push_back({{diskPath}, pngPath, saved.Error});
      // Every further file would fail alike: one report instead of one per disk.
      if (saved.StorageFailed()) report.Error = std::string("the export stopped: ") + std::strerror(saved.SystemError);
    }
  }

  void Finish(Application&, ExportReport&) override {}

 private:
  // The files are named by the export, not by the user: a link in the folder
  // is replaced, never followed, so it cannot lead the picture onto another file.
  Status Save(const Picture& picture, const std::string& pngPath, bool& replacedLink) {
    if (Status encoded = EncodePng(picture, PngLayout::Rgb, bytes_); !encoded)
      return Status::Failure("cannot save " + pngPath + ": " + encoded.Error);
    SafeFileWriter file;
    if (Status opened = file.Open(pngPath, SaveTarget::FolderEntry); !opened) return opened;
    file.Write(bytes_);
    replacedLink = file.ReplacesLink();
    return file.Commit();
  }

  // The disk's PNG name, numbered when an earlier disk of this export took it.
  std::string FreePathFor(const std::string& diskPath, ExportReport& report) {
    std::string path = PngPathFor(directory_, diskPath);
    for (int number = 2; !used_.insert(path).second; ++number) path = NumberedPngPathFor(directory_, diskPath, number);
    if (path != PngPathFor(directory_, diskPath)) report.RenamedOutputs.push_back({diskPath, path});
    return path;
  }

  std::string directory_;
  DiskFiles diskFiles_;
  std::unordered_set<std::string> used_;
  std::vector<std::uint8_t> bytes_;  // one picture's file; its room is reused
};

}  // namespace

std::string PngPathFor(const std::string& directory, const std::string& diskPath) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path.append(FileNamePart(diskPath));
  path.append(".png");
  return path;
}

std::string NumberedPngPathFor(const std::string& directory, const std::string& diskPath, int number) {
  std::string path = PngPathFor(directory, diskPath);
  path.insert(path.size() - 4, " (" + std::to_string(number) + ")");
  return path;
}

ExportReport ExportPngImages(Application& app, ExportDisks disks, const std::string& directory,
                             const ExportProgress& progress) {
  PngExportSink sink(directory, disks.List());
  return RunExport(app, disks.List(), sink, progress);
}

}  // namespace velmarine
