#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "export/text_export.h"
#include "pdf/document.h"
#include "render/caption_font.h"

namespace velmarine {

// What a PDF export did. Like ExportResult, plus the sheets that did not make
// it into the document (their disks are then missing from it).
struct PdfExportResult {
  using Skipped = ExportResult::Skipped;  // the loader declined the disk; nothing was drawn for it
  struct FailedSheet {                    // composed, but not written as a picture or not embedded
    int SheetNumber = 0;                  // 0 for the first sheet
    std::vector<std::string> DiskPaths;   // the disks drawn on it
    std::string Reason;
  };

  int QueuedDisks = 0;
  std::vector<std::string> WrittenDisks;  // drawn on sheets that are in the document
  std::vector<Skipped> SkippedDisks;
  std::vector<FailedSheet> FailedSheets;
  int Pages = 0;      // pages of the document
  std::string Error;  // the PDF was not written (or not begun); empty on success

  bool Complete() const { return Error.empty() && SkippedDisks.empty() && FailedSheets.empty(); }
};

// Notifications during the export, all optional.
struct PdfExportProgress {
  // Before each disk, with its index in the queue: the window drains its
  // pending events here so that it keeps repainting.
  std::function<void(std::size_t index, const std::string& diskPath)> BeforeDisk;
  // After a sheet was saved as its temporary PNG, before it is embedded and
  // removed again.
  std::function<void(int sheetNumber, const std::string& temporaryPng)> SheetSaved;
};

// The A4 collection PDF: every disk of diskPaths, in order, is loaded,
// rendered at 1X with the current character set and colours, fitted and drawn
// with its file name onto 456 x 765-pixel sheets of two columns; each sheet
// becomes one page, the first page also carries the two printing notes. The
// document is written to outputFile (created or replaced).
//
// The PDF scale lock is set for the duration and restored afterwards; the
// view is left at 1X. Each sheet passes through a temporary PNG in the output
// file's directory ("temp<N>.png", "temp.png" for the last), which is always
// removed again; where a file of that name exists already it is left alone
// and a unique name ("temp<N>-XXXXXX.png") is used instead. pauseMilliseconds
// is waited after writing each sheet (0: no pause).
//
// A disk the loader declines is skipped and reported. A sheet that cannot be
// written or embedded is reported in FailedSheets (the export goes on and the
// document is still written); a document that cannot be written sets Error.
PdfExportResult ExportPdf(Application& app, PdfDocument& pdf, CaptionFont& captionFont,
                          const std::vector<std::string>& diskPaths, const std::string& outputFile,
                          int pauseMilliseconds = 0, const PdfExportProgress& progress = {});

// The same with the caption font loaded for this one export (Error when no
// usable font is installed).
PdfExportResult ExportPdf(Application& app, PdfDocument& pdf, const std::vector<std::string>& diskPaths,
                          const std::string& outputFile, int pauseMilliseconds = 0,
                          const PdfExportProgress& progress = {});

// The two printing notes on the first page.
inline constexpr std::string_view kPdfPrintingNote =
    " A4 format - Please print this out with NO PAGE SCALING/SHRINK TO FIT PAGE enabled";

}  // namespace velmarine
