/*
 * Implements the two places the Find dialog searches, and chooses between them. The catalogue
 * source passes the request to the catalogue's first-page search and turns each hit into a
 * FoundEntry. The queue source reads the queued disks on every call, counts matches up to
 * CountLimit and keeps entries only for the first Limit rows. OpenFindSource uses the catalogue
 * when a file at the path opens as one. Otherwise it falls back to the queue, carrying the open
 * error as the problem.
 */
#include "window/find_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "catalog/catalog.h"
#include "catalog/catalog_query.h"
#include "disk/directory_decoder.h"
#include "disk/entry_search.h"
#include "reading/disk_search.h"
#include "text/latin1_text.h"
#include "text/name_pattern.h"
#include "text/screen_code_text.h"
#include "text/text_encoding.h"

namespace velmarine::window {

namespace text_encoding = text::text_encoding;
using disk::DecodeEntryRecord;
using disk::DirectoryEntry;
using disk::EntryRecord;
using disk::ShownName;
using io::Result;
using io::Status;
using reading::DiskFindings;
using reading::FindInDisks;
using text::CharacterSet;
using text::ConvertListingLine;
using text::Latin1ToUtf8;
using text::LineRule;
using text::NamePattern;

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

// The disks in the queue, read afresh for each search (the one search through
// disks, as the tool's find), so memory stays flat for any queue. A disk that
// cannot be read is passed over.
class QueueFindSource : public FindSource {
 public:
  Result<FoundEntries> Find(const FindRequest& request) override;
  bool IsCatalogue() const override { return false; }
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
  // Reached only for a value outside the three enumerators, which is shown as Current.
  return FoundState::Current;
}

// Decodes the raw directory record, renders the name, type and blocks columns in the request's
// character set, and converts them to UTF-8. Trailing blanks are trimmed from the type and blocks
// columns but not from the name.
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
  // Shared by the final page and any intermediate pages, so both reach the caller in the same
  // FoundEntries shape.
  const auto entriesOf = [charset](const catalog::SearchPage& page) {
    FoundEntries found;
    found.Total = page.Total;
    found.TotalIsLowerBound = page.TotalIsLowerBound;
    found.Shown.reserve(page.Hits.size());
    for (const catalog::SearchHit& hit : page.Hits)
      found.Shown.push_back(EntryFound(hit.Path, hit.Slot, hit.Record, charset, StateOf(hit.State)));
    return found;
  };
  std::function<void(const catalog::SearchPage&)> pageFound;
  if (request.PageFound) pageFound = [&](const catalog::SearchPage& page) { request.PageFound(entriesOf(page)); };
  Result<catalog::SearchPage> page =
      catalog::SearchFirst(catalog_, query, request.Limit, request.CountLimit, pageFound);
  if (!page) return Status(page);  // the failure as it came, with its system error
  return entriesOf(*page);
}

Result<FoundEntries> QueueFindSource::Find(const FindRequest& request) {
  // Without a queue list the result is an empty success with Total 0, not a failure.
  if (!request.Queue) return FoundEntries{};
  const CharacterSet charset = request.Charset;
  const NamePattern pattern(request.Pattern);
  FoundEntries found;
  // The rows need the entries of the disks they show; the disks after them are counted only.
  std::atomic<bool> rowsWanted{request.Limit > 0};
  bool cancelled = false;
  FindInDisks(*request.Queue, {pattern, std::nullopt, charset}, {.KeepListings = &rowsWanted},
              [&](const DiskFindings& disk) {
                // Cancellation is checked once per disk. Returning false ends the walk, and the
                // flag turns the result into the kSearchCancelled failure below.
                if (request.Cancelled && request.Cancelled()) {
                  cancelled = true;
                  return false;
                }
                // A declined disk contributes nothing, but the walk goes on to the next disk.
                if (disk.Disk.Declined()) return true;
                for (const int slot : disk.Found) {
                  // With CountLimit 10000, the 10001st match finds Total already at 10000. It
                  // marks the total as a lower bound and stops the walk without counting that
                  // match.
                  if (found.Total == request.CountLimit) {
                    found.TotalIsLowerBound = true;
                    return false;
                  }
                  ++found.Total;
                  // A disk reached after rows stopped being wanted may carry no listing; its
                  // matches are counted but not shown.
                  if (found.Shown.size() < request.Limit && disk.Disk.Listing) {
                    const DirectoryEntry& entry = disk.Disk.Listing->Entries[static_cast<std::size_t>(slot)];
                    found.Shown.push_back(EntryFound(disk.Path, slot, entry.Record, charset, FoundState::Current));
                  }
                }
                if (found.Shown.size() >= request.Limit) rowsWanted = false;
                return true;
              });
  if (cancelled) return Status::Failure(std::string(catalog::kSearchCancelled));
  return found;
}

OpenedFindSource OpenFindSource(const std::string& catalogPath) {
  struct stat info {};
  // Only a missing file means there is no catalogue. Any other stat failure goes on to
  // Catalog::Open, whose error then becomes the problem text.
  if (::stat(catalogPath.c_str(), &info) != 0 && errno == ENOENT) return {std::make_shared<QueueFindSource>(), {}};
  Result<catalog::Catalog> opened = catalog::Catalog::Open(catalogPath, catalog::Catalog::Access::Read);
  if (!opened) return {std::make_shared<QueueFindSource>(), opened.Error};
  return {std::make_shared<CatalogueFindSource>(std::move(*opened)), {}};
}

}  // namespace velmarine::window
