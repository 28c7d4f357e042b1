// pread_floor FOLDER|FILE...: the floor a listing is measured against, as a
// process of its own: every regular file under the folders (and each file
// named) opened and its directory track read with one pread (the 19 sectors
// of track 18 where a D64 keeps its directory), nothing decoded or printed.
// Run beside `velmarine-cli list` of the same disks, so that both pay for a
// process start, the walk of the folders and the reads.
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <sys/stat.h>
#include <array>
#include <cstdio>

namespace {

constexpr off_t kDirectoryTrack = 0x16500;
constexpr std::size_t kDirectoryBytes = 19 * 256;

long filesRead = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): nftw's callback has no context
unsigned long checksum = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

void ReadDirectoryTrack(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  std::array<unsigned char, kDirectoryBytes> track{};
  const ssize_t got = ::pread(fd, track.data(), track.size(), kDirectoryTrack);
  ::close(fd);
  if (got > 0) checksum += track[static_cast<std::size_t>(got) - 1];
  ++filesRead;
}

int Visit(const char* path, const struct stat* info, int kind, struct FTW* /*where*/) {
  if (kind == FTW_F && S_ISREG(info->st_mode)) ReadDirectoryTrack(path);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) ::nftw(argv[i], Visit, 64, FTW_PHYS);
  std::printf("%ld files, %lu\n", filesRead, checksum);
  return filesRead > 0 ? 0 : 1;
}
