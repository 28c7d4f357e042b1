#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "export/application.h"

namespace velmarine {

// The program's title and version, used in the export trailers.
inline constexpr std::string_view kProgramTitle = "Velmarine (VLMRN) ";
inline constexpr std::string_view kProgramVersion = "v1.4 - 19 Jul 2018";

// "[ Created by VLMRN v1.4 - 19 Jul 2018 - Brindlecomb ]"
std::string CreatedByText();

// Which text file an export writes: 0 the regular listing, 1 CSV.
enum class ExportMode { RegularText = 0, Csv = 1 };

// The CSV separators of the separator list: semicolon, comma, tab.
char SeparatorOfItem(int item);

// What a collection export did, disk by disk.
struct ExportResult {
  struct Skipped {  // the loader declined the disk; nothing was written for it
    std::string DiskPath;
    std::string Reason;
  };
  int QueuedDisks = 0;
  std::vector<std::string> WrittenDisks;
  std::vector<Skipped> SkippedDisks;
  std::string Error;  // the output could not be written; empty on success

  bool Complete() const { return Error.empty() && SkippedDisks.empty(); }
};

// The lines of one disk in the CSV export (UTF-8, without line ends). Fields
// are quoted where CsvField says so, so the columns and rows stay intact.
std::vector<std::string> CsvBlock(std::string_view path, const DirectoryListing& listing, int charsetOffset,
                                  char separator);
// A CSV field as written: quoted, inner quotation marks doubled, when it holds
// the separator, a CR, a LF or a quotation mark other than one clean pair
// around the whole text ("HELLO" stays as it is); otherwise unchanged.
std::string CsvField(std::string_view text, char separator);

// Writes the lines of the listing just loaded for path: the regular text
// block or the CSV block.
void ExportListingAsText(ExportMode mode, char separator, const std::string& path, const DirectoryListing& listing,
                         int charsetOffset, class TextFileWriter& out);

// The TXT and CSV collection exports: every disk of diskPaths in order is
// loaded, rendered (so a window shows it) and written to outputFile, which is
// created or replaced. A disk the loader declines is skipped and reported.
ExportResult ExportTxt(Application& app, const std::vector<std::string>& diskPaths, const std::string& outputFile);
ExportResult ExportCsv(Application& app, const std::vector<std::string>& diskPaths, const std::string& outputFile,
                       char separator);

}  // namespace velmarine
