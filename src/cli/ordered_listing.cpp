#include "cli/ordered_listing.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <span>
#include <thread>

#include "archive/archive_disk_source.h"

namespace velmarine::cli {

namespace {

// Disks a thread takes at a time: long enough that handing out runs costs
// nothing, short enough that the threads finish together.
constexpr std::size_t kRunLength = 256;
// Room a run's text starts with, so that it seldom grows by copying.
constexpr std::size_t kTypicalListingBytes = 1536;

// One thread's means of reading disks, the disks inside archives included.
struct DiskReader {
  DiskReader() { loader.SetImageSource(&archives); }
  ArchiveDiskSource archives;
  DiskLoader loader;
  DirectoryListing listing;
};

struct FailedDisk {
  std::size_t textAt;  // the failure follows this much of the run's text
  std::size_t disk;
  LoadOutcome outcome;  // Loaded: listed, up to the sector named in readError
  std::string readError;
};

// What a run of disks gave.
struct ListedRun {
  std::string text;
  std::vector<FailedDisk> failures;
  std::exception_ptr error;  // the work itself failed (memory ran out)
  bool done = false;
};

void ListRun(DiskReader& reader, const std::vector<std::string>& disks, std::size_t run, const ListingFormatter& format,
             ListedRun& result) {
  const std::size_t end = std::min(disks.size(), (run + 1) * kRunLength);
  try {
    result.text.reserve(kRunLength * kTypicalListingBytes);
    // The disks of one archive in the run are then read in one pass, in any order.
    reader.loader.Expect(std::span(disks).subspan(run * kRunLength, end - run * kRunLength));
    for (std::size_t i = run * kRunLength; i < end; ++i) {
      const LoadOutcome outcome = reader.loader.LoadDisk(disks[i], reader.listing);
      if (outcome != LoadOutcome::Loaded) {
        result.failures.push_back({result.text.size(), i, outcome, {}});
        continue;
      }
      format(disks[i], reader.listing, result.text);
      if (!reader.listing.ReadError.empty())
        result.failures.push_back({result.text.size(), i, outcome, reader.listing.ReadError});
    }
  } catch (...) {
    result.error = std::current_exception();
  }
}

// Hands a run's listings and failures to the sink in their order.
bool Deliver(const ListedRun& run, const std::vector<std::string>& disks, ListingSink& sink) {
  const std::string_view text = run.text;
  std::size_t from = 0;
  for (const FailedDisk& failed : run.failures) {
    if (failed.textAt > from && !sink.Text(text.substr(from, failed.textAt - from))) return false;
    from = failed.textAt;
    const bool go = failed.outcome == LoadOutcome::Loaded ? sink.ReadError(disks[failed.disk], failed.readError)
                                                          : sink.Failure(disks[failed.disk], failed.outcome);
    if (!go) return false;
  }
  return from == text.size() || sink.Text(text.substr(from));
}

}  // namespace

bool ListInOrder(const std::vector<std::string>& disks, const ListingFormatter& format, ListingSink& sink,
                 unsigned threads) {
  const std::size_t runs = (disks.size() + kRunLength - 1) / kRunLength;
  const std::size_t workers = std::min<std::size_t>(threads, runs);
  if (workers <= 1) {
    DiskReader reader;
    for (std::size_t r = 0; r < runs; ++r) {
      ListedRun run;
      ListRun(reader, disks, r, format, run);
      if (run.error) std::rethrow_exception(run.error);
      if (!Deliver(run, disks, sink)) return false;
    }
    return true;
  }

  // Runs are handed out in order; a thread waits rather than get more than
  // `ahead` runs beyond the one the sink waits for.
  const std::size_t ahead = 2 * workers;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<ListedRun> results(runs);
  std::size_t nextRun = 0;
  std::size_t delivered = 0;
  bool stop = false;

  auto work = [&] {
    DiskReader reader;
    for (;;) {
      std::size_t r = 0;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || nextRun >= runs || nextRun < delivered + ahead; });
        if (stop || nextRun >= runs) return;
        r = nextRun++;
      }
      ListedRun run;
      ListRun(reader, disks, r, format, run);
      {
        std::lock_guard lock(mutex);
        results[r] = std::move(run);
        results[r].done = true;
      }
      changed.notify_all();
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) pool.emplace_back(work);

  bool ok = true;
  std::exception_ptr error;
  for (std::size_t r = 0; r < runs && ok; ++r) {
    ListedRun run;
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return results[r].done; });
      run = std::move(results[r]);
      results[r] = ListedRun();
    }
    if (run.error) {
      error = run.error;
      ok = false;
    } else {
      ok = Deliver(run, disks, sink);
    }
    {
      std::lock_guard lock(mutex);
      delivered = r + 1;
      stop = !ok;
    }
    changed.notify_all();
  }
  {
    std::lock_guard lock(mutex);
    stop = true;
  }
  changed.notify_all();
  for (std::thread& t : pool) t.join();
  if (error) std::rethrow_exception(error);
  return ok;
}

}  // namespace velmarine::cli
