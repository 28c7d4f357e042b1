#include "export/pdf_export.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "disk/disk_loader.h"
#include "export/sheet_image.h"
#include "io/path_parts.h"
#include "io/safe_file_writer.h"
#include "pdf/document.h"
#include "pdf/pdf_image_stream.h"
#include "reading/disk_runs.h"
#include "render/listing_renderer.h"
#include "text/program_texts.h"

namespace velmarine::exporting {

using disk::DirectoryListing;
using io::CheckCanSave;
using io::FileNamePart;
using io::Result;
using io::Status;
using pdf::kA4PageSize;
using pdf::PdfDocument;
using pdf::PdfImageEncoder;
using pdf::PdfImageStream;
using pdf::PdfLayout;
using pdf::PdfOrientation;
using pdf::PdfUnit;
using pdf::PdfZoom;
using reading::DiskPreparer;
using reading::NotDrawn;
using reading::PreparedDisk;
using reading::PreparedRun;
using reading::WorkerThreads;
using render::CaptionFont;
using render::GlyphImages;
using render::Picture;
using render::RenderListing;
using render::ViewSettings;
using text::CreatedByText;
using text::PdfCreatorText;

namespace {

namespace fs = std::filesystem;

// Where each sheet goes on its page, in millimetres from the top left; the
// width follows from the picture's proportions.
constexpr float kSheetLeftMm = 12;
constexpr float kSheetTopMm = 18;
constexpr float kSheetHeightMm = 270;

// The view the sheets' listings are drawn in: the caller's, at 1X under the PDF scale lock.
ViewSettings SheetView(ViewSettings view) {
  view.UseScale1x();
  view.PdfScaleLock = true;
  return view;
}

// A disk on a sheet: its position in the export's list, and its path for a failure's report.
struct SheetDisk {
  std::size_t Position = 0;
  std::string Path;
};

// A sheet on its way to its page: composed on the calling thread, then
// stored (its colours indexed, its pixels compressed) on a worker thread.
struct SheetInFlight {
  SheetImage Sheet;
  PdfImageStream Stream;
  Status Stored;
  int Number = 0;
  std::vector<SheetDisk> Disks;
  bool PageFollows = false;  // a further sheet comes after it, on a page of its own
  bool Done = false;         // stored; the slot's sheet is white again
};

// Stores full sheets on worker threads, each with one encoder (its
// compressor and buffers), and hands them back in the order they came, so
// the pages, and the file, come out as when each sheet is stored at once. A
// ring of four sheets in flight keeps memory flat for any number of sheets:
// the sheet after them is composed only once the oldest is placed.
class SheetStores {
 public:
  // Sheets in flight: enough to keep a few processors busy while the next
  // sheet is composed, and the same on every machine, so the disk an export
  // stops at does not depend on the processors.
  static constexpr std::size_t kInFlight = 4;

  explicit SheetStores(std::size_t threads) : slots_(kInFlight) {
    threads = std::clamp<std::size_t>(threads, 1, kInFlight);
    for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  }
  ~SheetStores() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }
  SheetStores(const SheetStores&) = delete;
  SheetStores& operator=(const SheetStores&) = delete;

  // The sheet being composed; its slot is free.
  SheetInFlight& Current() { return slots_[submitted_ % slots_.size()]; }
  // Whether the slot of the sheet after the current one is still in flight:
  // the oldest must then be placed first.
  bool Full() const { return submitted_ - placed_ == slots_.size(); }
  bool Empty() const { return submitted_ == placed_; }

  // Hands the current sheet to the workers; the next slot becomes current.
  void Submit() {
    {
      std::lock_guard lock(mutex_);
      ++submitted_;
    }
    changed_.notify_all();
  }

  // The oldest sheet in flight once it is stored (Empty() must be false).
  SheetInFlight& Oldest() {
    SheetInFlight& oldest = slots_[placed_ % slots_.size()];
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return oldest.Done; });
    return oldest;
  }
  // The oldest sheet placed (or dropped): its slot is free again.
  void Release() {
    SheetInFlight& oldest = slots_[placed_ % slots_.size()];
    oldest.Disks.clear();
    oldest.PageFollows = false;
    std::lock_guard lock(mutex_);
    oldest.Done = false;
    ++placed_;
  }

 private:
  void Work() {
    PdfImageEncoder encoder;  // this thread's compressor and buffers
    for (;;) {
      std::size_t job = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || taken_ < submitted_; });
        if (stopping_) return;
        job = taken_++;
      }
      SheetInFlight& slot = slots_[job % slots_.size()];
      try {
        const Picture& pixels = slot.Sheet.Pixels();
        slot.Stored = encoder.Encode(std::span<const std::uint8_t>(pixels.Data(), pixels.Stride() * pixels.Height()),
                                     pixels.Width(), pixels.Height(), slot.Stream);
        slot.Sheet.Clear();  // ready for the sheet that takes the slot next
      } catch (const std::exception& e) {
        slot.Stored = Status::Failure(std::string("cannot store the sheet: ") + e.what());
      }
      {
        std::lock_guard lock(mutex_);
        slot.Done = true;
      }
      changed_.notify_all();
    }
  }

  std::vector<SheetInFlight> slots_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  // Counts of sheets: handed to the workers, taken by a worker, placed.
  // submitted_ and taken_ change under the mutex; placed_ only on the calling thread.
  std::size_t submitted_ = 0;
  std::size_t taken_ = 0;
  std::size_t placed_ = 0;
  std::vector<std::thread> workers_;  // last: they end before what they use
};

// Embeds a stored sheet on the current page, or says why it could not.
Status PlaceSheet(PdfDocument& pdf, const SheetInFlight& sheet) {
  const std::string name = "sheet " + std::to_string(sheet.Number + 1);
  if (!sheet.Stored) return Status::Failure("cannot make " + name + ": " + sheet.Stored.Error);
  if (Status placed = pdf.PlaceImage(sheet.Stream, kSheetLeftMm, kSheetTopMm, 0, kSheetHeightMm); !placed)
    return Status::Failure("the PDF writer could not embed " + name + ": " + placed.Error);
  // The document cannot be completed where storage failed: no use making more sheets.
  return pdf.StreamStorageProblem();
}

// Draws each disk at 1X and fits it to the sheet, on a worker thread.
class SheetListingPreparer : public DiskPreparer {
 public:
  SheetListingPreparer(const ViewSettings& view, const GlyphImages& glyphs) : view_(view), glyphs_(glyphs) {}

  void Prepare(const std::string& path, const DirectoryListing& listing, PreparedRun&, PreparedDisk& disk) override {
    if (!RenderListing(path, listing, view_, glyphs_, picture_)) {
      disk.Outcome = NotDrawn();
      return;
    }
    disk.Drawn = FitListingToSheet(picture_);
  }

 private:
  ViewSettings view_;
  GlyphImages glyphs_;  // rescaled to the view's cells as drawing needs
  Picture picture_;     // its room is reused
};

// Composes the sheets, has them stored on worker threads, places each on its
// page in turn and saves the document, which is streamed into the output
// file as it grows.
class PdfExportSink : public ExportSink {
 public:
  PdfExportSink(const ViewSettings& view, const GlyphImages& glyphs, PdfDocument& pdf, CaptionFont& captionFont,
                std::string outputFile)
      : view_(SheetView(view)),
        glyphs_(glyphs),
        pdf_(pdf),
        captionFont_(captionFont),
        outputFile_(std::move(outputFile)) {}

  // Cut short (an exception from a progress callback): nothing of the file remains.
  ~PdfExportSink() override {
    sheets_.reset();
    if (begun_ && !finished_) pdf_.Abandon();
  }

  std::string OutputFile() const override { return outputFile_; }

  bool Begin(ExportReport& report) override {
    if (outputFile_.empty()) {
      report.Error = "no output file given";
      return false;
    }
    // Refused before any disk is loaded rather than after all the work.
    if (const Status named = PdfDocument::CheckFileName(outputFile_); !named) {
      report.Error = "cannot write " + outputFile_ + ": " + named.Error;
      return false;
    }
    // The document is saved beside its name; without that folder nothing can be written.
    fs::path directory = fs::path(outputFile_).parent_path();
    if (directory.empty()) directory = ".";
    std::error_code fsError;
    if (!fs::is_directory(directory, fsError)) {
      report.Error = "cannot write " + outputFile_ + ": " + directory.string() + " is not a directory";
      return false;
    }
    // A folder that cannot take the document is found now, not after every sheet was made.
    if (const Status writable = CheckCanSave(outputFile_); !writable) {
      report.Error = writable.Error;
      return false;
    }

    begun_ = true;
    Status begun = pdf_.CreateDocument(PdfOrientation::Portrait, PdfUnit::Millimetre, kA4PageSize);
    if (begun) begun = pdf_.StreamTo(outputFile_);
    if (begun) begun = pdf_.AddPage();
    if (!begun) {
      report.Error = "cannot begin the PDF: " + begun.Error;
      return false;
    }
    pdf_.SetCreator(PdfCreatorText());
    pdf_.SetFont("Arial", "", 10);
    pdf_.Cell(1, 1, kPdfPrintingNote);
    pdf_.Cell(1, 8, CreatedByText());
    pdf_.SetDisplayMode(PdfZoom::WholePage, PdfLayout::SinglePage);
    sheets_ = std::make_unique<SheetStores>(WorkerThreads());
    return true;
  }

  // Listings on their way to a sheet are small, but a few at a time go ahead.
  std::size_t DisksPerRun() const override { return kListingsPerRun; }

  std::unique_ptr<DiskPreparer> NewPreparer() const override {
    return std::make_unique<SheetListingPreparer>(view_, glyphs_);
  }

  void Take(std::size_t position, const std::string& path, PreparedDisk& disk, std::string_view,
            ExportReport& report) override {
    const Picture& copy = disk.Drawn;
    if (copy.Empty()) {
      report.SkippedDisks.push_back({path, "could not be drawn"});
      return;
    }
    if (sheets_->Current().Sheet.IsFullFor(copy.Height())) {
      Submit(true);
      // The oldest sheet goes to its page when its slot is wanted, whatever
      // the threads' speed, so an export that stops, stops at the same disk.
      if (sheets_->Full()) PlaceOldest(report);
      if (!report.Error.empty()) return;  // the export stops here
    }
    SheetInFlight& sheet = sheets_->Current();
    sheet.Sheet.Add(copy, FileNamePart(path), &captionFont_);
    sheet.Disks.push_back({position, path});
  }

  void Finish(ExportReport& report) override {
    if (report.Error.empty() && sheets_->Current().Sheet.HasListings()) Submit(false);
    while (!sheets_->Empty()) PlaceOldest(report);
    if (report.Error.empty()) {
      report.Pages = pdf_.PageCount();
      const Status saved = pdf_.Save(outputFile_);
      finished_ = true;
      if (saved)
        report.WrittenFiles.push_back(outputFile_);
      else
        report.Error = saved.Error;
    }
  }

 private:
  static constexpr std::size_t kListingsPerRun = 16;

  // Hands the sheet being composed to the workers.
  void Submit(bool pageFollows) {
    SheetInFlight& sheet = sheets_->Current();
    sheet.Number = sheetNumber_++;
    sheet.PageFollows = pageFollows;
    sheets_->Submit();
  }

  // Places the oldest sheet in flight on the current page, and begins the
  // next page when a sheet follows; once the export stopped, drops it.
  void PlaceOldest(ExportReport& report) {
    SheetInFlight& sheet = sheets_->Oldest();
    if (report.Error.empty()) {
      if (const Status placed = PlaceSheet(pdf_, sheet); placed) {
        for (const SheetDisk& disk : sheet.Disks) report.WrittenDisks.Add(disk.Position);
      } else {
        std::vector<std::string> paths;
        for (const SheetDisk& disk : sheet.Disks) paths.push_back(disk.Path);
        report.FailedOutputs.push_back({std::move(paths), outputFile_, placed.Error, sheet.Number});
        // The document would not fit where its sheets do not: no use making more of them.
        if (placed.StorageFailed()) report.Error = "the export stopped: " + placed.Error;
      }
      // A page that cannot begin fails the next placement.
      if (report.Error.empty() && sheet.PageFollows) (void)pdf_.AddPage();
    }
    sheets_->Release();
  }

  ViewSettings view_;
  const GlyphImages& glyphs_;
  PdfDocument& pdf_;
  CaptionFont& captionFont_;
  std::string outputFile_;
  bool begun_ = false;
  bool finished_ = false;
  int sheetNumber_ = 0;
  std::unique_ptr<SheetStores> sheets_;  // from Begin on
};

}  // namespace

ExportReport ExportPdf(const ViewSettings& view, PdfDocument& pdf, CaptionFont& captionFont, ExportDisks disks,
                       const std::string& outputFile, const ExportProgress& progress) {
  std::optional<GlyphImages> glyphs;
  PdfExportSink sink(view, GlyphsFor(progress, glyphs), pdf, captionFont, outputFile);
  return RunExport(disks.List(), sink, progress);
}

ExportReport ExportPdf(const ViewSettings& view, PdfDocument& pdf, ExportDisks disks, const std::string& outputFile,
                       const ExportProgress& progress) {
  Result<CaptionFont> font = CaptionFont::LoadRegular8();
  if (!font) {
    ExportReport report;
    report.QueuedDisks = static_cast<int>(disks.List().size());
    report.Error = font.Error;
    return report;
  }
  return ExportPdf(view, pdf, *font, std::move(disks), outputFile, progress);
}

}  // namespace velmarine::exporting
