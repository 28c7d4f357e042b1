#include "window/find_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "archive/archive_disk_source.h"
#include "catalog/catalog.h"
#include "catalog/catalog_query.h"
#include "disk/directory_decoder.h"
#include "disk/disk_loader.h"
#include "disk/entry_search.h"
#include "text/latin1_text.h"
#include "text/name_pattern.h"
#include "text/screen_code_text.h"
#include "text/text_encoding.h"

namespace velmarine::window {

using archive::ArchiveDiskSource;
using disk::DecodeEntryRecord;
using disk::DirectoryEntry;
using disk::DirectoryListing;
using disk::DiskLoader;
using disk::EntryRecord;
using disk::LoadOutcome;
using disk::MatchedName;
using disk::ShownName;
using io::Result;
using io::Status;
using text::CharacterSet;
using text::ConvertListingLine;
using text::Latin1ToUtf8;
using text::LineRule;
using text::NamePattern;
namespace text_encoding = text::text_encoding;

// The catalogue, opened for reading (never written).
class CatalogueFindSource : public FindSource {
 public:
  explicit CatalogueFindSource(catalog::Catalog catalog) : catalog_(std::move(catalog)) {}
  Result<FoundEntries> Find(const FindRequest& request) override;
  bool IsCatalogue() const override { return true; }
  const std::string& Path() const { return catalog_.Path(); }

 private:
  catalog::Catalog catalog_;
};

// The disks in the queue, read once (on the first search after the queue
// changed) and then searched in memory. A disk that cannot be read is passed over.
class QueueFindSource : public FindSource {
 public:
  Result<FoundEntries> Find(const FindRequest& request) override;
  bool IsCatalogue() const override { return false; }

 private:
  struct QueuedEntry {
    std::size_t Disk = 0;  // the position in the snapshot
    int Slot = 0;
    EntryRecord Record;
    std::string ShownUpper;  // the name in either character set, as patterns match it (ISO 8859-1)
    std::string ShownLower;
  };
  void ReadQueue(std::shared_ptr<const std::vector<std::string>> paths);

  std::shared_ptr<const std::vector<std::string>> snapshot_;  // the paths read
  std::vector<QueuedEntry> entries_;
};

namespace {

std::string WithoutTrailingBlanks(const std::string& text) {
  return std::string(text_encoding::TrimTrailingBlanks(text, " "));
}

FoundState StateOf(catalog::DiskState state) {
  switch (state) {
    case catalog::DiskState::Current: return FoundState::Current;
    case catalog::DiskState::Changed: return FoundState::Changed;
    case catalog::DiskState::Gone: return FoundState::Gone;
  }
  return FoundState::Current;
}

FoundEntry EntryFound(std::string path, int slot, const EntryRecord& record, CharacterSet charset, FoundState state) {
  const DirectoryEntry entry = DecodeEntryRecord(record);
  return {std::move(path),
          slot,
          Latin1ToUtf8(ShownName(entry, charset)),
          Latin1ToUtf8(WithoutTrailingBlanks(ConvertListingLine(entry.TypeColumn, LineRule::Body, charset))),
          state,
          Latin1ToUtf8(WithoutTrailingBlanks(ConvertListingLine(entry.BlocksColumn, LineRule::Body, charset)))};
}

}  // namespace

Result<FoundEntries> CatalogueFindSource::Find(const FindRequest& request) {
  const CharacterSet charset = request.Charset;
  catalog::SearchQuery query;
  query.Text = request.Pattern;
  query.Charset = charset;
  query.Cancelled = request.Cancelled;
  Result<catalog::SearchPage> page = catalog::SearchFirst(catalog_, query, request.Limit, request.CountLimit);
  if (!page) return Status(page);  // the failure as it came, with its system error
  FoundEntries found;
  found.Total = page->Total;
  found.TotalIsLowerBound = page->TotalIsLowerBound;
  found.Shown.reserve(page->Hits.size());
  for (catalog::SearchHit& hit : page->Hits)
    found.Shown.push_back(EntryFound(std::move(hit.Path), hit.Slot, hit.Record, charset, StateOf(hit.State)));
  return found;
}

void QueueFindSource::ReadQueue(std::shared_ptr<const std::vector<std::string>> paths) {
  snapshot_ = std::move(paths);
  entries_.clear();
  ArchiveDiskSource archives;
  DiskLoader loader;
  loader.SetImageSource(&archives);
  loader.Expect(*snapshot_);
  DirectoryListing listing;
  for (std::size_t disk = 0; disk < snapshot_->size(); ++disk) {
    if (loader.LoadDisk((*snapshot_)[disk], listing) != LoadOutcome::Loaded) continue;
    for (const auto [slot, entry] : listing.Shown()) {
      entries_.push_back({disk, slot, entry.Record, MatchedName(entry, CharacterSet::UpperCase),
                          MatchedName(entry, CharacterSet::LowerCase)});
    }
  }
}

Result<FoundEntries> QueueFindSource::Find(const FindRequest& request) {
  // The queue copies its paths before it changes while a snapshot shares them.
  if (request.Queue && request.Queue != snapshot_) ReadQueue(request.Queue);
  if (!snapshot_) return FoundEntries{};
  const CharacterSet charset = request.Charset;
  const std::size_t limit = request.Limit;
  const std::int64_t countLimit = request.CountLimit;
  const NamePattern matcher(request.Pattern);
  FoundEntries found;
  for (const QueuedEntry& entry : entries_) {
    if (!matcher.Matches(charset == CharacterSet::LowerCase ? entry.ShownLower : entry.ShownUpper)) continue;
    if (found.Total == countLimit) {
      found.TotalIsLowerBound = true;
      break;
    }
    ++found.Total;
    if (found.Shown.size() < limit)
      found.Shown.push_back(
          EntryFound((*snapshot_)[entry.Disk], entry.Slot, entry.Record, charset, FoundState::Current));
  }
  return found;
}

OpenedFindSource OpenFindSource(const std::string& catalogPath) {
  struct stat info {};
  if (::stat(catalogPath.c_str(), &info) != 0 && errno == ENOENT) return {std::make_shared<QueueFindSource>(), {}};
  Result<catalog::Catalog> opened = catalog::Catalog::Open(catalogPath, catalog::Catalog::Access::Read);
  if (!opened) return {std::make_shared<QueueFindSource>(), opened.Error};
  return {std::make_shared<CatalogueFindSource>(std::move(*opened)), {}};
}

}  // namespace velmarine::window
