/*
 * Splits the disk list into runs of consecutive disks, prepares each on a worker thread with its
 * own ThreadReader and DiskPreparer, and hands the runs to take on the calling thread in list
 * order. A run goes through Prepare in parallel, InOrder one run at a time by run number, Complete
 * in parallel, then into a ring of slots emptied in order. One mutex guards the counters, stop
 * flag and slots; the atomic stopping ends a run in progress at its next disk without the lock.
 */
#include "reading/disk_runs.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <span>
#include <thread>

#include "archive/archive_disk_source.h"
#include "disk/file_reader.h"

namespace velmarine::reading {

using archive::ArchiveDiskSource;
using disk::DescribeOutcome;
using disk::DirectoryListing;
using disk::DiskFileReader;
using disk::DiskLoader;
using disk::LoadOutcome;
using io::Status;

namespace {

// One thread's means of reading disks, the disks inside archives included:
// its own, or the ones the options lend to work on one thread.
class ThreadReader {
 public:
  ThreadReader(DiskLoader* loader, ArchiveDiskSource* archives, std::unique_ptr<DiskPreparer> preparer)
      : preparer_(std::move(preparer)) {
    // A lent loader is used with the lent archive source, which may be null; otherwise the reader
    // owns both and wires the loader to read through its archive source.
    if (loader != nullptr) {
      loader_ = loader;
      archives_ = archives;
    } else {
      ownArchives_ = std::make_unique<ArchiveDiskSource>();
      ownLoader_ = std::make_unique<DiskLoader>();
      ownLoader_->SetImageSource(ownArchives_.get());
      loader_ = ownLoader_.get();
      archives_ = ownArchives_.get();
    }
    // Passes counted before this work, so a lent source adds only the passes of this work.
    passesBefore_ = archives_ != nullptr ? archives_->Passes() : 0;
  }

  std::size_t Passes() const { return archives_ != nullptr ? archives_->Passes() - passesBefore_ : 0; }

  // Loads and prepares run r; stops early (the run is then never taken) once stopping is set.
  void Prepare(const std::vector<std::string>& disks, std::size_t r, const DiskRunOptions& options,
               const std::atomic<bool>& stopping, PreparedRun& run) {
    // With 600 disks at 256 per run, run 2 covers disks 512 to 599, 88 of them.
    const std::size_t first = r * options.DisksPerRun;
    const std::size_t end = std::min(disks.size(), first + options.DisksPerRun);
    run.First = first;
    run.Disks.resize(end - first);
    run.Text.reserve((end - first) * options.TypicalTextSize);
    // The disks of one archive in the run are then read in one pass, in any order.
    loader_->Expect(std::span(disks).subspan(first, end - first));
    PreparedDisk* lastLoaded = nullptr;
    for (std::size_t i = first; i < end && !stopping.load(std::memory_order_relaxed); ++i) {
      PreparedDisk& disk = run.Disks[i - first];
      if (options.WholeImages) {
        PrepareWhole(disks[i], run, disk);
        // Set for each disk the loop reaches, failed ones too, so TextOf gives an empty text for a
        // disk that added none.
        disk.TextEnd = run.Text.size();
        continue;
      }
      const LoadOutcome loaded = loader_->LoadDisk(disks[i], listing_);
      disk.File = loader_->LastFile();
      if (loaded != LoadOutcome::Loaded) {
        disk.Outcome = Status::Failure(loaded, std::string(DescribeOutcome(loaded)));
      } else {
        preparer_->Prepare(disks[i], listing_, run, disk);
        // Recorded only when the preparer left the outcome Ok, so its own shortfall, such as
        // NotDrawn, stays the reason.
        if (disk.Outcome.Ok() && !listing_.ReadError.empty())
          disk.Outcome = Status::Failure(PreparedShortfall::DirectoryCut, listing_.ReadError);
        if (options.KeepHiddenText) disk.HiddenText = listing_.HiddenText;
        std::atomic<bool>* wanted = options.ListingWanted;
        // The plain load skips the write when nothing is wanted; exchange(false) lets only one
        // thread win a request several see at once.
        if (wanted != nullptr && wanted->load(std::memory_order_relaxed) && wanted->exchange(false)) {
          disk.ListingWanted = true;
          Keep(disk);
        }
        lastLoaded = &disk;
      }
      disk.TextEnd = run.Text.size();
    }
    // A disk holding its listing already is passed by, since listing_ is then the fresh one and
    // would replace it. With WholeImages no disk counts as loaded here.
    if (options.KeepLastListing && lastLoaded != nullptr && !lastLoaded->Listing) Keep(*lastLoaded);
  }

  DiskPreparer& Preparer() { return *preparer_; }

 private:
  void PrepareWhole(const std::string& path, PreparedRun& run, PreparedDisk& disk) {
    if (!files_) files_ = std::make_unique<DiskFileReader>();
    // Opened through the archive source, so a disk inside an archive can be read whole.
    const LoadOutcome loaded = files_->Open(path, archives_);
    if (loaded != LoadOutcome::Loaded) {
      disk.Outcome = Status::Failure(loaded, std::string(DescribeOutcome(loaded)));
      return;
    }
    preparer_->PrepareFiles(path, *files_, run, disk);
    if (disk.Outcome.Ok() && !files_->Listing().ReadError.empty())
      disk.Outcome = Status::Failure(PreparedShortfall::DirectoryCut, files_->Listing().ReadError);
  }

  // Hands the listing just loaded to the disk; the loader fills a fresh one next.
  void Keep(PreparedDisk& disk) {
    disk.Listing = std::make_unique<DirectoryListing>();
    std::swap(*disk.Listing, listing_);
  }

  std::unique_ptr<ArchiveDiskSource> ownArchives_;
  std::unique_ptr<DiskLoader> ownLoader_;
  DiskLoader* loader_ = nullptr;
  ArchiveDiskSource* archives_ = nullptr;
  std::size_t passesBefore_ = 0;
  DirectoryListing listing_;
  std::unique_ptr<DiskFileReader> files_;  // for whole images
  std::unique_ptr<DiskPreparer> preparer_;
};

// A run on its way from a thread to take.
struct RunSlot {
  PreparedRun Run;
  std::exception_ptr Error;  // the work itself failed (memory ran out)
  bool Done = false;
};

}  // namespace

void DiskPreparer::PrepareFiles(const std::string& path, DiskFileReader& files, PreparedRun& run, PreparedDisk& disk) {
  Prepare(path, files.Listing(), run, disk);
}

Status NotDrawn() { return Status::Failure(PreparedShortfall::NotDrawn, "could not be drawn"); }

// hardware_concurrency may give 0, counted as 1; more than 8 is capped.
unsigned WorkerThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

DiskRunsDone LoadInOrder(const std::vector<std::string>& disks, const DiskRunOptions& given,
                         const std::function<std::unique_ptr<DiskPreparer>()>& newPreparer,
                         const std::function<bool(PreparedRun&)>& take) {
  DiskRunOptions options = given;
  // A DisksPerRun of 0 counts as 1, keeping the division defined.
  options.DisksPerRun = std::max<std::size_t>(options.DisksPerRun, 1);
  // Rounded up: 513 disks at 256 per run make 3 runs.
  const std::size_t runs = (disks.size() + options.DisksPerRun - 1) / options.DisksPerRun;
  const std::size_t threads = options.Threads == 0 ? WorkerThreads() : options.Threads;
  // No more threads than runs; an empty list gives 0 workers and the path below, which calls
  // newPreparer once and takes nothing.
  const std::size_t workers = std::min(threads, runs);
  const std::atomic<bool> never{false};
  DiskRunsDone done;

  if (workers <= 1) {
    // Only this path uses the lent loader; take can stop it only between runs, hence the stopping
    // flag that is never set.
    ThreadReader reader(options.Loader, options.Archives, newPreparer());
    for (std::size_t r = 0; r < runs && done.Completed; ++r) {
      PreparedRun run;
      reader.Prepare(disks, r, options, never, run);
      reader.Preparer().InOrder(run);
      reader.Preparer().Complete(run);
      done.Completed = take(run);
    }
    done.ArchivePasses = reader.Passes();
    return done;
  }

  std::vector<std::unique_ptr<ThreadReader>> readers;
  readers.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i)
    readers.push_back(std::make_unique<ThreadReader>(nullptr, nullptr, newPreparer()));

  // Runs are handed out in order; a thread waits rather than get more than
  // `ahead` runs beyond the one take waits for, each in its slot of the ring.
  const std::size_t ahead = 2 * workers;
  std::mutex mutex;
  std::condition_variable changed;
  // Run r is handed out only while r < taken + ahead, so run r - ahead, the last user of slot r %
  // ahead, was taken and its slot emptied: with 4 workers, ahead is 8, and after 3 runs are taken
  // runs up to 10 may be out.
  std::vector<RunSlot> slots(ahead);
  std::size_t nextRun = 0;
  std::size_t taken = 0;
  std::size_t inOrderTurn = 0;  // the run whose InOrder is next
  bool stop = false;
  std::atomic<bool> stopping{false};

  const auto work = [&](ThreadReader& reader) {
    for (;;) {
      std::size_t r = 0;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || nextRun >= runs || nextRun < taken + ahead; });
        if (stop || nextRun >= runs) return;
        r = nextRun++;
      }
      RunSlot result;
      try {
        reader.Prepare(disks, r, options, stopping, result.Run);
      } catch (...) {
        result.Error = std::current_exception();
      }
      // The runs pass InOrder one at a time in their order; a run that failed passes it by.
      bool going = false;
      {
        std::unique_lock lock(mutex);
        // stop also ends this wait, so no thread waits on a turn that will not come.
        changed.wait(lock, [&] { return stop || inOrderTurn == r; });
        going = !stop && !result.Error && !stopping.load();
        if (going) {
          try {
            reader.Preparer().InOrder(result.Run);
          } catch (...) {
            result.Error = std::current_exception();
            going = false;
          }
        }
        // The turn advances for a failed or stopped run too, so later runs are not held; after a
        // stop the turn may be another run's, hence the test.
        if (inOrderTurn == r) ++inOrderTurn;
      }
      changed.notify_all();
      if (going) {
        try {
          reader.Preparer().Complete(result.Run);
        } catch (...) {
          result.Error = std::current_exception();
        }
      }
      {
        std::lock_guard lock(mutex);
        slots[r % ahead] = std::move(result);
        // Set after the move, which brought the result's false Done.
        slots[r % ahead].Done = true;
      }
      changed.notify_all();
    }
  };

  // Stops and joins the threads however take ends, a throw included.
  struct Pool {
    std::mutex& Mutex;
    std::condition_variable& Changed;
    bool& Stop;
    std::atomic<bool>& Stopping;
    std::vector<std::thread> Threads;
    // Declared after everything the threads use, the pool is destroyed first, so a throw from take
    // or a rethrown thread error stops and joins the threads before the mutex, slots and readers
    // go.
    ~Pool() {
      {
        std::lock_guard lock(Mutex);
        Stop = true;
        Stopping = true;
      }
      Changed.notify_all();
      for (std::thread& t : Threads) t.join();
    }
  } pool{mutex, changed, stop, stopping, {}};
  pool.Threads.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) pool.Threads.emplace_back(work, std::ref(*readers[i]));

  for (std::size_t r = 0; r < runs && done.Completed; ++r) {
    RunSlot slot;
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return slots[r % ahead].Done; });
      slot = std::move(slots[r % ahead]);
      // Emptying the slot clears Done, so the next run to use it is not mistaken for this one.
      slots[r % ahead] = RunSlot();
    }
    // Thrown at the failed run's turn, after every earlier run was taken.
    if (slot.Error) std::rethrow_exception(slot.Error);
    done.Completed = take(slot.Run);
    {
      std::lock_guard lock(mutex);
      taken = r + 1;
      if (!done.Completed) {
        // stop ends the threads' waits and hand-outs; stopping ends the runs they are loading at
        // their next disk.
        stop = true;
        stopping = true;
      }
    }
    changed.notify_all();
  }
  {
    std::lock_guard lock(mutex);
    stop = true;
  }
  changed.notify_all();
  // Joined here rather than by the pool so the readers' pass counts are read after their threads
  // end; clearing leaves the pool nothing to join.
  for (std::thread& t : pool.Threads) t.join();
  pool.Threads.clear();
  for (const auto& reader : readers) done.ArchivePasses += reader->Passes();
  return done;
}

}  // namespace velmarine::reading
