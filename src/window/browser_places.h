#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmarine::window {

// The file browser's rules, toolkit-free: what its top level lists, and
// where opening one of its folder rows leads.

// The row that names the folder above.
inline constexpr std::string_view kParentFolderRow = "..";

// The places the browser's top level lists, in order: the file-system root,
// the user's home folder, then each mounted volume where a desktop mounts its
// extra drives (under /media/, /mnt/ or /run/media/); none twice.
std::vector<std::string> BrowserPlaces(const std::string& home, const std::vector<std::string>& mountedVolumes);

// Whether the browser can list a folder. Opening one it cannot would show no
// rows, not even "..", and leave no way back.
bool CanListFolder(const std::string& folder);

// Where opening a folder row leads, from the browser's current folder
// (ending in '/'; empty at the top level, where rows name places): ".." opens
// the folder above, and at "/" the top level; a folder that cannot be listed
// stays closed, and the user is told.
struct BrowserStep {
  enum class Kind { TopLevel, Folder, NotOpened };
  Kind Type = Kind::TopLevel;
  std::string Folder;  // the folder opened, or the one that could not be
  // The row to select once it is listed: going up with "..", the folder
  // left (at the top level, its place "/"); else none.
  std::string Select;
};
BrowserStep OpenFolderRow(const std::string& directory, const std::string& rowText);

// One row of a folder in the browser.
struct BrowserRow {
  std::string Name;
  bool Folder = false;  // a folder, or an archive, which opens like one
};

// The rows the browser lists for a folder, in its order: ".." first, then the
// folders, then the disk image files (EndsWithFormatExtension: the format
// table's extensions, letter case ignored), each in name order (ListedBefore:
// as the folder scan queues them). Hidden entries (a name beginning with '.') and other files are left
// out; a link counts as what it leads to. Reads only the folder's entries (and
// the targets of links), so that a folder of 20,000 disks is read in moments;
// the window reads it away from its own thread.
std::vector<BrowserRow> ListFolderRows(const std::string& folder);

// An archive (zip, 7z, tar, tgz, .gz: IsArchiveName) is listed among the
// folders and opens like one: its rows are ".." and its disks (the members a
// browser pattern names), each by its path inside the archive, in name order.
// An archive that cannot be read lists only "..".
std::vector<BrowserRow> ListArchiveRows(const std::string& archive);
// The rows of a folder or of an archive, as path names one.
std::vector<BrowserRow> ListBrowserRows(const std::string& path);
// Whether path is an archive file the browser opens.
bool IsBrowsableArchive(const std::string& path);

}  // namespace velmarine::window
