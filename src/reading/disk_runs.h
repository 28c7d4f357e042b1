#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disk/directory_listing.h"
#include "disk/disk_loader.h"
#include "io/status.h"
#include "render/picture.h"

namespace velmarine::archive {
class ArchiveDiskSource;
}  // namespace velmarine::archive

namespace velmarine::disk {
class DiskFileReader;
}  // namespace velmarine::disk

namespace velmarine::reading {

// Threads for work that shares out disks or inputs: one a processor, and no
// more than a few, since file-system calls soon stop going faster.
unsigned WorkerThreads();

// Why a disk that loaded was not prepared in full (a disk the loader
// declined has its LoadOutcome as the reason instead).
enum class PreparedShortfall {
  DirectoryCut,  // a directory sector did not read ("18/4: ..."): prepared from the sectors before it, and taken
  NotDrawn,      // its picture could not be drawn: skipped
  NotMade,       // what the export makes of the picture (a PNG file's bytes) could not be made: taken, to say so
};

// The outcome of a disk whose picture could not be drawn.
io::Status NotDrawn();

// What a worker thread made of one disk of its run.
struct PreparedDisk {
  // Ok when the disk was loaded and prepared in full; else why not, in words
  // and as a reason: the loader's LoadOutcome, or a PreparedShortfall.
  io::Status Outcome;
  std::optional<disk::FileIdentity> File;  // the file the loader opened for it, whatever came of it
  std::size_t TextEnd = 0;  // its text ends here in the run's Text, and begins where the disk before's ends
  std::string HiddenText;   // when DiskRunOptions::KeepHiddenText asks for it
  // The listing itself, when kept (see DiskRunOptions); the one who takes the
  // run may swap it out.
  std::unique_ptr<disk::DirectoryListing> Listing;
  bool ListingWanted = false;  // kept because ListingWanted asked for it
  // What a preparer made besides text: a picture, a file's bytes.
  render::Picture Drawn;
  std::vector<std::uint8_t> Bytes;
  std::vector<int> Found;  // the slots of the entries a search found in it

  // The loader's reason when it declined the disk.
  std::optional<disk::LoadOutcome> Declined() const { return Outcome.ReasonAs<disk::LoadOutcome>(); }
  // Whether the disk goes to the one who takes the run: loaded, and drawn when drawing was asked.
  bool Taken() const { return !Declined() && !Outcome.Is(PreparedShortfall::NotDrawn); }
  // The directory sector that did not read ("18/4: ..."); empty when all did.
  std::string_view ReadError() const {
    return Outcome.Is(PreparedShortfall::DirectoryCut) ? std::string_view(Outcome.Error) : std::string_view();
  }
};

// What a worker thread made of a run of consecutive disks.
struct PreparedRun {
  std::size_t First = 0;  // the position of the run's first disk in the list
  std::string Text;       // the text of the run's disks, one after another
  std::vector<PreparedDisk> Disks;

  // The text made for the run's disk i.
  std::string_view TextOf(std::size_t i) const {
    const std::size_t from = i == 0 ? 0 : Disks[i - 1].TextEnd;
    return std::string_view(Text).substr(from, Disks[i].TextEnd - from);
  }
};

// Makes what the work needs of each loaded disk (its text, its picture, ...).
// Each worker thread has its own, used on that thread only.
class DiskPreparer {
 public:
  virtual ~DiskPreparer() = default;
  // The disk at path loaded into listing: appends its text to run.Text and
  // fills what else disk needs.
  virtual void Prepare(const std::string& path, const disk::DirectoryListing& listing, PreparedRun& run,
                       PreparedDisk& disk) = 0;
  // With DiskRunOptions::WholeImages: the disk read whole, its files there
  // to read. By default it is prepared as its listing is.
  virtual void PrepareFiles(const std::string& path, disk::DiskFileReader& files, PreparedRun& run, PreparedDisk& disk);
  // Once a run's disks are prepared, on the thread that prepared them: first
  // InOrder, for one run at a time in the list's order (what depends on the
  // disks before, such as names taken), then Complete, alongside the other
  // threads (what takes long, such as writing files). Neither is called for
  // a run the work stopped in.
  virtual void InOrder(PreparedRun&) {}
  virtual void Complete(PreparedRun&) {}
};

struct DiskRunOptions {
  std::size_t Threads = 0;          // 0: WorkerThreads()
  std::size_t DisksPerRun = 256;    // long enough that handing out runs costs nothing
  std::size_t TypicalTextSize = 0;  // room a disk's text takes, reserved ahead
  // The loader and its archive reader for work on one thread (the
  // application's, so that an archive it holds open stays so); several
  // threads each have their own.
  disk::DiskLoader* Loader = nullptr;
  archive::ArchiveDiskSource* Archives = nullptr;
  bool WholeImages = false;      // each disk is read whole and prepared by PrepareFiles (no LoadDisk, no File)
  bool KeepHiddenText = false;   // each loaded disk keeps its hidden text
  bool KeepLastListing = false;  // the last disk of a run that loaded keeps its listing
  // When set, the next disk a thread loads keeps its listing and resets it.
  std::atomic<bool>* ListingWanted = nullptr;
};

// What the work ran into.
struct DiskRunsDone {
  bool Completed = true;          // false: take ended the work
  std::size_t ArchivePasses = 0;  // archives opened and read from their start, on every thread
};

// Loads the disks of the list a run of consecutive disks at a time on up to
// options.Threads threads, each with its own loader, archive reader and
// preparer (newPreparer is called on the calling thread, once a thread,
// before any disk is loaded), and hands each run to take on the calling
// thread in the list's order, so that what take sees is the same as from one
// thread. Each thread announces its run to its loader (DiskLoader::Expect),
// so the disks of an archive in the run are read in one pass of it. Only a
// few runs are held ahead of take, so memory stays flat for any number of
// disks. When take returns false the threads stop at their next disk and
// nothing more is taken. An exception on a thread is thrown here, at its
// run's turn; one from take stops the threads first.
DiskRunsDone LoadInOrder(const std::vector<std::string>& disks, const DiskRunOptions& options,
                         const std::function<std::unique_ptr<DiskPreparer>()>& newPreparer,
                         const std::function<bool(PreparedRun&)>& take);

}  // namespace velmarine::reading
