#include "window/browser_places.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "archive/archive_name.h"
#include "archive/archive_reader.h"
#include "disk/image_format.h"
#include "io/path_parts.h"
#include "text/name_order.h"
#include "window/window_texts.h"

namespace velmarine::window {

using archive::ArchiveMember;
using archive::ArchiveMembers;
using archive::ArchiveTypeOf;
using archive::IsArchiveName;
using archive::ReadArchiveMembers;
using disk::EndsWithFormatExtension;
using io::FileNamePart;
using io::FolderOf;
using io::Result;
using text::ListedBefore;

namespace {

bool IsVolumeMountPoint(std::string_view path) {
  return path.starts_with("/media/") || path.starts_with("/mnt/") || path.starts_with("/run/media/");
}

}  // namespace

std::vector<std::string> BrowserPlaces(const std::string& home, const std::vector<std::string>& mountedVolumes) {
  std::vector<std::string> places = {"/", home};
  for (const std::string& volume : mountedVolumes) {
    if (IsVolumeMountPoint(volume) && std::find(places.begin(), places.end(), volume) == places.end())
      places.push_back(volume);
  }
  return places;
}

bool CanListFolder(const std::string& folder) {
  std::error_code error;
  return std::filesystem::is_directory(folder, error) && ::access(folder.c_str(), R_OK | X_OK) == 0;
}

BrowserStep OpenFolderRow(const std::string& directory, const std::string& rowText) {
  if (!directory.empty() && rowText == kParentFolderRow && directory == "/")
    return {BrowserStep::Kind::TopLevel, {}, "/"};
  std::string target = rowText;
  std::string select;
  if (!directory.empty()) {
    // The current folder ends in '/': the folder above is what comes before its last part.
    const std::string current = directory.substr(0, directory.size() - 1);
    if (rowText == kParentFolderRow) {
      target = FolderOf(current);
      select = std::string(FileNamePart(current));
    } else {
      target = directory + rowText;
    }
  }
  if (!CanListFolder(target) && !IsBrowsableArchive(target)) return {BrowserStep::Kind::NotOpened, target, {}};
  return {BrowserStep::Kind::Folder, target, select};
}

std::vector<BrowserRow> ListFolderRows(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<BrowserRow> folders;
  std::vector<BrowserRow> files;
  std::error_code error;
  for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code typeError;
    // The entry's own type costs nothing; a link's target is looked up.
    fs::file_type type = it->symlink_status(typeError).type();
    if (type == fs::file_type::symlink) type = it->status(typeError).type();
    if (type == fs::file_type::directory) {
      folders.push_back({std::move(name), true});
    } else if (type == fs::file_type::regular && EndsWithFormatExtension(name)) {
      files.push_back({std::move(name), false});
    } else if (type == fs::file_type::regular && IsArchiveName(name)) {
      folders.push_back({std::move(name), true});
    }
  }
  const auto byName = [](const BrowserRow& a, const BrowserRow& b) { return ListedBefore(a.Name, b.Name); };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  std::vector<BrowserRow> rows;
  rows.reserve(1 + folders.size() + files.size());
  rows.push_back({std::string(kParentFolderRow), true});
  std::move(folders.begin(), folders.end(), std::back_inserter(rows));
  std::move(files.begin(), files.end(), std::back_inserter(rows));
  return rows;
}

bool IsBrowsableArchive(const std::string& path) {
  std::error_code error;
  return IsArchiveName(FileNamePart(path)) && std::filesystem::is_regular_file(path, error);
}

std::vector<BrowserRow> ListArchiveRows(const std::string& archive) {
  std::vector<BrowserRow> rows = {{std::string(kParentFolderRow), true}};
  // An archive that cannot be read shows no disk.
  const Result<ArchiveMembers> contents = ReadArchiveMembers(archive, ArchiveTypeOf(FileNamePart(archive)));
  std::vector<BrowserRow> disks;
  if (contents)
    for (const ArchiveMember& member : *contents)
      if (member.RegularFile && EndsWithFormatExtension(FileNamePart(member.Path)))
        disks.push_back({member.Path, false});
  std::sort(disks.begin(), disks.end(),
            [](const BrowserRow& a, const BrowserRow& b) { return ListedBefore(a.Name, b.Name); });
  std::move(disks.begin(), disks.end(), std::back_inserter(rows));
  return rows;
}

std::vector<BrowserRow> ListBrowserRows(const std::string& path) {
  std::string bare = path;
  while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
  return IsBrowsableArchive(bare) ? ListArchiveRows(bare) : ListFolderRows(path);
}

}  // namespace velmarine::window
