#pragma once

#include <array>
#include <string>
#include <string_view>

namespace velmarine::window_texts {

// Every text the main window shows, in one place: the widgets' captions (in
// the order the widgets are made), the file browser's texts and the messages.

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

// The CSV separators offered, in order; the first is selected at start.
inline constexpr std::array<std::string_view, 3> kSeparatorItems = {"As Semicolon ;", "As Comma ,", "As Tabulator"};

// The file browser: its one column's header (also the "text" of no row), its
// tool tip and the pattern of the files it lists (letter case ignored).
inline constexpr std::string_view kBrowserHeader = "Choose D64 files (Double click to add D64 to queue)";
inline constexpr std::string_view kBrowserToolTip = "Double click to add files to processing queue";
inline constexpr std::string_view kBrowserPattern = "*.D64";

// Messages and requesters.
inline constexpr std::string_view kMessageTitle = "Info";
inline constexpr std::string_view kImportListTitle = "Import a path/filename list of .D64 images";
inline constexpr std::string_view kImportListPatterns = "Text (*.txt)|*.txt";
inline constexpr std::string_view kListUnreadable = "The list of paths could not be read.";
// "The process queue is full (1000001 disks); ..."
std::string QueueFullText();

}  // namespace velmarine::window_texts
