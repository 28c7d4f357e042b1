#include "io/live_temporary_files.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>

namespace velmarine {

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

}  // namespace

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

}  // namespace velmarine
