/*
 * Runs an entry search over a list of disk images on top of LoadInOrder. Each worker thread gets
 * its own SearchingPreparer, which matches the loaded listing against the query, lets the writer
 * append text for each hit, and copies the listing when asked. The caller's take then sees each
 * disk in list order on the calling thread, with its found slots and its text.
 */
#include "reading/disk_search.h"

#include <memory>
#include <utility>

namespace velmarine::reading {

using disk::DirectoryListing;
using disk::FindEntries;

namespace {

// Matches a loaded disk's entries on the worker thread that read it, and
// makes what the search writes of those found.
class SearchingPreparer : public DiskPreparer {
 public:
  // Holds references only, so the query and options must outlive every preparer made from them.
  SearchingPreparer(const EntryQuery& query, const DiskSearchOptions& options) : query_(query), options_(options) {}

  void Prepare(const std::string& path, const DirectoryListing& listing, PreparedRun& run,
               PreparedDisk& disk) override {
    disk.Found = FindEntries(listing, query_.Pattern, query_.Type, query_.Charset);
    // A disk with no match writes nothing and keeps no listing.
    if (disk.Found.empty()) return;
    if (options_.Write) {
      // Writes once per found slot, in Found's order, into run.Text.
      for (const int slot : disk.Found)
        options_.Write(path, listing.Entries[static_cast<std::size_t>(slot)], slot, run.Text);
    }
    // The flag is read again for each disk with relaxed order, so clearing it from another thread
    // stops later disks from keeping a copy. The copy gives the disk its own listing, apart from
    // the reference passed in.
    const std::atomic<bool>* keep = options_.KeepListings;
    if (keep != nullptr && keep->load(std::memory_order_relaxed))
      disk.Listing = std::make_unique<DirectoryListing>(listing);
  }

 private:
  const EntryQuery& query_;
  const DiskSearchOptions& options_;
};

}  // namespace

bool FindInDisks(const std::vector<std::string>& disks, const EntryQuery& query, const DiskSearchOptions& options,
                 const std::function<bool(const DiskFindings&)>& take) {
  // Only the reading settings go to LoadInOrder; the query and writer reach the workers through
  // the preparer factory.
  DiskRunOptions reading;
  reading.Threads = options.Threads;
  reading.DisksPerRun = options.DisksPerRun;
  reading.TypicalTextSize = options.TypicalTextSize;
  return LoadInOrder(
             disks, reading, [&] { return std::make_unique<SearchingPreparer>(query, options); },
             [&](PreparedRun& run) {
               // run.First is the run's first index in the whole list, so disk i of the run pairs
               // with path disks[run.First + i]. The first false from take ends this handler and,
               // through Completed, the search.
               for (std::size_t i = 0; i < run.Disks.size(); ++i) {
                 const PreparedDisk& disk = run.Disks[i];
                 if (!take({disks[run.First + i], disk, disk.Found, run.TextOf(i)})) return false;
               }
               return true;
             })
      .Completed;
}

}  // namespace velmarine::reading
