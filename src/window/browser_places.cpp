#include "window/browser_places.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "io/path_parts.h"

namespace velmarine {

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
  if (!directory.empty() && rowText == kParentFolderRow && directory == "/") return {BrowserStep::Kind::TopLevel, {}};
  std::string target = rowText;
  if (!directory.empty()) {
    // The current folder ends in '/': the folder above is what comes before its last part.
    target = rowText == kParentFolderRow ? FolderOf(directory.substr(0, directory.size() - 1)) : directory + rowText;
  }
  if (!CanListFolder(target)) return {BrowserStep::Kind::NotOpened, target};
  return {BrowserStep::Kind::Folder, target};
}

}  // namespace velmarine
