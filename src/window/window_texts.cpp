/*
 * Builds the window's titles and messages from the counts, paths and reasons the lower layers
 * report. These are stateless functions, and most of them share Count for singular/plural
 * agreement.
 */
#include "window/window_texts.h"

#include "io/path_parts.h"
#include "queue/process_queue.h"
#include "window/find_texts.h"

namespace velmarine::window::window_texts {

using io::FileNamePart;
using queue::ProcessQueue;

namespace {

// The singular noun is chosen only for exactly 1; Count(0, "disk", "disks") gives "0 disks", and
// Count(1, ...) gives "1 disk".
std::string Count(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// "<n> entries were exported to <file>" ("1 entry was"), as TXT, CSV and PDF exports begin.
std::string EntriesExported(std::size_t writtenDisks, const std::string& outputFile) {
  return Count(writtenDisks, "entry was", "entries were") + " exported to " + outputFile;
}

}  // namespace

// Only the file-name part of path is shown. The read-error suffix is appended only when readError
// is non-empty.
std::string DiskTitle(std::string_view path, std::string_view readError) {
  std::string title = "Directory Structure - \"";
  title += FileNamePart(path);
  title += '"';
  if (!readError.empty()) {
    title += " - read error at ";
    title += readError;
  }
  return title;
}

// QueueTitle(38) gives "D64 files in process queue (38)".
std::string QueueTitle(std::size_t count) { return std::string(kQueueFrame) + " (" + std::to_string(count) + ")"; }

std::string ImportQueueTitle(std::size_t count) {
  return "Current " + std::string(kQueueFrame) + ": " + std::to_string(count);
}

std::string ListUnreadableText(const std::string& reason) { return "The list of paths could not be read: " + reason; }

std::string QueueFullText() {
  // The capacity is read from ProcessQueue::kCapacity, so the text follows that constant.
  return "The process queue is full (" + std::to_string(ProcessQueue::kCapacity) +
         " disks); the remaining disks were not added.";
}

// FileExportedText("CSV", 1, "out.txt") gives "1 entry was exported to out.txt as a single CSV
// file".
std::string FileExportedText(std::string_view noun, std::size_t writtenDisks, const std::string& outputFile) {
  return EntriesExported(writtenDisks, outputFile) + " as a single " + std::string(noun) + " file";
}

// The noun is prefixed with a dot and pluralised as a whole; FilesExportedText("PNG", 3, d) gives
// "3 .PNG files were exported to d".
std::string FilesExportedText(std::string_view noun, std::size_t writtenFiles, const std::string& directory) {
  const std::string file = "." + std::string(noun) + " file";
  return Count(writtenFiles, file + " was", file + "s were") + " exported to " + directory;
}

std::string SkippedDisksText(std::size_t count, const std::string& reasons) {
  return Count(count, "disk was", "disks were") + " skipped: " + reasons + ".";
}

// The whole clause agrees with the count, not just the noun.
std::string PartlyReadDisksText(std::size_t count) {
  return std::to_string(count) +
         (count == 1 ? " disk was exported as far as its directory"
                     : " disks were exported as far as their directories") +
         " could be read (a read error; see the details).";
}

// With sheets set, the count is of sheets of the named output; otherwise it is of ".<noun> file"
// files.
std::string UnwrittenFilesText(std::string_view noun, std::size_t count, bool sheets) {
  const std::string file = "." + std::string(noun) + " file";
  return sheets ? Count(count, "sheet", "sheets") + " of the " + std::string(noun) + " could not be written."
                : Count(count, file, file + "s") + " could not be written.";
}

std::string ExportFailedText(const std::string& reason) { return "The export failed: " + reason + "."; }

std::string NothingWrittenText(const std::string& outputFile, bool earlierFileKept) {
  return "Nothing was written to " + outputFile + (earlierFileKept ? "; the earlier file of that name is kept." : ".");
}

std::string FilesWrittenText(std::string_view noun, std::size_t files, const std::string& directory) {
  const std::string file = "." + std::string(noun) + " file";
  return Count(files, file + " was", file + "s were") + " written to " + directory + ".";
}

// done is written bare and total takes the noun: (3, 10) gives "The export was cancelled after 3
// of 10 disks."
std::string ExportCancelledText(std::size_t done, std::size_t total) {
  return "The export was cancelled after " + std::to_string(done) + " of " + Count(total, "disk", "disks") + ".";
}

std::string QuitQuestionText(std::size_t queued) {
  return "Quit Velmarine? The " + Count(queued, "disk", "disks") + " in the queue " + (queued == 1 ? "is" : "are") +
         " not kept.";
}

// The pronoun follows the count: "it" for one queued disk, "them" otherwise.
std::string ReplaceQueueText(std::size_t queued, const std::string& listFile) {
  return "The queue holds " + Count(queued, "disk", "disks") + ". Add the disks of " + listFile +
         " to it, or replace " + (queued == 1 ? "it" : "them") + "?";
}

std::string LinesNotTakenText(const std::string& listFile, std::size_t skipped, std::size_t total,
                              std::size_t namingD64) {
  std::string text = std::to_string(skipped) + " of " + Count(total, "line", "lines") + " of " + listFile + " " +
                     (skipped == 1 ? "was" : "were") + " not taken:";
  // Appended piece by piece: GCC 12 warns (-Wrestrict, wrongly) on " " + a temporary string.
  if (namingD64 > 0)
    text.append(" ")
        .append(std::to_string(namingD64))
        .append(namingD64 == 1 ? " names" : " name")
        .append(" a .d64 file that could not be queued");
  // The second part appears only when some skipped lines named no .d64 file. Because of this test,
  // others = skipped - namingD64 is computed only when it is positive.
  if (skipped > namingD64) {
    // The comma is added only when both parts are present.
    if (namingD64 > 0) text += ",";
    const std::size_t others = skipped - namingD64;
    text.append(" ").append(std::to_string(others)).append(others == 1 ? " names" : " name").append(" no .d64 file");
  }
  return text + ". The details list the first of them with the reason.";
}

// Unlike the other counts here, which use std::to_string, this count goes through
// find_texts::GroupedNumber.
std::string AlreadyQueuedText(std::size_t count) {
  const std::string disks =
      find_texts::GroupedNumber(static_cast<std::int64_t>(count)) + (count == 1 ? " disk was" : " disks were");
  return disks + " queued already and " + (count == 1 ? "was" : "were") + " not queued again.";
}

std::string NoDiskToAddText(const std::string& folder) { return "There is no disk to add in " + folder + "."; }

std::string NotShownTitle(const std::string& path, const std::string& reason) {
  std::string title = "\"";
  title.append(FileNamePart(path)).append("\" cannot be shown: ").append(reason);
  return title;
}

std::string FolderNotOpenedText(const std::string& folder, const std::string& reason) {
  return "The folder " + folder + " cannot be opened: " + reason + ".";
}

std::string EntryNotReadText(const std::string& reason) { return "The file cannot be read: " + reason + "."; }

std::string NotScannedText(std::size_t count) {
  return Count(count, "folder or file", "folders or files") +
         " could not be read; the disks in them were not added. The details list them.";
}

std::string LinkNotOpenedText(const std::string& address) {
  return "No web browser could be started to open " + address + ".";
}

std::string NoSuchPathText(const std::string& path) { return path + ": no such file or folder."; }

std::string UnknownOptionText(const std::string& option) {
  return "Unknown option " + option + ". Usage: velmarine [PATH]";
}

// A total of 0 means the total is not known: (12, 0) gives "12 disks found", and (12, 345) gives
// "12 of 345 disks".
std::string ProgressCountText(std::size_t done, std::size_t total) {
  if (total == 0) return Count(done, "disk", "disks") + " found";
  return std::to_string(done) + " of " + Count(total, "disk", "disks");
}

}  // namespace velmarine::window::window_texts

namespace velmarine::window {

// Forwards to FileExportedText with the noun "PDF", from the velmarine::window namespace rather
// than window_texts.
std::string PdfCompletionText(std::size_t writtenDisks, const std::string& outputFile) {
  return window_texts::FileExportedText("PDF", writtenDisks, outputFile);
}

}  // namespace velmarine::window
