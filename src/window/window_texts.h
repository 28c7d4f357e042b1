#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace velmarine::window::window_texts {

// Every text the main window shows, in one place: the widgets' captions (in
// the order the widgets are made), the titles the frames take, the file
// browser's texts and the messages. The layers below report facts (a path, a
// count); the window turns them into these texts.

inline constexpr std::string_view kViewLabel = "View:";
inline constexpr std::string_view kUpperSetButton = "Upper Character Set";
inline constexpr std::string_view kLowerSetButton = "Lower Character Set";
inline constexpr std::string_view kC64ColoursButton = "C64 Colors";
inline constexpr std::string_view kBlackWhiteButton = "Black/White";
inline constexpr std::string_view kScale1xButton = "1X";
inline constexpr std::string_view kScale2xButton = "2X";
inline constexpr std::string_view kCreditLabel = " Coded by Brindlecomb";
inline constexpr std::string_view kVisitMakerButton = "Visit Brindlecomb site";
inline constexpr std::string_view kVisitArchiveButton = "Visit Tunecairn C64 MP3 archive";
inline constexpr std::string_view kContentsFrame = "D64 Contents View";
inline constexpr std::string_view kBrowserFrame = "Single File Browser";
inline constexpr std::string_view kBrowserHintLabel1 = "Double click on D64 files to add them to process queue,";
inline constexpr std::string_view kBrowserHintLabel2 = "or select a dir and add the whole dir.";
inline constexpr std::string_view kAddDirButton = "Add Selected Dir to Queue";
inline constexpr std::string_view kImportListButton = "Import paths/filenames (txt)";
inline constexpr std::string_view kHiddenTextTitleLabel = "Hidden text in D64 Directory Block:";
inline constexpr std::string_view kQueueFrame = "D64 files in process queue";
inline constexpr std::string_view kRemoveCurrentButton = "Remove Current";
inline constexpr std::string_view kRemoveAllButton = "Remove All";
inline constexpr std::string_view kExportFrame = "Export Options (for all files in queue)";
inline constexpr std::string_view kExportPngButton = "Multiple PNG Images (based on current view settings)";
inline constexpr std::string_view kExportCsvButton = "One CSV .TXT file";
inline constexpr std::string_view kExportTxtButton = "One Regular .TXT file";
inline constexpr std::string_view kExportPdfButton = "A4 PDF file (based on current view setup, excluding 2X scale)";
inline constexpr std::string_view kAboutButton = "About";
inline constexpr std::string_view kQuitButton = "Quit";
inline constexpr std::string_view kDonationButton = "Donation";

// The frames' titles as the window goes: the listing view names the disk it
// shows, "Directory Structure - \"<file name>\"", and the queue's frame counts
// the disks, "D64 files in process queue (N)" ("Current D64 files in process
// queue: N" while a list is imported; kQueueFrame again once emptied).
// A directory that could not be read whole says where and why after the name
// ("... - read error at 18/4: data block checksum error (23, READ ERROR)").
std::string DiskTitle(std::string_view path, std::string_view readError = {});
std::string QueueTitle(std::size_t count);
std::string ImportQueueTitle(std::size_t count);

// The CSV separators offered, in order; the first is selected at start.
inline constexpr std::array<std::string_view, 3> kSeparatorItems = {"As Semicolon ;", "As Comma ,", "As Tabulator"};

// The file browser: its one column's header (also the "text" of no row) and
// its tool tip. The files it lists are those of the format table's extensions.
inline constexpr std::string_view kBrowserHeader = "Choose D64 files (Double click to add D64 to queue)";
// The header as the browser draws it: in two lines, so that it fits its
// column (kBrowserColumnWidth) whole in either font.
inline constexpr std::string_view kBrowserHeaderLines = "Choose D64 files\n(Double click to add D64 to queue)";
inline constexpr std::string_view kBrowserToolTip = "Double click to add files to processing queue";

// Messages and requesters.
inline constexpr std::string_view kMessageTitle = "Info";
inline constexpr std::string_view kWarningTitle = "Warning";
inline constexpr std::string_view kErrorTitle = "Error";
inline constexpr std::string_view kImportListTitle = "Import a path/filename list of .D64 images";
inline constexpr std::string_view kImportListPatterns = "Text (*.txt)|*.txt";
// "The list of paths could not be read: <reason>"
std::string ListUnreadableText(const std::string& reason);
// "The process queue is full (1000001 disks); ..."
std::string QueueFullText();

// The export requesters: the file name for an export to one file (any file
// shown, its default name the export's), the folder for the PNG pictures.
inline constexpr std::string_view kSaveFileTitle = "Please choose a path and filename";
inline constexpr std::string_view kAnyFilePatterns = "All files (*)|*";
inline constexpr std::string_view kPngDirectoryTitle = "Please choose your path";

// What an export says when done, counting the disks written, with the noun
// of its output (export/export_kinds.h): "<n> entries were exported to <file>
// as a single TXT (regular) file" ("1 entry was"), "... as a single CSV file";
// for a folder "<n> .PNG files were exported to <directory>" ("1 .PNG file was").
std::string FileExportedText(std::string_view noun, std::size_t writtenDisks, const std::string& outputFile);
std::string FilesExportedText(std::string_view noun, std::size_t writtenFiles, const std::string& directory);
// The lines added when not every disk made it: "2 disks were skipped: 1 not
// found, 1 smaller than 100000 bytes." and "1 .PNG file could not be written."
// (sheets: "1 sheet of the PDF could not be written."); the details list them.
std::string SkippedDisksText(std::size_t count, const std::string& reasons);
std::string UnwrittenFilesText(std::string_view noun, std::size_t count, bool sheets);
// "1 disk was exported as far as its directory could be read (a read error; see the details)."
std::string PartlyReadDisksText(std::size_t count);
// An export that could not write its output: "The export failed: <reason>."
std::string ExportFailedText(const std::string& reason);
// "Nothing was written to <file>." and, when there was one, "; the earlier
// file of that name is kept."
std::string NothingWrittenText(const std::string& outputFile, bool earlierFileKept);
// "3 .PNG files were written to <directory>."
std::string FilesWrittenText(std::string_view noun, std::size_t files, const std::string& directory);
// "The export was cancelled after 3 of 10 disks."
std::string ExportCancelledText(std::size_t done, std::size_t total);

// Escape in the main window with disks queued: asked first; Enter or Escape answers Quit.
inline constexpr std::string_view kQuitQuestionTitle = "Quit";
inline constexpr std::string_view kQuitAnswer = "Quit";
inline constexpr std::string_view kStayAnswer = "Cancel";
// "Quit Velmarine? The 3000 disks in the queue are not kept."
std::string QuitQuestionText(std::size_t queued);

// The import over a queue that holds disks: asked first, with three answers;
// Enter adds to the queue, Escape cancels.
inline constexpr std::string_view kReplaceQuestionTitle = "Import paths/filenames";
inline constexpr std::string_view kAddAnswer = "Add to Queue";
inline constexpr std::string_view kReplaceAnswer = "Replace Queue";
inline constexpr std::string_view kCancelAnswer = "Cancel";
// "The queue holds 38 disks. Add the disks of <list> to it, or replace them?"
std::string ReplaceQueueText(std::size_t queued, const std::string& listFile);
// "3 of 40 lines of <list> were not taken: 2 name a .d64 file that could not
// be queued, 1 names no .d64 file. The details list the first of them."
std::string LinesNotTakenText(const std::string& listFile, std::size_t skipped, std::size_t total,
                              std::size_t namingD64);

// Disks an import passed over as queued already (a list naming a disk twice):
// "2 disks were queued already and were not queued again." (digits grouped: "1,024 disks")
std::string AlreadyQueuedText(std::size_t count);

// "Add Selected Dir to Queue" on a folder with no disk in its tree: "There is no
// disk to add in <folder>."
std::string NoDiskToAddText(const std::string& folder);

// A disk the view cannot show, as the title of its frame: "\"name\" cannot be shown: <reason>".
std::string NotShownTitle(const std::string& path, const std::string& reason);
// "The folder <path> cannot be opened: <reason>."
std::string FolderNotOpenedText(const std::string& folder, const std::string& reason);
// An entry whose file could not be read at all, for the viewer.
std::string EntryNotReadText(const std::string& reason);
// "2 folders or files could not be read; no disk of them was added." (the details list them)
std::string NotScannedText(std::size_t count);
// "No web browser could be started to open <address>."
std::string LinkNotOpenedText(const std::string& address);
// The start: "<path>: no such file or folder." and "Unknown option <option>; usage: velmarine [PATH]".
std::string NoSuchPathText(const std::string& path);
std::string UnknownOptionText(const std::string& option);

// The progress dialog of long work: its titles, its count ("12 of 345 disks",
// or "12 disks found" when the total is not known) and its button.
inline constexpr std::string_view kExportProgressTitle = "Exporting";
inline constexpr std::string_view kScanProgressTitle = "Adding disks to the queue";
inline constexpr std::string_view kCancelButton = "Cancel";
std::string ProgressCountText(std::size_t done, std::size_t total);

}  // namespace velmarine::window::window_texts

namespace velmarine::window {

// "<written> entries were exported to <outputFile> as a single PDF file" ("1 entry was").
// Named from velmarine, as the export messages call it.
std::string PdfCompletionText(std::size_t writtenDisks, const std::string& outputFile);

}  // namespace velmarine::window
