#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "export/export_disks.h"
#include "export/export_loop.h"
#include "export/export_report.h"
#include "export/text_export.h"
#include "render/caption_font.h"
#include "render/view_settings.h"

namespace velmarine::pdf {
class PdfDocument;  // pdf/document.h
}  // namespace velmarine::pdf

namespace velmarine::exporting {

// The A4 collection PDF: every disk of disks, in order, is loaded,
// rendered at 1X with the view's character set and colours, fitted and drawn
// with its file name onto 456 x 765-pixel sheets of two columns; each sheet
// becomes one page, the first page also carries the two printing notes. The
// document is written to outputFile (created or replaced).
//
// The listings are drawn under the PDF scale lock, whatever the view's
// scale; the caller's view is not changed. Each sheet is encoded as a PNG in memory and handed to
// the writer as bytes.
//
// A disk the loader declines is skipped and reported. A sheet that cannot be
// written or embedded is reported in FailedOutputs (the export goes on and the
// document is still written), unless the storage failed (full, read-only, no
// access): then the export stops there. A document that cannot be written, a
// folder found unwritable before the first disk, or an export that loaded no
// disk sets Error and writes nothing. The document is saved safely: a failure
// keeps an earlier file.
ExportReport ExportPdf(const render::ViewSettings& view, pdf::PdfDocument& pdf, render::CaptionFont& captionFont,
                       ExportDisks disks, const std::string& outputFile, const ExportProgress& progress = {});

// The same with the caption font loaded for this one export (Error when no
// usable font is installed).
ExportReport ExportPdf(const render::ViewSettings& view, pdf::PdfDocument& pdf, ExportDisks disks,
                       const std::string& outputFile, const ExportProgress& progress = {});

// The two printing notes on the first page.
inline constexpr std::string_view kPdfPrintingNote =
    " A4 format - Please print this out with NO PAGE SCALING/SHRINK TO FIT PAGE enabled";

}  // namespace velmarine::exporting
