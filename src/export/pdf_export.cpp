#include "export/pdf_export.h"

#include <array>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <system_error>

#include "disk/disk_loader.h"
#include "export/sheet_image.h"
#include "io/path_parts.h"
#include "io/safe_file_writer.h"
#include "pdf/document.h"
#include "render/listing_renderer.h"
#include "render/png_writer.h"
#include "text/program_texts.h"

namespace velmarine::exporting {

using disk::DirectoryListing;
using io::CheckCanSave;
using io::FileNamePart;
using io::Result;
using io::Status;
using pdf::kA4PageSize;
using pdf::PdfDocument;
using pdf::PdfLayout;
using pdf::PdfOrientation;
using pdf::PdfUnit;
using pdf::PdfZoom;
using reading::DiskPreparer;
using reading::NotDrawn;
using reading::PreparedDisk;
using reading::PreparedRun;
using render::CaptionFont;
using render::GlyphImages;
using render::Picture;
using render::PngEncoder;
using render::PngLayout;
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

// A sheet's PNG file image, or why it could not be made.
struct EncodedSheet {
  Status Encoded;
  std::vector<std::uint8_t> Png;
};

// Exact, and several times smaller than 24-bit RGB for the sheets' few colours.
EncodedSheet EncodeSheet(PngEncoder& encoder, const Picture& pixels) {
  EncodedSheet sheet;
  sheet.Encoded = encoder.Encode(pixels, PngLayout::FewestBits, sheet.Png);
  return sheet;
}

// Embeds an encoded sheet on the current page, or says why it could not.
Status PlaceSheet(PdfDocument& pdf, const EncodedSheet& sheet, int sheetNumber) {
  const std::string name = "sheet " + std::to_string(sheetNumber + 1);
  if (!sheet.Encoded) return Status::Failure("cannot make " + name + ": " + sheet.Encoded.Error);
  if (Status placed = pdf.PlaceImage(sheet.Png, kSheetLeftMm, kSheetTopMm, 0, kSheetHeightMm); !placed)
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

// Composes the sheets, places each on its page and saves the document.
//
// Full sheets are encoded on other threads while the next ones are composed,
// up to kSheetsInFlight at once; each is placed on its page in turn once it
// is done, when a sheet needs its encoder again or the export ends, so the
// pages, and the file, come out as when each sheet is placed at once. The
// document is streamed into the output file as it grows.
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
    pending_.clear();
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
    if (sheet_.IsFullFor(copy.Height())) {
      if (pending_.size() == kSheetsInFlight) PlaceOldest(report);
      if (!report.Error.empty()) return;  // the export stops here
      StartEncoding();
    }
    sheet_.Add(copy, FileNamePart(path), &captionFont_);
    disksOnSheet_.push_back({position, path});
  }

  void Finish(ExportReport& report) override {
    while (!pending_.empty()) PlaceOldest(report);
    if (report.Error.empty() && sheet_.HasListings()) {
      const EncodedSheet last = EncodeSheet(slots_[0].Encoder, sheet_.Pixels());
      PlaceSheet(last, sheetNumber_, disksOnSheet_, report);
    }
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
  // A disk on a sheet: its position in the export's list, and its path for a failure's report.
  struct SheetDisk {
    std::size_t Position = 0;
    std::string Path;
  };

  // A full sheet on its way to its page.
  struct PendingSheet {
    int Number = 0;
    std::vector<SheetDisk> Disks;
    std::future<EncodedSheet> Png;
  };

  // An encoder and the sheet it reads while its pending sheet waits.
  struct EncodingSlot {
    PngEncoder Encoder;
    SheetImage Sheet;
  };
  // Two sheets in flight keep both processors of a small machine busy:
  // encoding a sheet takes longer than composing the next.
  static constexpr std::size_t kSheetsInFlight = 2;
  static constexpr std::size_t kListingsPerRun = 16;

  // Hands the full sheet to the encoder and starts the next one.
  void StartEncoding() {
    // Slots are taken in turn, and the oldest pending sheet is placed before
    // its slot comes round again.
    EncodingSlot& slot = slots_[static_cast<std::size_t>(sheetNumber_) % kSheetsInFlight];
    std::swap(sheet_, slot.Sheet);
    PendingSheet pending;
    pending.Number = sheetNumber_;
    pending.Disks = std::move(disksOnSheet_);
    pending.Png = std::async(std::launch::async, [&slot] { return EncodeSheet(slot.Encoder, slot.Sheet.Pixels()); });
    pending_.push_back(std::move(pending));
    disksOnSheet_.clear();
    sheet_.Clear();
    ++sheetNumber_;
  }

  // Places the oldest sheet being encoded on the current page and begins the next page.
  void PlaceOldest(ExportReport& report) {
    if (pending_.empty()) return;
    if (!report.Error.empty()) {
      pending_.clear();  // the export stopped: its sheets go nowhere
      return;
    }
    const EncodedSheet encoded = pending_.front().Png.get();
    PendingSheet pending = std::move(pending_.front());
    pending_.pop_front();
    PlaceSheet(encoded, pending.Number, pending.Disks, report);
    if (report.Error.empty()) (void)pdf_.AddPage();  // a page that cannot begin fails the next placement
  }

  void PlaceSheet(const EncodedSheet& sheet, int number, const std::vector<SheetDisk>& disks, ExportReport& report) {
    if (const Status placed = velmarine::exporting::PlaceSheet(pdf_, sheet, number); placed) {
      for (const SheetDisk& disk : disks) report.WrittenDisks.Add(disk.Position);
    } else {
      std::vector<std::string> paths;
      for (const SheetDisk& disk : disks) paths.push_back(disk.Path);
      report.FailedOutputs.push_back({std::move(paths), outputFile_, placed.Error, number});
      // The document would not fit where its sheets do not: no use making more of them.
      if (placed.StorageFailed()) report.Error = "the export stopped: " + placed.Error;
    }
  }

  ViewSettings view_;
  const GlyphImages& glyphs_;
  PdfDocument& pdf_;
  CaptionFont& captionFont_;
  std::string outputFile_;
  bool begun_ = false;
  bool finished_ = false;
  SheetImage sheet_;
  int sheetNumber_ = 0;
  std::vector<SheetDisk> disksOnSheet_;
  std::array<EncodingSlot, kSheetsInFlight> slots_;
  std::deque<PendingSheet> pending_;  // oldest first; declared after what it uses, so it ends first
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
