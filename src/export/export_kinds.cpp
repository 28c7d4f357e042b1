#include "export/export_kinds.h"

#include <cstdio>

#include "export/pdf_export.h"
#include "export/png_export.h"
#include "export/text_export.h"
#include "pdf/document.h"

namespace velmarine::exporting {

using pdf::PdfDocument;

namespace {

// How a TXT or CSV request writes its text, and where.
TextExportOptions TextOptionsOf(const ExportRequest& request) {
  TextExportOptions options;
  options.Encoding = request.Encoding;
  options.Charset = request.View.Charset;
  if (request.Output == kStandardOutputName) options.Stream = stdout;
  return options;
}

ExportReport RunPng(const ExportRequest& request, ExportDisks disks, const ExportProgress& progress) {
  return ExportPngImages(request.View, std::move(disks), request.Output, progress);
}

ExportReport RunTxt(const ExportRequest& request, ExportDisks disks, const ExportProgress& progress) {
  return ExportTxt(std::move(disks), ShownOutputName(request.Kind, request.Output), progress, TextOptionsOf(request));
}

ExportReport RunCsv(const ExportRequest& request, ExportDisks disks, const ExportProgress& progress) {
  return ExportCsv(std::move(disks), ShownOutputName(request.Kind, request.Output), request.Separator, progress,
                   TextOptionsOf(request));
}

ExportReport RunPdf(const ExportRequest& request, ExportDisks disks, const ExportProgress& progress) {
  PdfDocument pdf;
  return ExportPdf(request.View, pdf, std::move(disks), request.Output, progress);
}

constexpr std::array<ExportKindRow, kExportKindCount> kRows = {{
    {.Kind = ExportKind::Png,
     .Name = "png",
     .Option = "--png",
     .OptionHelp = "Write one PNG picture per disk into this directory (created when missing)",
     .ToolNoun = "PNG",
     .WindowNoun = "PNG",
     .DefaultFileName = "",
     .Writes = ExportOutput::Folder,
     .TakesStandardOutput = false,
     .WritesSheets = false,
     .FilesIn = &PngPathsFor,
     .Draws = true,
     .Run = &RunPng},
    {.Kind = ExportKind::Txt,
     .Name = "txt",
     .Option = "--txt",
     .OptionHelp = "Write one regular text file of all listings (- for standard output)",
     .ToolNoun = "regular text",
     .WindowNoun = "TXT (regular)",
     .DefaultFileName = "D64CollectionContents.txt",
     .Writes = ExportOutput::File,
     .TakesStandardOutput = true,
     .WritesSheets = false,
     .FilesIn = nullptr,
     .Draws = false,
     .Run = &RunTxt},
    {.Kind = ExportKind::Csv,
     .Name = "csv",
     .Option = "--csv",
     .OptionHelp = "Write one CSV file of all listings (- for standard output)",
     .ToolNoun = "CSV",
     .WindowNoun = "CSV",
     .DefaultFileName = "D64CollectionContents.csv",
     .Writes = ExportOutput::File,
     .TakesStandardOutput = true,
     .WritesSheets = false,
     .FilesIn = nullptr,
     .Draws = false,
     .Run = &RunCsv},
    {.Kind = ExportKind::Pdf,
     .Name = "pdf",
     .Option = "--pdf",
     .OptionHelp = "Write one A4 PDF of listings to cut out as disk sleeves",
     .ToolNoun = "PDF",
     .WindowNoun = "PDF",
     .DefaultFileName = "D64CollectionContents.pdf",
     .Writes = ExportOutput::File,
     .TakesStandardOutput = false,
     .WritesSheets = true,
     .FilesIn = nullptr,
     .Draws = true,
     .Run = &RunPdf},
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

ExportReport RunExportRequest(const ExportRequest& request, ExportDisks disks, const ExportProgress& progress) {
  return RowOf(request.Kind).Run(request, std::move(disks), progress);
}

}  // namespace velmarine::exporting
