#include "window/find_controller.h"

#include "app/find_texts.h"
#include "app/window_texts.h"
#include "catalog/catalog.h"

namespace velmarine {

namespace {

WindowMessage FindWarning(std::string text) {
  return {WindowMessage::Kind::Warning, std::string(window_texts::kWarningTitle), std::move(text), {}};
}

std::string MarkOf(catalog::DiskState state) {
  switch (state) {
    case catalog::DiskState::Current: return {};
    case catalog::DiskState::Changed: return std::string(find_texts::kChangedMark);
    case catalog::DiskState::Gone: return std::string(find_texts::kGoneMark);
  }
  return {};
}

}  // namespace

void FindController::Open() { Open(catalog::DefaultCatalogPath()); }

void FindController::Open(const std::string& catalogPath) {
  OpenedFindSource opened = OpenFindSource(catalogPath, window_.Queue());
  source_ = std::move(opened.Source);
  const std::size_t queued = window_.Queue().Count();
  view_.OpenFind();
  if (source_->IsCatalogue())
    view_.SetFindSource(find_texts::CatalogueSourceText(catalogPath));
  else if (opened.Problem.empty())
    view_.SetFindSource(find_texts::QueueSourceText(catalogPath, queued));
  else
    view_.SetFindSource(find_texts::QueueInsteadSourceText(queued));
  Search();
  if (!opened.Problem.empty())
    view_.ShowFindMessage(FindWarning(find_texts::CatalogueProblemText(opened.Problem, queued)));
}

void FindController::PatternChanged(const std::string& pattern) {
  pattern_ = pattern;
  if (source_) Search();
}

void FindController::Search() {
  found_ = {};
  if (pattern_.empty()) {
    view_.ShowFoundRows({});
    view_.SetFindStatus(std::string(find_texts::kEmptyPatternText));
    return;
  }
  Result<FoundEntries> found = source_->Find(pattern_, window_.App().View.CharsetOffset, kShownRows, kCountedMatches);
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
    changed += entry.State == catalog::DiskState::Changed ? 1 : 0;
    gone += entry.State == catalog::DiskState::Gone ? 1 : 0;
    rows.push_back({entry.Path, entry.Name, entry.Type, MarkOf(entry.State), entry.State == catalog::DiskState::Gone});
  }
  view_.ShowFoundRows(rows);
  view_.SetFindStatus(find_texts::ResultCountText(pattern_, found_.Shown.size(), found_.Total, found_.TotalIsLowerBound,
                                                  changed, gone));
}

void FindController::Choose(int row) {
  if (row < 0) row = 0;
  if (static_cast<std::size_t>(row) >= found_.Shown.size()) return;
  const FoundEntry& entry = found_.Shown[static_cast<std::size_t>(row)];
  if (entry.State == catalog::DiskState::Gone || !window_.ShowFoundDisk(entry.Path))
    view_.ShowFindMessage(FindWarning(find_texts::VanishedText(entry.Path, source_->IsCatalogue())));
}

void FindController::Escape() { view_.CloseFind(); }

}  // namespace velmarine
