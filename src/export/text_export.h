#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_disks.h"
#include "export/export_loop.h"
#include "export/export_report.h"
#include "export/text_file_writer.h"
#include "text/character_set.h"

namespace velmarine::exporting {

// Which text file an export writes: 0 the regular listing, 1 CSV.
enum class ExportMode { RegularText = 0, Csv = 1 };

// The CSV separators of the separator list: semicolon, comma, tab.
char SeparatorOfItem(int item);

// A CSV field as written: quoted, inner quotation marks doubled, when it holds
// the separator, a CR, a LF or a quotation mark other than one clean pair
// around the whole text ("HELLO" stays as it is); otherwise unchanged.
std::string CsvField(std::string_view text, char separator);

// How a TXT or CSV export writes its file.
struct TextExportOptions {
  TextFileEncoding Encoding = TextFileEncoding::Windows1252;
  // When set, the text goes to this stream (standard output) as it is made,
  // and the output file name only stands for it in the report.
  std::FILE* Stream = nullptr;
  text::CharacterSet Charset = text::CharacterSet::UpperCase;  // the listing's characters
};

// The TXT and CSV collection exports: every disk of disks in order is
// loaded and written to outputFile, which is saved safely (a failure keeps an
// earlier file); no disk is drawn. A disk the loader declines is skipped and reported. A write
// that fails ends the export; when no disk could be loaded nothing is
// written. The CSV block of a disk: a line with its path, the header's drive,
// name and ID, a line per entry (blocks, name, type), the footer's two parts
// and a line of three separators; fields are quoted where CsvField says so,
// so the columns and rows stay intact.
ExportReport ExportTxt(ExportDisks disks, const std::string& outputFile, const ExportProgress& progress = {},
                       const TextExportOptions& options = {});
ExportReport ExportCsv(ExportDisks disks, const std::string& outputFile, char separator,
                       const ExportProgress& progress = {}, const TextExportOptions& options = {});

}  // namespace velmarine::exporting
