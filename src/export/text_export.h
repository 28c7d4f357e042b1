#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "app/program_texts.h"

namespace velmarine {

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
// holding the separator, a CR or a LF are quoted so the columns stay intact.
std::vector<std::string> CsvBlock(std::string_view path, const DirectoryListing& listing, int charsetOffset,
                                  char separator);
// A CSV field as written: unchanged, or quoted when it needs to be.
std::string CsvField(std::string_view text, char separator);

// Writes the lines of the listing just loaded for path: the regular text
// block or the CSV block.
void ExportListingAsText(ExportMode mode, char separator, const std::string& path, const DirectoryListing& listing,
                         int charsetOffset, class TextFileWriter& out);

// The TXT and CSV collection exports: every disk of diskPaths in order is
// loaded, rendered (so a window shows it) and written to outputFile, which is
// saved safely (a failure keeps an earlier file). A disk the loader declines
// is skipped and reported.
ExportResult ExportTxt(Application& app, const std::vector<std::string>& diskPaths, const std::string& outputFile);
ExportResult ExportCsv(Application& app, const std::vector<std::string>& diskPaths, const std::string& outputFile,
                       char separator);

}  // namespace velmarine
