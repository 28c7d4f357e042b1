#include "export/pdf_export.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "disk/disk_loader.h"
#include "export/sheet_image.h"
#include "render/png_writer.h"

namespace velmarine {

namespace {

namespace fs = std::filesystem;

// Where each sheet goes on its page, in millimetres from the top left; the
// width follows from the picture's proportions.
constexpr float kSheetLeftMm = 12;
constexpr float kSheetTopMm = 18;
constexpr float kSheetHeightMm = 270;

// Sets the PDF scale lock for the export and puts back what was there.
class ScaleLock {
 public:
  explicit ScaleLock(ViewSettings& view) : view_(view), previous_(view.PdfScaleLock) { view_.PdfScaleLock = true; }
  ~ScaleLock() { view_.PdfScaleLock = previous_; }
  ScaleLock(const ScaleLock&) = delete;
  ScaleLock& operator=(const ScaleLock&) = delete;

 private:
  ViewSettings& view_;
  bool previous_;
};

// A sheet's temporary PNG beside the output file, removed when this goes out
// of scope, whatever happened in between. The name is claimed by creating the
// file exclusively, so a user's file that happens to carry it is never
// overwritten or deleted: a unique name is taken instead.
class TemporarySheetFile {
 public:
  TemporarySheetFile() = default;
  ~TemporarySheetFile() { Remove(); }
  TemporarySheetFile(const TemporarySheetFile&) = delete;
  TemporarySheetFile& operator=(const TemporarySheetFile&) = delete;

  // Claims directory/<stem>.png, or directory/<stem>-XXXXXX.png when that is taken.
  bool Claim(const fs::path& directory, const std::string& stem, std::string& error) {
    const std::string preferred = (directory / (stem + ".png")).string();
    int fd = ::open(preferred.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      path_ = preferred;
      return true;
    }
    if (errno != EEXIST) {
      error = "cannot create " + preferred + ": " + std::strerror(errno);
      return false;
    }
    std::string pattern = (directory / (stem + "-XXXXXX.png")).string();
    fd = ::mkstemps(pattern.data(), 4);
    if (fd < 0) {
      error = "cannot create a temporary file in " + directory.string() + ": " + std::strerror(errno);
      return false;
    }
    ::close(fd);
    path_ = pattern;
    return true;
  }

  const std::string& Path() const { return path_; }

  void Remove() {
    if (path_.empty()) return;
    ::unlink(path_.c_str());
    path_.clear();
  }

 private:
  std::string path_;
};

bool IsWriteFailure(std::int32_t code) {
  return code == pdf_error::kFileNameNotCorrect || code == pdf_error::kCreatingFile ||
         code == pdf_error::kOutOfMemory;
}

std::string WriterError(std::int32_t code) {
  const std::string_view text = PdfDocument::errorText(code);
  return text.empty() ? "error " + std::to_string(code) : std::string(text);
}

// Everything one export run needs to place its sheets.
class SheetPlacer {
 public:
  SheetPlacer(PdfDocument& pdf, fs::path directory, int pauseMilliseconds, const PdfExportProgress& progress)
      : pdf_(pdf), directory_(std::move(directory)), pauseMilliseconds_(pauseMilliseconds), progress_(progress) {}

  // Saves the sheet as a temporary PNG, embeds it on the current page and
  // removes the file. Returns false with the reason when any step fails.
  bool Place(const SheetImage& sheet, int sheetNumber, const std::string& stem, std::string& reason) {
    TemporarySheetFile file;
    if (!file.Claim(directory_, stem, reason)) return false;
    if (const Status saved = SavePng(sheet.Pixels(), file.Path()); !saved) {
      reason = saved.Error;
      return false;
    }
    if (progress_.SheetSaved) progress_.SheetSaved(sheetNumber, file.Path());
    if (pauseMilliseconds_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMilliseconds_));

    // The writer reports nothing itself: a placement that did not register
    // the picture, or that set a new error, did not embed it.
    const std::size_t imagesBefore = pdf_.images().size();
    const std::int32_t codeBefore = pdf_.errorCode();
    pdf_.placeImage(file.Path(), kSheetLeftMm, kSheetTopMm, 0, kSheetHeightMm, 0);
    if (pdf_.images().size() != imagesBefore + 1 || pdf_.errorCode() != codeBefore) {
      reason = "the PDF writer could not embed " + file.Path() + ": " + WriterError(pdf_.errorCode());
      return false;
    }
    return true;
  }

 private:
  PdfDocument& pdf_;
  fs::path directory_;
  int pauseMilliseconds_;
  const PdfExportProgress& progress_;
};

}  // namespace

PdfExportResult ExportPdf(Application& app, PdfDocument& pdf, CaptionFont& captionFont,
                          const std::vector<std::string>& diskPaths, const std::string& outputFile,
                          int pauseMilliseconds, const PdfExportProgress& progress) {
  PdfExportResult result;
  result.QueuedDisks = static_cast<int>(diskPaths.size());
  if (outputFile.empty()) {
    result.Error = "no output file given";
    return result;
  }
  // Refused before any disk is loaded rather than after all the work.
  if (!PdfDocument::isValidFileName(outputFile)) {
    result.Error = "cannot write " + outputFile + ": " + WriterError(15);
    return result;
  }
  // The sheets pass through the output file's directory; without it nothing can be written.
  fs::path directory = fs::path(outputFile).parent_path();
  if (directory.empty()) directory = ".";
  std::error_code fsError;
  if (!fs::is_directory(directory, fsError)) {
    result.Error = "cannot write " + outputFile + ": " + directory.string() + " is not a directory";
    return result;
  }

  ScaleLock scaleLock(app.View);
  if (pdf.createDocument("P", "mm", "595.28,841.89") == 0 || pdf.addPage() == 0) {
    result.Error = "cannot begin the PDF: " + WriterError(pdf.errorCode());
    return result;
  }
  pdf.setCreator(PdfCreatorText());
  pdf.setFont("Arial", "", 10);
  pdf.cell(1, 1, kPdfPrintingNote, 0, 0, "", 0, 0);
  pdf.cell(1, 8, CreatedByText(), 0, 0, "", 0, 0);
  pdf.setDisplayMode(-1, "/SinglePage");

  SheetImage sheet;
  int sheetNumber = 0;
  std::vector<std::string> disksOnSheet;
  SheetPlacer placer(pdf, directory, pauseMilliseconds, progress);
  const auto placeSheet = [&](const std::string& stem) {
    std::string reason;
    if (placer.Place(sheet, sheetNumber, stem, reason)) {
      result.WrittenDisks.insert(result.WrittenDisks.end(), disksOnSheet.begin(), disksOnSheet.end());
    } else {
      result.FailedSheets.push_back({sheetNumber, disksOnSheet, reason});
    }
    disksOnSheet.clear();
  };

  app.View.UseScale1x();  // and it stays so after the export
  // The queue is read again before each disk.
  for (std::size_t index = 0; index < diskPaths.size(); ++index) {
    if (progress.BeforeDisk) progress.BeforeDisk(index, diskPaths[index]);
    if (index >= diskPaths.size()) break;
    const std::string path = diskPaths[index];

    const LoadOutcome outcome = app.LoadDiskAt(path);
    if (outcome != LoadOutcome::Loaded) {
      result.SkippedDisks.push_back({path, std::string(DescribeOutcome(outcome))});
      continue;
    }
    if (!app.RenderListing()) {
      result.SkippedDisks.push_back({path, "could not be drawn"});
      continue;
    }
    const Picture copy = FitListingToSheet(app.ListingBitmap);
    if (copy.Empty()) {
      result.SkippedDisks.push_back({path, "could not be drawn"});
      continue;
    }

    if (sheet.IsFullFor(copy.Height())) {
      placeSheet("temp" + std::to_string(sheetNumber));
      pdf.addPage();
      sheet.Clear();
      ++sheetNumber;
    }
    sheet.Add(copy, FileNamePart(path), &captionFont);
    disksOnSheet.push_back(path);
  }
  if (sheet.HasListings()) placeSheet("temp");
  result.QueuedDisks = static_cast<int>(diskPaths.size());
  result.Pages = pdf.pageCount();

  pdf.save(outputFile);
  if (IsWriteFailure(pdf.errorCode()))
    result.Error = "cannot write " + outputFile + ": " + WriterError(pdf.errorCode());
  return result;
}

PdfExportResult ExportPdf(Application& app, PdfDocument& pdf, const std::vector<std::string>& diskPaths,
                          const std::string& outputFile, int pauseMilliseconds, const PdfExportProgress& progress) {
  std::string error;
  std::optional<CaptionFont> font = CaptionFont::LoadRegular8(&error);
  if (!font) {
    PdfExportResult result;
    result.QueuedDisks = static_cast<int>(diskPaths.size());
    result.Error = error;
    return result;
  }
  return ExportPdf(app, pdf, *font, diskPaths, outputFile, pauseMilliseconds, progress);
}

}  // namespace velmarine
