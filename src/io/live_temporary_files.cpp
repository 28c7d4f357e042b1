#include "io/live_temporary_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

namespace velmarine::io {

namespace {

// A fixed table, so the signal handler touches no allocator and no lock. It
// is the one process-wide state of the program: a signal handler has no other
// way to find the files.
enum SlotState : int { kFree, kFilling, kLive };

struct Slot {
  std::atomic<int> State{kFree};
  char Path[PATH_MAX];
};

constexpr std::size_t kSlots = 16;  // saves run one at a time; a few nest (a sheet inside a PDF export)
std::array<Slot, kSlots> slots;

constexpr int kNameAttempts = 100;

// "<folder>/.vlmrn-XXXXXX" with six random letters and digits.
std::string TemporaryNameIn(const std::string& folder) {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string name = folder + "/" + kTemporaryNamePrefix;
  for (int i = 0; i < 6; ++i) name.push_back(kAlphabet[pick(random)]);
  return name;
}

}  // namespace

NewTemporaryFile CreateTemporaryFileIn(const std::string& folder, mode_t mode) {
  NewTemporaryFile file;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    file.Path = TemporaryNameIn(folder);
    // Registered first: a signal between the creation and a later
    // registration would leave the file behind. A name taken meanwhile by
    // another process is given up again at once.
    file.Registration = std::make_unique<LiveTemporaryFile>(file.Path);
    file.Descriptor = ::open(file.Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (file.Descriptor >= 0) return file;
    file.Error = errno;
    file.Registration.reset();
    if (file.Error != EEXIST) break;
  }
  file.Path.clear();
  return file;
}

int LinkDescriptor(int fd, const std::string& path) {
  // Through the descriptor's /proc link, as open(2) shows; by the descriptor
  // itself where /proc is missing (which asks for CAP_DAC_READ_SEARCH).
  const std::string byPath = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, byPath.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != ENOENT) return errno;
  return ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

LinkedTemporaryName LinkTemporaryName(int fd, const std::string& folder) {
  LinkedTemporaryName name;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name.Path = TemporaryNameIn(folder);
    name.Registration = std::make_unique<LiveTemporaryFile>(name.Path);
    name.Error = LinkDescriptor(fd, name.Path);
    if (name.Error == 0) return name;
    name.Registration.reset();
    if (name.Error != EEXIST) break;
  }
  name.Path.clear();
  return name;
}

LiveTemporaryFile::LiveTemporaryFile(const std::string& path) {
  if (path.size() >= PATH_MAX) return;
  for (std::size_t i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!slots[i].State.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(slots[i].Path, path.c_str(), path.size() + 1);
    slots[i].State.store(kLive);
    slot_ = static_cast<int>(i);
    return;
  }
}

LiveTemporaryFile::~LiveTemporaryFile() {
  if (slot_ >= 0) slots[static_cast<std::size_t>(slot_)].State.store(kFree);
}

void RemoveLiveTemporaryFiles() noexcept {
  for (Slot& slot : slots) {
    if (slot.State.load() == kLive) ::unlink(slot.Path);
  }
}

}  // namespace velmarine::io
