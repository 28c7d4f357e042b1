#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "export/disk_positions.h"

namespace velmarine::exporting {

// What an export did, disk by disk. One shape for the four exports, read
// alike by the command-line tool's messages and the window's message boxes.
struct ExportReport {
  // The loader declined the disk (or it could not be drawn); nothing was written for it.
  struct Skipped {
    std::string DiskPath;
    std::string Reason;
  };
  // Drawn, but its output could not be written: a PNG file, or a PDF sheet
  // with every disk on it.
  struct Failed {
    std::vector<std::string> DiskPaths;
    std::string OutputPath;  // the file that could not be written
    std::string Reason;
    int SheetNumber = 0;  // PDF: the sheet, 0 for the first
  };

  // Exported as far as its directory could be read (a G64 sector that did not read).
  struct ReadError {
    std::string DiskPath;
    std::string Error;  // "18/4: data block checksum error (23, READ ERROR)"
  };

  // PNG: written under a numbered name, as an earlier disk of the export had the same file name.
  struct Renamed {
    std::string DiskPath;
    std::string OutputPath;
  };

  int QueuedDisks = 0;
  DiskPositions WrittenDisks;             // positions in the export's list of disks, in its order
  std::vector<std::string> WrittenFiles;  // PNG: one per written disk, beside WrittenDisks; else the output file
  std::vector<Skipped> SkippedDisks;
  std::vector<Failed> FailedOutputs;
  std::vector<Renamed> RenamedOutputs;
  std::vector<ReadError> ReadErrors;
  // PNG: symbolic links in the folder that a picture replaced (the files they named are left alone).
  std::vector<std::string> ReplacedLinks;
  int Pages = 0;  // PDF: pages of the document
  // Archives opened and read from their start: once for the disks of an
  // archive in a run, on each thread that reads some.
  std::size_t ArchivePasses = 0;
  bool Cancelled = false;  // the user stopped the export before its last disk
  // ExportProgress::StopAtFolders: the export stopped at this disk, a folder
  // queued by its name alone; nothing was written.
  std::optional<std::size_t> FolderAt;
  // The export could not begin, stopped early, or its output could not be completed; empty otherwise.
  std::string Error;

  bool Complete() const { return Error.empty() && SkippedDisks.empty() && FailedOutputs.empty() && ReadErrors.empty(); }
};

}  // namespace velmarine::exporting
