#include "export/png_export.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_set>

#include "disk/disk_loader.h"
#include "export/disk_files.h"
#include "io/path_parts.h"
#include "io/safe_file_writer.h"
#include "render/listing_renderer.h"
#include "render/png_writer.h"

namespace velmarine::exporting {

using disk::DirectoryListing;
using io::FileHoldsBytes;
using io::FileNamePart;
using io::SafeFileWriter;
using io::SaveTarget;
using io::Status;
using reading::DiskPreparer;
using reading::NotDrawn;
using reading::PreparedDisk;
using reading::PreparedRun;
using reading::PreparedShortfall;
using render::GlyphImages;
using render::GlyphIndexes;
using render::PalettePicture;
using render::Picture;
using render::PngEncoder;
using render::PngLayout;
using render::RenderListing;
using render::RenderListingIndexes;
using render::ViewSettings;

namespace {

// Draws each disk and makes its PNG file, on a worker thread.
class PngPreparer : public DiskPreparer {
 public:
  PngPreparer(const ViewSettings& view, const GlyphImages& glyphs) : view_(view), glyphs_(glyphs) {}

  void Prepare(const std::string& path, const DirectoryListing& listing, PreparedRun&, PreparedDisk& disk) override {
    // A listing has a handful of colours: drawn as palette indexes, it goes
    // to the file with no pixel looked up by its colour.
    Status made;
    if (RenderListingIndexes(path, listing, view_, glyphs_, indexes_, indexed_)) {
      made = encoder_.Encode(indexed_, disk.Bytes);
    } else if (RenderListing(path, listing, view_, glyphs_, picture_)) {
      made = encoder_.Encode(picture_, PngLayout::FewestBits, disk.Bytes);
    } else {
      disk.Outcome = NotDrawn();
      return;
    }
    if (!made) disk.Outcome = Status::Failure(PreparedShortfall::NotMade, made.Error, made.SystemError);
  }

 private:
  ViewSettings view_;
  GlyphImages glyphs_;      // rescaled to the view's cells as drawing needs
  GlyphIndexes indexes_;    // the glyphs at the view's cell size, cut once
  PalettePicture indexed_;  // its room is reused
  Picture picture_;         // for glyphs of more colours than a palette holds
  PngEncoder encoder_;      // this worker's, with its buffers and compressors
};

// Saves each disk's picture into one directory.
class PngExportSink : public ExportSink {
 public:
  PngExportSink(const ViewSettings& view, const GlyphImages& glyphs, std::string directory,
                const std::vector<std::string>& disks)
      : view_(view),
        glyphs_(glyphs),
        directory_(std::move(directory)),
        paths_(PngPathsFor(directory_, disks)),
        diskFiles_(disks) {}

  bool Begin(ExportReport& report) override {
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

  // Pictures are large: a few at a time go ahead to be saved.
  std::size_t DisksPerRun() const override { return kPicturesPerRun; }

  std::unique_ptr<DiskPreparer> NewPreparer() const override { return std::make_unique<PngPreparer>(view_, glyphs_); }

  void Take(std::size_t position, const std::string& diskPath, PreparedDisk& disk, std::string_view,
            ExportReport& report) override {
    const std::string& pngPath = paths_[position];
    if (pngPath != PngPathFor(directory_, diskPath)) report.RenamedOutputs.push_back({diskPath, pngPath});
    if (const std::string_view refusal = diskFiles_.Refusal(pngPath); !refusal.empty()) {
      report.FailedOutputs.push_back({{diskPath}, pngPath, "cannot write " + pngPath + ": " + std::string(refusal)});
      return;
    }
    bool replacedLink = false;
    if (const Status saved = Save(disk, pngPath, replacedLink); saved) {
      report.WrittenDisks.Add(position);
      report.WrittenFiles.push_back(pngPath);
      if (replacedLink) report.ReplacedLinks.push_back(pngPath);
    } else {
      report.FailedOutputs.push_back({{diskPath}, pngPath, saved.Error});
      // Every further file would fail alike: one report instead of one per disk.
      if (saved.StorageFailed()) report.Error = std::string("the export stopped: ") + std::strerror(saved.SystemError);
    }
  }

  void Finish(ExportReport&) override {}

 private:
  // The files are named by the export, not by the user: a link in the folder
  // is replaced, never followed, so it cannot lead the picture onto another file.
  Status Save(const PreparedDisk& disk, const std::string& pngPath, bool& replacedLink) {
    if (disk.Outcome.Is(PreparedShortfall::NotMade))
      return Status::Failure("cannot save " + pngPath + ": " + disk.Outcome.Error);
    // A picture the folder holds already, byte for byte, is left as it is:
    // an export over its earlier pictures writes only those that changed
    // (replacing a file costs the file system far more than writing a new one).
    if (FileHoldsBytes(pngPath, disk.Bytes)) return {};
    SafeFileWriter file;
    if (Status opened = file.Open(pngPath, SaveTarget::FolderEntry); !opened) return opened;
    file.Write(disk.Bytes);
    replacedLink = file.ReplacesLink();
    return file.Commit();
  }

  ViewSettings view_;
  const GlyphImages& glyphs_;
  std::string directory_;
  std::vector<std::string> paths_;  // each disk's, by its position
  DiskFiles diskFiles_;
  static constexpr std::size_t kPicturesPerRun = 8;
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

std::vector<std::string> PngPathsFor(const std::string& directory, const std::vector<std::string>& disks) {
  std::vector<std::string> paths;
  paths.reserve(disks.size());
  std::unordered_set<std::string> used;
  for (const std::string& disk : disks) {
    std::string path = PngPathFor(directory, disk);
    for (int number = 2; !used.insert(path).second; ++number) path = NumberedPngPathFor(directory, disk, number);
    paths.push_back(std::move(path));
  }
  return paths;
}

ExportReport ExportPngImages(const ViewSettings& view, ExportDisks disks, const std::string& directory,
                             const ExportProgress& progress) {
  std::optional<GlyphImages> glyphs;
  PngExportSink sink(view, GlyphsFor(progress, glyphs), directory, disks.List());
  return RunExport(disks.List(), sink, progress);
}

}  // namespace velmarine::exporting
