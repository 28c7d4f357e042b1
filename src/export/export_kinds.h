#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_disks.h"
#include "export/export_loop.h"
#include "export/export_report.h"
#include "export/text_file_writer.h"
#include "render/view_settings.h"

namespace velmarine::exporting {

// The exports, as both programs name them; each has one row in ExportKinds().
enum class ExportKind { Png, Txt, Csv, Pdf };

// What an export's output names: one file, or a folder it fills with a file a disk.
enum class ExportOutput { File, Folder };

// One export, as both programs ask for it.
struct ExportRequest {
  ExportKind Kind = ExportKind::Txt;
  // The file or folder written; kStandardOutputName for standard output, where the kind takes it.
  std::string Output;
  char Separator = ';';  // CSV
  TextFileEncoding Encoding = TextFileEncoding::Windows1252;
  render::ViewSettings View;  // the character set, colours and scale the export draws or writes in
};

// The output name that stands for standard output.
inline constexpr std::string_view kStandardOutputName = "-";

// Everything the programs know of one export kind.
struct ExportKindRow {
  ExportKind Kind;
  std::string_view Name;        // "txt": the tool's progress line
  std::string_view Option;      // "--txt": the tool's option naming the output
  std::string_view OptionHelp;  // the option's line in the tool's --help
  // The output in the tool's summary ("as regular text", "3 PNG files") and
  // the window's ("as a single TXT (regular) file", "3 .PNG files").
  std::string_view ToolNoun;
  std::string_view WindowNoun;
  std::string_view DefaultFileName;  // the window's save requester; empty for a folder
  ExportOutput Writes;
  bool TakesStandardOutput;  // kStandardOutputName writes to standard output
  // The parts that can fail are the sheets of one document, which the
  // summary counts with its pages; otherwise the files of a folder.
  bool WritesSheets;
  // The files a folder export writes for disks into folder (empty for a file export).
  std::vector<std::string> (*FilesIn)(const std::string& folder, const std::vector<std::string>& disks);
  bool Draws;  // it draws every disk (a window then holds the last one drawn)
  // Runs the export (RunExportRequest).
  ExportReport (*Run)(const ExportRequest& request, ExportDisks disks, const ExportProgress& progress);
};

inline constexpr std::size_t kExportKindCount = 4;

// The rows, in the order the tool runs the exports of one command: the
// order of ExportKind.
const std::array<ExportKindRow, kExportKindCount>& ExportKinds();
const ExportKindRow& RowOf(ExportKind kind);
// The kind's place in ExportKinds().
constexpr std::size_t IndexOf(ExportKind kind) { return static_cast<std::size_t>(kind); }

// The name the request's output goes by in reports and messages: "standard
// output" for kStandardOutputName where the kind takes it, else the output itself.
std::string ShownOutputName(ExportKind kind, const std::string& output);

// The CSV separators, as the tool names them and in the window's list.
struct CsvSeparator {
  std::string_view Name;
  char Separator;
};
inline constexpr std::array<CsvSeparator, 3> kCsvSeparators = {{{"semicolon", ';'}, {"comma", ','}, {"tab", '\t'}}};

// The one way both programs run an export: the request's kind runs over
// disks with the request's view, output and text options, its progress and
// outcome as RunExport describes them.
ExportReport RunExportRequest(const ExportRequest& request, ExportDisks disks, const ExportProgress& progress = {});

}  // namespace velmarine::exporting
