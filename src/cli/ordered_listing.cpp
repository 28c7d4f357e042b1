#include "cli/ordered_listing.h"

#include <iostream>
#include <memory>
#include <optional>

#include "cli/messages.h"
#include "reading/disk_runs.h"

namespace velmarine::cli {

using disk::DescribeOutcome;
using disk::DirectoryListing;
using disk::LoadOutcome;
using reading::DiskPreparer;
using reading::DiskRunOptions;
using reading::LoadInOrder;
using reading::PreparedDisk;
using reading::PreparedRun;

namespace {

// Room a disk's listing takes, so that a run's text seldom grows by copying.
constexpr std::size_t kTypicalListingBytes = 1536;

// Formats each loaded disk into its run's text, on a worker thread.
class FormattingPreparer : public DiskPreparer {
 public:
  explicit FormattingPreparer(const ListingFormatter& format) : format_(format) {}
  void Prepare(const std::string& path, const DirectoryListing& listing, PreparedRun& run, PreparedDisk&) override {
    format_(path, listing, run.Text);
  }

 private:
  const ListingFormatter& format_;
};

// Hands a run's listings and failures to the sink in their order, each run of
// listings between two failures in one piece.
bool Deliver(const PreparedRun& run, const std::vector<std::string>& disks, ListingSink& sink) {
  const std::string_view text = run.Text;
  std::size_t from = 0;
  for (std::size_t i = 0; i < run.Disks.size(); ++i) {
    const PreparedDisk& disk = run.Disks[i];
    if (disk.Outcome.Ok()) continue;
    if (disk.TextEnd > from && !sink.Text(text.substr(from, disk.TextEnd - from))) return false;
    from = disk.TextEnd;
    const std::string& path = disks[run.First + i];
    const std::optional<LoadOutcome> declined = disk.Declined();
    const bool go = declined ? sink.Failure(path, *declined) : sink.ReadError(path, disk.Outcome.Error);
    if (!go) return false;
  }
  return from == text.size() || sink.Text(text.substr(from));
}

}  // namespace

bool StandardOutputSink::Text(std::string_view text) {
  if (!text.empty()) hadText_ = true;
  if (text.size() < kBlock) {
    text_ += text;
    return text_.size() < kBlock || Flush();
  }
  // A whole run's listings go out as they are, without a copy.
  if (!Flush()) return false;
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(std::cout);
}

bool StandardOutputSink::Failure(const std::string& disk, LoadOutcome outcome) {
  if (stopAtFolders_ && outcome == LoadOutcome::IsDirectory) {
    folder_ = disk;
    return false;
  }
  if (!Flush() || !std::cout.flush()) return false;
  PrintMessage(disk, ": ", DescribeOutcome(outcome));
  failed_ = true;
  return true;
}

bool StandardOutputSink::ReadError(const std::string& disk, const std::string& reason) {
  if (!Flush() || !std::cout.flush()) return false;
  PrintMessage(disk, ": read error at ", reason);
  failed_ = true;
  return true;
}

bool StandardOutputSink::Flush() {
  std::cout.write(text_.data(), static_cast<std::streamsize>(text_.size()));
  text_.clear();
  return static_cast<bool>(std::cout);
}

bool ListInOrder(const std::vector<std::string>& disks, const ListingFormatter& format, ListingSink& sink,
                 unsigned threads) {
  DiskRunOptions options;
  options.Threads = threads;
  options.TypicalTextSize = kTypicalListingBytes;
  return LoadInOrder(
             disks, options, [&format] { return std::make_unique<FormattingPreparer>(format); },
             [&](PreparedRun& run) { return Deliver(run, disks, sink); })
      .Completed;
}

}  // namespace velmarine::cli
