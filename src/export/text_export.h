#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "app/program_texts.h"
#include "export/export_loop.h"
#include "export/export_report.h"
#include "export/text_file_writer.h"

namespace velmarine {

// Which text file an export writes: 0 the regular listing, 1 CSV.
enum class ExportMode { RegularText = 0, Csv = 1 };

// The CSV separators of the separator list: semicolon, comma, tab.
char SeparatorOfItem(int item);

// The lines of one disk in the CSV export (UTF-8, without line ends). Fields
// are quoted where CsvField says so, so the columns and rows stay intact.
std::vector<std::string> CsvBlock(std::string_view path, const DirectoryListing& listing, int charsetOffset,
                                  char separator);
// A CSV field as written: quoted, inner quotation marks doubled, when it holds
// the separator, a CR, a LF or a quotation mark other than one clean pair
// around the whole text ("HELLO" stays as it is); otherwise unchanged.
std::string CsvField(std::string_view text, char separator);

// The lines of one disk in the chosen text export: the regular text block or the CSV block.
std::vector<std::string> TextBlock(ExportMode mode, char separator, std::string_view path,
                                   const DirectoryListing& listing, int charsetOffset);

// How a TXT or CSV export writes its file.
struct TextExportOptions {
  TextFileEncoding Encoding = TextFileEncoding::Windows1252;
  // When set, the text goes to this stream (standard output) as it is made,
  // and the output file name only stands for it in the report.
  std::FILE* Stream = nullptr;
};

// The TXT and CSV collection exports: every disk of diskPaths in order is
// loaded, drawn (so a window shows it) and written to outputFile, which is
// saved safely (a failure keeps an earlier file). A disk the loader declines
// is skipped and reported. A write that fails ends the export; when no disk
// could be loaded nothing is written.
ExportReport ExportTxt(Application& app, std::vector<std::string> diskPaths, const std::string& outputFile,
                       const ExportProgress& progress = {}, const TextExportOptions& options = {});
ExportReport ExportCsv(Application& app, std::vector<std::string> diskPaths, const std::string& outputFile,
                       char separator, const ExportProgress& progress = {}, const TextExportOptions& options = {});

}  // namespace velmarine
