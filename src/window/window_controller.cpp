#include "window/window_controller.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "disk/disk_loader.h"
#include "disk/image_format.h"
#include "export/export_kinds.h"
#include "export/text_export.h"
#include "io/path_parts.h"
#include "queue/path_list_import.h"
#include "queue/queue_inputs.h"
#include "render/listing_renderer.h"
#include "window/about_text.h"
#include "window/browser_places.h"
#include "window/web_links.h"
#include "window/window_layout.h"
#include "window/window_texts.h"
#include "window/work_scopes.h"

namespace velmarine {

namespace {

using window_texts::QueueFullText;

// Marks the time a handler runs; events that arrive meanwhile are dropped.
class HandlingScope {
 public:
  explicit HandlingScope(bool& handling) : handling_(handling) { handling_ = true; }
  ~HandlingScope() { handling_ = false; }
  HandlingScope(const HandlingScope&) = delete;
  HandlingScope& operator=(const HandlingScope&) = delete;

 private:
  bool& handling_;
};

WindowMessage Warning(std::string text, std::string details = {}) {
  return {WindowMessage::Kind::Warning, std::string(window_texts::kWarningTitle), std::move(text), std::move(details)};
}

WindowMessage Information(std::string text, std::string details = {}) {
  return {WindowMessage::Kind::Information, std::string(window_texts::kMessageTitle), std::move(text),
          std::move(details)};
}

WindowMessage Error(std::string text) {
  return {WindowMessage::Kind::Error, std::string(window_texts::kErrorTitle), std::move(text), {}};
}

// The details of a message list at most this many lines.
constexpr std::size_t kMostListed = 1000;

// Dropped folders are scanned as "Add Selected Dir to Queue" scans them;
// dropped files the browser would not list are passed over.
constexpr QueueInputOptions kDroppedInputs{.ArchivesInFolders = ArchivesInScan::Skipped,
                                           .Unlisted = UnlistedInputs::PassedOver};

}  // namespace

WindowController::WindowController(WindowView& view) : view_(view) {
  app_.DiskEvents = this;
  app_.ViewEvents = this;
  app_.QueueEvents = this;
}

WindowController::~WindowController() {
  app_.DiskEvents = &NullDiskObserver();
  app_.ViewEvents = &NullViewObserver();
  app_.QueueEvents = &NullQueueObserver();
}

void WindowController::Start() {
  const HandlingScope scope(handling_);  // selections made here are not user events
  app_.View = ViewSettings{};
  PressTogglesOfView();
  view_.SelectQueueRow(-1);
  SetRemoveButtonsEnabled(false);
  for (const WidgetId button : kExportButtons) view_.SetEnabled(button, false);
  SetViewTogglesEnabled(false);
  view_.SetEnabled(WidgetId::AddDirButton, false);
  view_.ShowBlankPicture();
  view_.SetListingRowHeight(app_.View.CellSize());
}

void WindowController::OpenStartArgument(const std::string& argument) {
  if (argument.size() > 1 && argument[0] == '-') {
    view_.ShowMessage(Error(window_texts::UnknownOptionText(argument)));
    return;
  }
  if (!OpenPath(argument)) view_.ShowMessage(Error(window_texts::NoSuchPathText(argument)));
}

bool WindowController::OpenPath(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error).lexically_normal();
  if (error || path.empty()) return false;
  const fs::file_status status = fs::status(absolute, error);
  if (error || !fs::exists(status)) return false;
  if (fs::is_directory(status)) {
    view_.BrowseTo(WithSeparator(absolute.string()), "");
  } else {
    view_.BrowseTo(WithSeparator(absolute.parent_path().string()), absolute.filename().string());
  }
  return true;
}

bool WindowController::ShowFoundDisk(const std::string& path, int slot) {
  if (handling_) return true;
  pendingMark_.reset();
  if (slot >= 0) pendingMark_ = EntryToMark{path, slot};
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::is_regular_file(path, error)) {
    const fs::path file(path);
    // Selected already, the browser would not report the row again; a
    // name it does not list (a disk queued from a path list) it cannot select.
    const bool selected = view_.BrowserDirectory() == WithSeparator(file.parent_path().string()) &&
                          view_.BrowserSelectedText() == file.filename().string();
    if (!selected && IsDiskImageName(file.filename().string())) return OpenPath(path);
  } else {
    // A disk inside an archive is there while its archive is.
    fs::path holder(path);
    while (holder.has_relative_path() && !fs::exists(holder, error)) holder = holder.parent_path();
    if (!fs::is_regular_file(holder, error)) return false;
    const std::vector<std::string>& queued = app_.Queue.Paths();
    if (const auto row = std::find(queued.begin(), queued.end(), path); row != queued.end()) {
      view_.SelectQueueRow(static_cast<int>(row - queued.begin()));
      return true;
    }
  }
  const HandlingScope scope(handling_);
  SetViewTogglesEnabled(true);
  ShowDisk(path);
  return true;
}

void WindowController::HandleWidgetEvent(WidgetId source, WidgetEventType type) {
  if (handling_) {
    // "Quit" during long work ends the program once the work has stopped; all else waits for nothing.
    if (source == WidgetId::QuitButton) endRequested_ = true;
    return;
  }
  const HandlingScope scope(handling_);
  Dispatch(source, type);
  // The export buttons follow the queue after every event, not only at the next one.
  SyncExportButtons();
  EndProgramIfAsked();
}

void WindowController::HandleDrop(const std::vector<std::string>& paths) {
  if (handling_) return;
  const HandlingScope scope(handling_);
  SyncExportButtons();
  for (const std::string& dropped : paths) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path = fs::absolute(dropped, error).lexically_normal();
    if (error || dropped.empty()) continue;
    if (!path.has_filename()) path = path.parent_path();  // "/a/b/" names the folder b
    QueueDropped(path.string());
    if (endRequested_) break;
  }
  SyncExportButtons();
  EndProgramIfAsked();
}

void WindowController::HandleCloseRequest() {
  if (handling_) {
    endRequested_ = true;  // the work in hand stops at its next disk; then the program ends
    return;
  }
  view_.EndProgram();
}

void WindowController::HandleEscape() {
  if (handling_) return;
  const HandlingScope scope(handling_);
  const std::size_t queued = app_.Queue.Count();
  if (queued > 0) {
    const WindowQuestion question{std::string(window_texts::kQuitQuestionTitle),
                                  window_texts::QuitQuestionText(queued),
                                  std::string(window_texts::kQuitAnswer),
                                  std::string(window_texts::kStayAnswer),
                                  true,
                                  true};
    if (!view_.Ask(question)) return;
  }
  view_.EndProgram();
}

WindowController::QueuedDisks WindowController::QueueFoundDisks(const std::vector<std::string>& paths) {
  QueuedDisks queued;
  if (handling_) {
    queued.Refused = true;
    return queued;
  }
  const HandlingScope scope(handling_);
  for (const std::string& path : paths) {
    const AddOutcome outcome = AddDiskFile(app_.Queue, path, *this);
    if (outcome.RefusedFull) {
      queued.Refused = true;
      view_.ShowMessage(Warning(QueueFullText()));
      break;
    }
    ++(outcome.Added ? queued.Added : queued.AlreadyQueued);
  }
  view_.QueueChanged();
  view_.SetText(WidgetId::QueueFrame, window_texts::QueueTitle(app_.Queue.Count()));
  SetRemoveButtonsEnabled(false);
  SyncExportButtons();
  return queued;
}

void WindowController::HandleFolderNotOpened(const std::string& folder) {
  if (handling_) return;
  const HandlingScope scope(handling_);
  std::error_code error;
  std::filesystem::directory_iterator listing(folder, error);
  const std::string reason = error ? error.message() : "it cannot be listed";
  view_.ShowMessage(Warning(window_texts::FolderNotOpenedText(folder, reason)));
}

bool WindowController::WorkCancelled() { return endRequested_ || view_.CancelRequested(); }

void WindowController::EndProgramIfAsked() {
  if (!endRequested_) return;
  endRequested_ = false;
  view_.EndProgram();
}

void WindowController::Dispatch(WidgetId source, WidgetEventType type) {
  SyncExportButtons();
  const std::string selected = SelectedBrowserText();
  if (selected == window_texts::kBrowserHeader || selected == kParentFolderRow)
    view_.SetEnabled(WidgetId::AddDirButton, false);

  switch (source) {
    case WidgetId::FileBrowser: OnFileBrowser(type); break;
    case WidgetId::AddDirButton: AddSelectedDirectory(); break;
    case WidgetId::ImportListButton: ImportList(); break;
    case WidgetId::QueueList: OnQueueList(); break;
    case WidgetId::RemoveCurrentButton: RemoveCurrent(); break;
    case WidgetId::RemoveAllButton: RemoveAll(); break;
    case WidgetId::UpperSetButton:
    case WidgetId::LowerSetButton:
    case WidgetId::C64ColoursButton:
    case WidgetId::BlackWhiteButton:
    case WidgetId::Scale1xButton:
    case WidgetId::Scale2xButton: OnViewToggle(source); break;
    case WidgetId::QuitButton: view_.EndProgram(); break;
    case WidgetId::VisitMakerButton: OpenLink(WebLinks::kMakerHomePage); break;
    case WidgetId::VisitArchiveButton: OpenLink(WebLinks::kArchiveHomePage); break;
    case WidgetId::DonationButton: OpenLink(WebLinks::kDonationPage); break;
    case WidgetId::AboutButton: ShowAbout(); break;
    default:
      if (const std::optional<ExportKind> kind = ExportOfButton(source)) Export(*kind);
      break;  // labels, frames, the separator list and the view have no handler
  }
}

void WindowController::SyncExportButtons() {
  const bool queued = app_.Queue.Count() > 0;
  for (const WidgetId button : kExportButtons) view_.SetEnabled(button, queued);
  view_.SetEnabled(WidgetId::RemoveAllButton, queued);
}

void WindowController::SetViewTogglesEnabled(bool enabled) {
  for (const WidgetId toggle : kViewToggles) view_.SetEnabled(toggle, enabled);
}

// Remove All follows the queue (SyncExportButtons); Remove Current needs a selected row.
void WindowController::SetRemoveButtonsEnabled(bool enabled) {
  view_.SetEnabled(WidgetId::RemoveCurrentButton, enabled);
  view_.SetEnabled(WidgetId::RemoveAllButton, app_.Queue.Count() > 0);
}

void WindowController::PressTogglesOfView() {
  const ViewSettings& v = app_.View;
  view_.SetPressed(WidgetId::UpperSetButton, v.Charset == CharacterSet::UpperCase);
  view_.SetPressed(WidgetId::LowerSetButton, v.Charset == CharacterSet::LowerCase);
  view_.SetPressed(WidgetId::C64ColoursButton, v.Colours == ColourScheme::C64);
  view_.SetPressed(WidgetId::BlackWhiteButton, v.Colours == ColourScheme::BlackWhite);
  view_.SetPressed(WidgetId::Scale1xButton, v.Scale == ViewScale::X1);
  view_.SetPressed(WidgetId::Scale2xButton, v.Scale == ViewScale::X2);
}

std::string WindowController::SelectedBrowserText() {
  return view_.BrowserSelectedText().value_or(std::string(window_texts::kBrowserHeader));
}

// The disk title and the hidden text come from the loader when a disk is
// accepted. A declined path is named with the reason over a blank view; the
// queue and what the exports take stay as they were, and the view toggles
// are disabled, having nothing to draw.
void WindowController::ShowDisk(const std::string& path) {
  CloseViewerUnlessItShows(path);
  const LoadOutcome outcome = app_.LoadDiskAt(path);
  markedSlot_ = pendingMark_ && pendingMark_->Path == path ? pendingMark_->Slot : -1;
  pendingMark_.reset();
  if (outcome == LoadOutcome::Loaded) {
    declinedShown_ = false;
    app_.RenderListing();
    view_.ScrollListingToTop();
    MarkEntryRow();
    SetViewTogglesEnabled(true);  // a shown listing can be drawn another way
    return;
  }
  markedSlot_ = -1;
  MarkEntryRow();
  view_.ShowBlankPicture();
  view_.SetText(WidgetId::HiddenTextLabel, "");
  view_.SetText(WidgetId::ContentsFrame, window_texts::NotShownTitle(path, std::string(DescribeOutcome(outcome))));
  SetViewTogglesEnabled(false);
  declinedShown_ = true;
}

// The blank view under the frame's own title, without hidden text: what
// shows when no disk is shown, so no title names a disk the view does not show.
void WindowController::MarkEntryRow() {
  if (markedSlot_ < 0) {
    view_.MarkListingRow(0, 0);
    return;
  }
  // The header is the listing's row 0; entry slot s is drawn in row s + 1.
  const ListingGeometry geometry = ListingGeometryOf(app_.Listing, app_.View);
  view_.MarkListingRow(geometry.CellY(markedSlot_ + 1), geometry.CellSize);
}

void WindowController::CloseViewerUnlessItShows(const std::string& disk) {
  if (viewerDisk_.empty() || viewerDisk_ == disk) return;
  viewerDisk_.clear();
  view_.CloseViewer();
}

void WindowController::ShowNoDisk() {
  CloseViewerUnlessItShows({});
  markedSlot_ = -1;
  MarkEntryRow();
  app_.CurrentDiskPath.clear();
  declinedShown_ = false;
  view_.ShowBlankPicture();
  view_.SetText(WidgetId::ContentsFrame, std::string(window_texts::kContentsFrame));
  view_.SetText(WidgetId::HiddenTextLabel, "");
  SetViewTogglesEnabled(false);
}

void WindowController::OpenLink(std::string_view address) {
  if (!view_.OpenLink(std::string(address)))
    view_.ShowMessage(Warning(window_texts::LinkNotOpenedText(std::string(address))));
}

void WindowController::OnFileBrowser(WidgetEventType type) {
  SetRemoveButtonsEnabled(false);
  view_.SelectQueueRow(-1);
  const std::optional<std::string> selected = view_.BrowserSelectedText();
  const std::string text = selected.value_or(std::string(window_texts::kBrowserHeader));
  SetViewTogglesEnabled(MentionsDiskImage(text));

  switch (type) {
    case WidgetEventType::DoubleClick:
      view_.SetEnabled(WidgetId::AddDirButton, false);
      if (!selected) return;
      browserItemName_ = text;
      QueueByDoubleClick();
      break;
    case WidgetEventType::Change:
      browserDirectory_ = view_.BrowserDirectory();
      browserItemName_ = text;
      if (selected && MentionsDiskImage(text)) {
        // A folder named like a disk is still a folder to add.
        std::error_code error;
        view_.SetEnabled(WidgetId::AddDirButton,
                         std::filesystem::is_directory(browserDirectory_ + browserItemName_, error));
        ShowDisk(browserDirectory_ + browserItemName_);
      } else {
        // ".." names the folder above: adding it would add far more than the user sees.
        view_.SetEnabled(WidgetId::AddDirButton, !(selected && text == kParentFolderRow));
        // The reason a disk cannot be shown goes with that disk's row.
        if (declinedShown_) ShowNoDisk();
      }
      break;
    case WidgetEventType::Other: break;
  }
}

void WindowController::OnQueueList() {
  const int row = view_.SelectedQueueRow();
  if (row < 0 || static_cast<std::size_t>(row) >= app_.Queue.Count()) return;
  SetRemoveButtonsEnabled(true);
  const std::string& path = app_.Queue.Path(static_cast<std::size_t>(row));
  const bool d64 = MentionsDiskImage(path);
  SetViewTogglesEnabled(d64);
  if (d64) ShowDisk(path);
}

void WindowController::OnViewToggle(WidgetId toggle) {
  switch (toggle) {
    case WidgetId::UpperSetButton: app_.View.UseUpperCaseSet(); break;
    case WidgetId::LowerSetButton: app_.View.UseLowerCaseSet(); break;
    case WidgetId::C64ColoursButton: app_.View.UseC64Colours(); break;
    case WidgetId::BlackWhiteButton: app_.View.UseBlackWhite(); break;
    case WidgetId::Scale1xButton: app_.View.UseScale1x(); break;
    case WidgetId::Scale2xButton: app_.View.UseScale2x(); break;
    default: return;
  }
  app_.RenderListing();
  view_.SetListingRowHeight(app_.View.CellSize());
  MarkEntryRow();  // at the new scale
  view_.ViewerLookChanged(app_.View);
  // A click releases a pressed toggle by itself; both partners are set again.
  PressTogglesOfView();
}

void WindowController::QueueByDoubleClick() {
  // The folder is read again: after the queue was emptied the stored one is
  // blank, and a double click on the row still selected must queue a full path.
  browserDirectory_ = view_.BrowserDirectory();
  const AddOutcome outcome = AddDiskFile(app_.Queue, browserDirectory_ + browserItemName_, *this);
  if (outcome.RefusedFull) {
    view_.ShowMessage(Warning(QueueFullText()));
    return;
  }
  if (!outcome.Added) return;
  view_.QueueChanged();
  // Normally the click before the double click has shown this disk already.
  const std::string candidate = browserDirectory_ + browserItemName_;
  if (app_.CurrentDiskPath != candidate) ShowDisk(candidate);
}

void WindowController::AddSelectedDirectory() {
  const std::optional<std::string> selected = view_.BrowserSelectedText();
  view_.SetEnabled(WidgetId::AddDirButton, false);
  if (!selected) return;  // no folder is selected: there is nothing to scan
  const std::string path = view_.BrowserDirectory() + *selected;
  if (IsBrowsableArchive(path)) {
    AddTree(path, InputKind::Archive);  // its disks, in the archive's order
    return;
  }
  AddTree(path + "/", InputKind::Folder);
}

// Queues the disks of a folder tree (or of an archive), then selects the
// first row and shows its disk.
void WindowController::AddTree(const std::string& root, InputKind kind) {
  InputOutcome outcome;
  const std::size_t before = app_.Queue.Count();
  {
    const ProgressScope progress(view_, progressDelay_, window_texts::kScanProgressTitle, 0);
    scanStart_ = app_.Queue.Count();
    outcome = QueueInput(app_.Queue, root, kind, kDroppedInputs, *this);
    scanStart_.reset();
  }
  view_.QueueChanged();
  view_.SetText(WidgetId::QueueFrame, window_texts::QueueTitle(app_.Queue.Count()));
  if (app_.Queue.Count() > 0) {
    view_.SelectQueueRow(0);
    SetRemoveButtonsEnabled(true);
    const std::string& first = app_.Queue.Path(0);
    if (MentionsDiskImage(first)) ShowDisk(first);
  }
  if (endRequested_) return;  // the program ends; nothing more is said
  if (outcome.RefusedFull()) view_.ShowMessage(Warning(QueueFullText()));
  std::vector<ScanOutcome::UnreadablePath> unreadable = std::move(outcome.Folder.Unreadable);
  if (!outcome.Archive.Read) unreadable.push_back({root, {SkipReason::ArchiveUnreadable, outcome.Archive.Read.Error}});
  for (const ArchiveScanOutcome::PassedOverMember& member : outcome.Archive.PassedOver)
    unreadable.push_back({member.Disk, {SkipReason::NotOfItsFormat, member.Why}});
  if (!unreadable.empty()) {
    std::string details;
    for (std::size_t i = 0; i < unreadable.size() && i < kMostListed; ++i)
      details += unreadable[i].Path + ": " + unreadable[i].Why.Message + "\n";
    if (unreadable.size() > kMostListed)
      details += "... and " + std::to_string(unreadable.size() - kMostListed) + " more\n";
    view_.ShowMessage(Warning(window_texts::NotScannedText(unreadable.size()), details));
  }
  // Nothing was added and nothing above says why: the folder (or archive) holds no disk to add.
  if (app_.Queue.Count() == before && unreadable.empty() && !outcome.RefusedFull() && !outcome.Folder.Cancelled) {
    const std::size_t queuedAlready = outcome.Folder.AlreadyQueued + outcome.Archive.Disks;
    view_.ShowMessage(Information(queuedAlready > 0 ? window_texts::AlreadyQueuedText(queuedAlready)
                                                    : window_texts::NoDiskToAddText(root)));
  }
}

// Replaces the queue with the disks of a list file, or adds them to it: when
// the queue holds disks it asks first (Add, Replace or Cancel). Says which
// lines were not taken and how many disks were queued already.
void WindowController::ImportList() {
  const std::string listFile = view_.AskOpenFile(
      {std::string(window_texts::kImportListTitle), importListFolder_, std::string(window_texts::kImportListPatterns)});
  if (listFile.empty()) return;
  importListFolder_ = FolderOf(listFile);
  ListInto into = ListInto::Replacing;
  if (const std::size_t queued = app_.Queue.Count(); queued > 0) {
    enum Answer : std::size_t { kAdd, kReplace, kCancel };
    const WindowChoice choice{std::string(window_texts::kReplaceQuestionTitle),
                              window_texts::ReplaceQueueText(queued, listFile),
                              {std::string(window_texts::kAddAnswer), std::string(window_texts::kReplaceAnswer),
                               std::string(window_texts::kCancelAnswer)},
                              kAdd,
                              kCancel};
    const std::size_t answer = view_.Choose(choice);
    if (answer != kAdd && answer != kReplace) return;
    if (answer == kAdd) into = ListInto::Appending;
  }
  const ImportOutcome outcome = ImportPathList(app_.Queue, listFile, *this, RepeatedDisks::PassedOver, into);
  view_.QueueChanged();
  if (endRequested_) return;  // the program ends; nothing more is said
  if (!outcome.ListRead) {
    view_.ShowMessage(Error(window_texts::ListUnreadableText(outcome.ListRead.Error)));
    return;
  }
  if (outcome.RefusedFull) view_.ShowMessage(Warning(QueueFullText()));
  const std::string repeats = outcome.AlreadyQueued > 0 ? window_texts::AlreadyQueuedText(outcome.AlreadyQueued) : "";
  if (outcome.Skipped == 0) {
    if (!repeats.empty()) view_.ShowMessage(Information(repeats));
    return;
  }
  // As the command-line tool names them: those naming a disk first, then the rest.
  std::string details;
  const SkippedLinesReport report = ReportSkippedLines(outcome, outcome.SkippedLines.size());
  for (const std::string& line : report.Lines) details += line + "\n";
  if (report.More > 0) details += "... and " + std::to_string(report.More) + " more\n";
  view_.ShowMessage(Information(window_texts::LinesNotTakenText(listFile, outcome.Skipped,
                                                                outcome.Taken + outcome.AlreadyQueued + outcome.Skipped,
                                                                outcome.SkippedNamingDisks) +
                                    (repeats.empty() ? "" : " " + repeats),
                                details));
}

// A dropped path is queued as the command line queues an input named alike
// (QueueInput): a folder or an archive with the progress dialog, then its
// first disk shown; a disk as a double click queues it, then shown. What the
// browser would not list is passed over.
void WindowController::QueueDropped(const std::string& path) {
  const InputKind kind = KindOfInput(path);
  if (kind == InputKind::Folder || kind == InputKind::Archive) {
    AddTree(path, kind);
    return;
  }
  const InputOutcome outcome = QueueInput(app_.Queue, path, kind, kDroppedInputs, *this);
  if (outcome.RefusedFull()) {
    view_.ShowMessage(Warning(QueueFullText()));
    return;
  }
  if (!outcome.File.Added) return;
  view_.QueueChanged();  // no queue row is selected now
  SetRemoveButtonsEnabled(false);
  SetViewTogglesEnabled(true);
  ShowDisk(path);
}

void WindowController::ResetQueueView() {
  browserItemName_.clear();
  browserDirectory_.clear();
  ShowNoDisk();
  SetRemoveButtonsEnabled(false);
}

// Removes the selected row; the row after it (else the new last row) is then
// selected and shown, so that Delete can remove one row after another.
void WindowController::RemoveCurrent() {
  const int row = view_.SelectedQueueRow();
  if (row < 0 || static_cast<std::size_t>(row) >= app_.Queue.Count()) return;
  ResetQueueView();
  app_.Queue.RemoveAt(row);
  view_.QueueChanged();
  view_.SetText(WidgetId::QueueFrame, window_texts::QueueTitle(app_.Queue.Count()));
  if (app_.Queue.Count() == 0) return;
  view_.SelectQueueRow(std::min(row, static_cast<int>(app_.Queue.Count()) - 1));
  OnQueueList();
}

void WindowController::RemoveAll() {
  ResetQueueView();
  app_.Queue.RemoveAll();
  view_.QueueChanged();
  view_.SetText(WidgetId::QueueFrame, std::string(window_texts::kQueueFrame));
}

void WindowController::ShowAbout() {
  view_.ShowMessage({WindowMessage::Kind::Information, AboutTitle(), AboutText(), {}});
}

void WindowController::HiddenTextChanged(const std::string& text) { view_.SetText(WidgetId::HiddenTextLabel, text); }

void WindowController::DiskShown(const std::string& path, const std::string& readError) {
  view_.SetText(WidgetId::ContentsFrame, window_texts::DiskTitle(path, readError));
}

void WindowController::Advanced() {
  if (scanStart_) {
    const std::size_t count = app_.Queue.Count();
    view_.SetProgress(count - *scanStart_, count > *scanStart_ ? app_.Queue.Path(count - 1) : std::string());
  }
  RepaintDuringWork();
}

void WindowController::RepaintDuringWork() {
  if (progressDelay_.DueNow()) view_.ShowProgressDialog();
  view_.PumpEvents();
}

// A folder scan stops at Cancel; any work (an import too) stops when the program is to end.
bool WindowController::CancelRequested() { return endRequested_ || (scanStart_ && WorkCancelled()); }

void WindowController::ViewResized(int width, int height) { view_.DropListing(width, height); }

void WindowController::BitmapReady(const Picture& bitmap) { view_.ShowListing(bitmap); }

void WindowController::CountChanged(std::size_t count, QueueFill fill) {
  view_.SetText(WidgetId::QueueFrame,
                fill == QueueFill::Importing ? window_texts::ImportQueueTitle(count) : window_texts::QueueTitle(count));
}

}  // namespace velmarine
