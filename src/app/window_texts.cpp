/*
 * Builds the main window's messages that carry counts, paths or reasons, filling them into fixed
 * wording; Count gives the singular noun only for exactly one.
 */
#include "app/window_texts.h"

#include "queue/process_queue.h"

namespace velmarine::window_texts {

namespace {

// Joins a count to its noun: Count(1, "disk", "disks") gives "1 disk" and Count(0, ...) gives "0
// disks".
std::string Count(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

std::string ListUnreadableText(const std::string& reason) { return "The list of paths could not be read: " + reason; }

std::string QueueFullText() {
  // The capacity is read from ProcessQueue, so the message follows any change to kCapacity.
  return "The process queue is full (" + std::to_string(ProcessQueue::kCapacity) +
         " disks); the remaining disks were not added.";
}

std::string TxtExportedText(int queuedDisks, const std::string& outputFile) {
  return std::to_string(queuedDisks) + " entries was exported to " + outputFile + " as a single TXT (regular) file";
}

std::string CsvExportedText(int queuedDisks, const std::string& outputFile) {
  return std::to_string(queuedDisks) + " entries was exported to " + outputFile + " as a single CSV file";
}

std::string PngExportedText(int queuedDisks, const std::string& directory) {
  return std::to_string(queuedDisks) + " .PNG files was exported to " + directory;
}

std::string SkippedDisksText(std::size_t count, const std::string& reasons) {
  return Count(count, "disk was", "disks were") + " skipped: " + reasons + ".";
}

std::string UnwrittenFilesText(std::size_t count, bool pdfSheets) {
  // pdfSheets chooses the noun: 3 with true gives "3 sheets of the PDF could not be written."
  return pdfSheets ? Count(count, "sheet", "sheets") + " of the PDF could not be written."
                   : Count(count, ".PNG file", ".PNG files") + " could not be written.";
}

std::string ExportFailedText(const std::string& reason) { return "The export failed: " + reason + "."; }

std::string NothingWrittenText(const std::string& outputFile, bool earlierFileKept) {
  // earlierFileKept only adds the clause saying that a file of that name is left in place.
  return "Nothing was written to " + outputFile + (earlierFileKept ? "; the earlier file of that name is kept." : ".");
}

std::string PngFilesWrittenText(std::size_t files, const std::string& directory) {
  return Count(files, ".PNG file was", ".PNG files were") + " written to " + directory + ".";
}

std::string ExportCancelledText(std::size_t done, std::size_t total) {
  return "The export was cancelled after " + std::to_string(done) + " of " + Count(total, "disk", "disks") + ".";
}

std::string ProgressCountText(std::size_t done, std::size_t total) {
  // A total of zero means none is known yet, so only the count so far shows: 5 gives "5 disks
  // found", otherwise "5 of 12 disks".
  if (total == 0) return Count(done, "disk", "disks") + " found";
  return std::to_string(done) + " of " + Count(total, "disk", "disks");
}

}  // namespace velmarine::window_texts
