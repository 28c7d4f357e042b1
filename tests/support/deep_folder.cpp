#include "support/deep_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace velmarine::test {

namespace {

void RemoveContents(int dirFd) {
  DIR* dir = ::fdopendir(::dup(dirFd));
  if (dir == nullptr) return;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : names) {
    if (::unlinkat(dirFd, name.c_str(), 0) == 0) continue;
    // A locked folder is opened again; whether that worked, the open below finds out.
    [[maybe_unused]] const int unlocked = ::fchmodat(dirFd, name.c_str(), 0700, 0);
    const int child = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0) continue;
    RemoveContents(child);
    ::close(child);
    ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
  }
}

}  // namespace

std::string MakeDeepFolder(const std::string& base, std::size_t minimumLength, const std::string& fileName,
                           std::size_t fileSize) {
  const std::string step(200, 'f');
  std::string path = base;
  int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + base);
  while (path.size() <= minimumLength) {
    if (::mkdirat(fd, step.c_str(), 0755) != 0) throw std::runtime_error("mkdirat failed");
    const int next = ::openat(fd, step.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    if (next < 0) throw std::runtime_error("openat failed");
    fd = next;
    path += "/" + step;
  }
  const int file = ::openat(fd, fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ::close(fd);
  if (file < 0 || ::ftruncate(file, static_cast<off_t>(fileSize)) != 0) throw std::runtime_error("cannot create file");
  ::close(file);
  return path;
}

void RemoveTree(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    ::unlink(path.c_str());
    return;
  }
  RemoveContents(fd);
  ::close(fd);
  ::rmdir(path.c_str());
}

}  // namespace velmarine::test
