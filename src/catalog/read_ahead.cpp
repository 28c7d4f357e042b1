#include "catalog/read_ahead.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "catalog/disk_reader.h"

namespace velmarine::catalog {

namespace {

// The writing thread keeps one processor; the rest read, up to a few (past
// that the catalogue's writes are the slower side).
unsigned ReadingThreads() { return std::clamp(std::thread::hardware_concurrency(), 2u, 5u) - 1; }

// Enough disks read ahead to keep the readers busy while a batch commits
// (tens of milliseconds), a few kilobytes each.
constexpr std::size_t kPlacesPerThread = 512;

}  // namespace

struct ReadAhead::Shared {
  struct Place {
    Read Done;
    bool Finished = false;
    std::exception_ptr Failure;
  };

  explicit Shared(std::size_t places) : Places(places) {}

  Place& At(std::size_t index) { return Places[index % Places.size()]; }
  const Place& At(std::size_t index) const { return Places[index % Places.size()]; }

  void Work() {
    DiskReader reader;
    std::unique_lock lock(Mutex);
    for (;;) {
      ++Idle;
      WorkGiven.wait(lock, [&] { return Stopping || Claimed < Given; });
      --Idle;
      if (Stopping) return;
      ReadNext(lock, reader);
    }
  }

  // Reads the next disk not yet claimed, with the lock let go meanwhile.
  void ReadNext(std::unique_lock<std::mutex>& lock, DiskReader& reader) {
    Place& place = At(Claimed++);
    lock.unlock();
    std::exception_ptr failure;
    try {
      place.Done.Outcome = reader.ReadFile(place.Done.Path, place.Done.Record);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    place.Failure = failure;
    place.Finished = true;
    // A wake-up costs more than a read: only the writer waiting for this one is woken.
    if (OldestWaitedFor && &place == &At(Taken)) ReadDone.notify_one();
  }

  std::vector<Place> Places;
  mutable std::mutex Mutex;
  std::condition_variable WorkGiven;
  std::condition_variable ReadDone;
  // Counts of reads since the start: Taken <= Claimed <= Given <= Taken + places.
  std::size_t Given = 0;
  std::size_t Claimed = 0;
  std::size_t Taken = 0;
  bool Stopping = false;
  unsigned Idle = 0;             // workers waiting for a disk
  bool OldestWaitedFor = false;  // the writer waits for the oldest read
  // Used by the writing thread only: its own reader, and the paths given and not yet taken.
  DiskReader WritersReader;
  std::unordered_multiset<std::string> Held;
  std::vector<std::jthread> Threads;
};

ReadAhead::ReadAhead() : shared_(std::make_unique<Shared>(ReadingThreads() * kPlacesPerThread)) {}

ReadAhead::~ReadAhead() {
  {
    const std::scoped_lock lock(shared_->Mutex);
    shared_->Stopping = true;
  }
  shared_->WorkGiven.notify_all();
  shared_->Threads.clear();  // joins them
}

bool ReadAhead::Full() const {
  const std::scoped_lock lock(shared_->Mutex);
  return shared_->Given - shared_->Taken == shared_->Places.size();
}

bool ReadAhead::Empty() const {
  const std::scoped_lock lock(shared_->Mutex);
  return shared_->Given == shared_->Taken;
}

void ReadAhead::Give(const std::string& path) {
  Shared& s = *shared_;
  if (s.Threads.empty())
    for (unsigned i = 0; i < s.Places.size() / kPlacesPerThread; ++i) s.Threads.emplace_back([&s] { s.Work(); });
  {
    const std::scoped_lock lock(s.Mutex);
    Shared::Place& place = s.At(s.Given++);
    place.Done.Path = path;
    s.Held.insert(path);
    place.Finished = false;
    place.Failure = nullptr;
    if (s.Idle == 0) return;
  }
  s.WorkGiven.notify_one();
}

bool ReadAhead::Holds(const std::string& path) const { return shared_->Held.contains(path); }

ReadAhead::Read& ReadAhead::Oldest() {
  Shared& s = *shared_;
  std::unique_lock lock(s.Mutex);
  Shared::Place& place = s.At(s.Taken);
  // While the oldest is read, the writer reads the disks after it itself.
  while (!place.Finished && s.Claimed < s.Given) s.ReadNext(lock, s.WritersReader);
  if (!place.Finished) {
    s.OldestWaitedFor = true;
    s.ReadDone.wait(lock, [&] { return place.Finished; });
    s.OldestWaitedFor = false;
  }
  if (place.Failure) {
    std::exception_ptr failure = place.Failure;
    place.Failure = nullptr;
    lock.unlock();
    DropOldest();
    std::rethrow_exception(failure);
  }
  return place.Done;
}

void ReadAhead::DropOldest() {
  Shared& s = *shared_;
  const std::scoped_lock lock(s.Mutex);
  Shared::Place& place = s.At(s.Taken++);
  s.Held.erase(s.Held.find(place.Done.Path));
  place.Finished = false;
}

}  // namespace velmarine::catalog
