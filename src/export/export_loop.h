#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_report.h"
#include "reading/disk_runs.h"
#include "render/glyph_images.h"

namespace velmarine::exporting {

// Hears of each disk an export takes, on the calling thread in the order of
// the disks: the window keeps its listing, title and picture in step.
class ExportListener {
 public:
  virtual ~ExportListener() = default;
  // Whether each disk's hidden text is kept for Took.
  virtual bool WantsHiddenText() const { return false; }
  // Set while the listener waits for a listing: the next disk a thread
  // loads keeps it (PreparedDisk::ListingWanted). Null when it never waits.
  virtual std::atomic<bool>* ListingWanted() { return nullptr; }
  // The disk at position was taken; the last disk of a run keeps its
  // listing, which the listener may swap out.
  virtual void Took(std::size_t position, const std::string& path, reading::PreparedDisk& disk) = 0;
  // After the last disk, before the export completes its output.
  virtual void Finished(const std::vector<std::string>& /*disks*/) {}
};

// Notifications during an export, all optional, given on the calling
// thread in the order of the disks.
struct ExportProgress {
  // Before each disk, with its index in the export's list: the window drains
  // its pending events here so that it keeps repainting. The list is a
  // snapshot the queue does not change, so nothing done here changes what
  // is exported.
  std::function<void(std::size_t index, const std::string& diskPath)> BeforeDisk;
  // Hears of each disk taken; null when nothing follows the disks.
  ExportListener* Listener = nullptr;
  // Asked before each disk, after BeforeDisk: true stops the export there,
  // with the disks before it done. The report is then Cancelled and has Error
  // set, so a TXT, CSV or PDF export writes nothing and keeps an earlier file.
  std::function<bool()> Cancelled;

  // How the loop shares out its work; 0 leaves the choice to it. The output
  // is the same for any choice (tests compare them): the threads that load
  // and prepare disks (one a processor), and the disks a thread takes at a time.
  std::size_t Threads = 0;
  std::size_t DisksPerRun = 0;
  // A disk that is a folder stops the export there (report.FolderAt), with
  // nothing written: for disks queued by their names alone, which the caller
  // then queues again with the folder scanned.
  bool StopAtFolders = false;
  // What the caller lends the export, all optional: the glyph images to draw
  // with (else cut from the embedded sheets for the export), and the loader
  // and archive reader for work on one thread (the window's, so that an
  // archive it holds open stays so).
  const render::GlyphImages* Glyphs = nullptr;
  disk::DiskLoader* Loader = nullptr;
  archive::ArchiveDiskSource* Archives = nullptr;
};

// What one export does with the disks the loop hands it. The loop loads the
// disks on several threads, each with its sink's DiskPreparer, and hands
// them to Take on the calling thread in the list's order.
class ExportSink {
 public:
  virtual ~ExportSink() = default;
  // The one file the export writes (TXT, CSV, PDF); empty when it writes many.
  virtual std::string OutputFile() const { return {}; }
  // Before any disk is loaded. False (with report.Error set) ends the export there.
  virtual bool Begin(ExportReport& report) = 0;
  // Whether the export draws every disk; the text exports read the listing only.
  virtual bool NeedsPicture() const { return true; }
  // Disks a thread loads and prepares at a time: fewer for large preparations.
  virtual std::size_t DisksPerRun() const { return 256; }
  // Room a disk's text takes, reserved ahead; 0 for an export that makes none.
  virtual std::size_t TypicalTextSize() const { return 0; }
  // A worker thread's means of preparing disks, made on the calling thread
  // after Begin; used on its thread only, so it holds what it reads.
  virtual std::unique_ptr<reading::DiskPreparer> NewPreparer() const = 0;
  // The disk at `position` in the export's list loaded and prepared; text is
  // what its preparer made of it. Called in the list's order.
  // Setting report.Error ends the export after this disk (no space left, say).
  virtual void Take(std::size_t position, const std::string& diskPath, reading::PreparedDisk& disk,
                    std::string_view text, ExportReport& report) = 0;
  // After the last disk: completes the output, or, when report.Error is set,
  // writes nothing and leaves an earlier file as it was.
  virtual void Finish(ExportReport& report) = 0;
};

// The export loop. The disks are loaded and prepared for the sink in runs on
// every processor (see LoadInOrder) and handed to it in their order: a disk
// the loader declines is skipped with its reason, the others go to Take and
// to the progress's Listener. disks is a snapshot: the caller passes a list
// that nothing else changes while the loop runs.
//
// Refused: an output file that is one of the disks (also through a link),
// found as the disk is read, with nothing written; an output that is an
// archive the disks come from, before any work. An export that could load no disk at all ends with Error
// set, so that it writes nothing instead of an empty document over an earlier
// one. Also ends early when the sink sets Error.
ExportReport RunExport(const std::vector<std::string>& disks, ExportSink& sink, const ExportProgress& progress = {});

// Glyph images for an export: the caller's, or cut from the embedded sheets into held.
const render::GlyphImages& GlyphsFor(const ExportProgress& progress, std::optional<render::GlyphImages>& held);

// The least time between two pictures a view is shown while an export runs;
// the window repaints no more often during long work (about 30 times a second).
inline constexpr std::chrono::milliseconds kShownPictureInterval{33};

}  // namespace velmarine::exporting
