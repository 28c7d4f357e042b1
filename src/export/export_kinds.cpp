#include "export/export_kinds.h"

#include <cstdio>

#include "export/pdf_export.h"
#include "export/png_export.h"
#include "export/text_export.h"
#include "pdf/document.h"

namespace velmarine {

namespace {

// How a TXT or CSV request writes its text, and where.
TextExportOptions TextOptionsOf(const ExportRequest& request) {
  TextExportOptions options;
  options.Encoding = request.Encoding;
  if (request.Output == kStandardOutputName) options.Stream = stdout;
  return options;
}

ExportReport RunPng(Application& app, const ExportRequest& request, ExportDisks disks, const ExportProgress& progress) {
  return ExportPngImages(app, std::move(disks), request.Output, progress);
}

ExportReport RunTxt(Application& app, const ExportRequest& request, ExportDisks disks, const ExportProgress& progress) {
  return ExportTxt(app, std::move(disks), ShownOutputName(request.Kind, request.Output), progress,
                   TextOptionsOf(request));
}

ExportReport RunCsv(Application& app, const ExportRequest& request, ExportDisks disks, const ExportProgress& progress) {
  return ExportCsv(app, std::move(disks), ShownOutputName(request.Kind, request.Output), request.Separator, progress,
                   TextOptionsOf(request));
}

ExportReport RunPdf(Application& app, const ExportRequest& request, ExportDisks disks, const ExportProgress& progress) {
  PdfDocument pdf;
  return ExportPdf(app, pdf, std::move(disks), request.Output, progress);
}

constexpr std::array<ExportKindRow, kExportKindCount> kRows = {{
    {ExportKind::Png, "png", "--png", "Write one PNG picture per disk into this directory (created when missing)",
     "PNG", "PNG", "", ExportOutput::Folder, false, false, &PngPathsFor, &RunPng},
    {ExportKind::Txt, "txt", "--txt", "Write one regular text file of all listings (- for standard output)",
     "regular text", "TXT (regular)", "D64CollectionContents.txt", ExportOutput::File, true, false, nullptr, &RunTxt},
    {ExportKind::Csv, "csv", "--csv", "Write one CSV file of all listings (- for standard output)", "CSV", "CSV",
     "D64CollectionContents.csv", ExportOutput::File, true, false, nullptr, &RunCsv},
    {ExportKind::Pdf, "pdf", "--pdf", "Write one A4 PDF of listings to cut out as disk sleeves", "PDF", "PDF",
     "D64CollectionContents.pdf", ExportOutput::File, false, true, nullptr, &RunPdf},
}};

// Each row sits at its kind's place, so RowOf is a lookup.
constexpr bool RowsInKindOrder() {
  for (std::size_t i = 0; i < kRows.size(); ++i)
    if (IndexOf(kRows[i].Kind) != i) return false;
  return true;
}
static_assert(RowsInKindOrder(), "the export rows follow ExportKind");

}  // namespace

const std::array<ExportKindRow, kExportKindCount>& ExportKinds() { return kRows; }

const ExportKindRow& RowOf(ExportKind kind) { return kRows.at(IndexOf(kind)); }

std::string ShownOutputName(ExportKind kind, const std::string& output) {
  return RowOf(kind).TakesStandardOutput && output == kStandardOutputName ? "standard output" : output;
}

ExportReport RunExportRequest(Application& app, const ExportRequest& request, ExportDisks disks,
                              const ExportProgress& progress) {
  app.View = request.View;
  return RowOf(request.Kind).Run(app, request, std::move(disks), progress);
}

}  // namespace velmarine
