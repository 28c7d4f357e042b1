#include "window/find_controller.h"

#include "catalog/catalog.h"
#include "window/find_texts.h"
#include "window/window_texts.h"

namespace velmarine::window {

using io::Result;

namespace {

WindowMessage FindWarning(std::string text) {
  return {WindowMessage::Kind::Warning, std::string(window_texts::kWarningTitle), std::move(text), {}};
}

std::string MarkOf(FoundState state) {
  switch (state) {
    case FoundState::Current: return {};
    case FoundState::Changed: return std::string(find_texts::kChangedMark);
    case FoundState::Gone: return std::string(find_texts::kGoneMark);
  }
  return {};
}

}  // namespace

FindController::~FindController() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void FindController::Open() {
  // Without a home folder there is no catalogue to look for: the queue is searched.
  const Result<std::string> path = catalog::DefaultCatalogPath();
  Open(path ? *path : std::string());
}

void FindController::Open(const std::string& catalogPath) {
  OpenedFindSource opened = OpenFindSource(catalogPath);
  source_ = std::move(opened.Source);
  const std::size_t queued = window_.Queue().Count();
  view_.OpenFind();
  if (source_->IsCatalogue())
    view_.SetFindSource(find_texts::CatalogueSourceText(catalogPath));
  else if (opened.Problem.empty())
    view_.SetFindSource(find_texts::QueueSourceText(catalogPath, queued));
  else
    view_.SetFindSource(find_texts::QueueInsteadSourceText(queued));
  AskForSearch();
  if (!opened.Problem.empty())
    view_.ShowFindMessage(FindWarning(find_texts::CatalogueProblemText(opened.Problem, queued)));
}

void FindController::PatternChanged(const std::string& pattern) {
  pattern_ = pattern;
  if (source_) AskForSearch();
}

void FindController::AskForSearch() {
  ++generation_;
  latest_.store(generation_);  // the search running now, if any, is moot
  if (pattern_.empty()) {
    found_ = {};
    view_.ShowFoundRows({});
    view_.SetFindStatus(std::string(find_texts::kEmptyPatternText));
    return;
  }
  Search search{source_, {pattern_, window_.App().View.Charset, kShownRows, kCountedMatches, nullptr, {}}, generation_};
  if (!source_->IsCatalogue()) search.Request.Queue = window_.Queue().Snapshot();
  // The thread is joined before the controller goes.
  search.Request.Cancelled = [this, generation = generation_] { return latest_.load() != generation; };
  {
    const std::lock_guard lock(mutex_);
    waiting_ = std::move(search);  // one asked for before and not begun is passed over
    if (!thread_.joinable()) thread_ = std::thread([this] { SearchThread(); });
  }
  wake_.notify_one();
}

void FindController::SearchThread() {
  for (;;) {
    Search search;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || waiting_.has_value(); });
      if (stopping_) return;
      search = std::move(*waiting_);
      waiting_.reset();
      searching_ = true;
    }
    Result<FoundEntries> found = search.Source->Find(search.Request);
    view_.Post([this, generation = search.Generation, found = std::move(found)]() mutable {
      Show(generation, std::move(found));
    });
    {
      const std::lock_guard lock(mutex_);
      searching_ = false;
    }
    idle_.notify_all();
  }
}

bool FindController::WaitForSearches(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, timeout, [this] { return !searching_ && !waiting_.has_value(); });
}

void FindController::Show(std::uint64_t generation, Result<FoundEntries> found) {
  if (generation != generation_) return;  // typed over since
  found_ = {};
  if (!found) {
    view_.ShowFoundRows({});
    view_.SetFindStatus(find_texts::SearchFailedText(found.Error));
    return;
  }
  found_ = std::move(*found);
  std::vector<FindRow> rows;
  rows.reserve(found_.Shown.size());
  std::size_t changed = 0;
  std::size_t gone = 0;
  for (const FoundEntry& entry : found_.Shown) {
    changed += entry.State == FoundState::Changed ? 1 : 0;
    gone += entry.State == FoundState::Gone ? 1 : 0;
    rows.push_back(
        {entry.Path, entry.Name, entry.Type, MarkOf(entry.State), entry.State == FoundState::Gone, entry.Blocks});
  }
  view_.ShowFoundRows(rows);
  view_.SetFindStatus(find_texts::ResultCountText(pattern_, found_.Shown.size(), found_.Total, found_.TotalIsLowerBound,
                                                  changed, gone));
}

void FindController::Choose(int row) {
  if (row < 0) row = 0;
  if (static_cast<std::size_t>(row) >= found_.Shown.size()) return;
  const FoundEntry& entry = found_.Shown[static_cast<std::size_t>(row)];
  if (entry.State == FoundState::Gone || !window_.ShowFoundDisk(entry.Path, entry.Slot))
    view_.ShowFindMessage(FindWarning(find_texts::VanishedText(entry.Path, source_->IsCatalogue())));
}

void FindController::Escape() { view_.CloseFind(); }

void FindController::QueueShown() {
  std::vector<std::string> disks;
  for (const FoundEntry& entry : found_.Shown) {
    if (entry.State == FoundState::Gone) continue;
    if (disks.empty() || disks.back() != entry.Path) disks.push_back(entry.Path);  // rows of a disk come together
  }
  if (disks.empty()) return;
  const WindowController::QueuedDisks queued = window_.QueueFoundDisks(disks);
  if (queued.Refused) return;  // the window is busy, or said the queue is full
  view_.ShowFindMessage({WindowMessage::Kind::Information,
                         std::string(window_texts::kMessageTitle),
                         find_texts::QueuedFoundText(queued.Added, queued.AlreadyQueued),
                         {}});
}

}  // namespace velmarine::window
