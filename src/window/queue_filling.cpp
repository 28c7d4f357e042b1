// The queue as the window fills and empties it: a double click, a folder or
// an archive scanned, a list imported, paths dropped, rows removed; with the
// scan's progress.
#include <algorithm>
#include <string>
#include <vector>

#include "disk/image_format.h"
#include "io/path_parts.h"
#include "queue/path_list_import.h"
#include "queue/queue_inputs.h"
#include "window/browser_places.h"
#include "window/window_controller.h"
#include "window/window_messages.h"
#include "window/window_texts.h"
#include "window/work_scopes.h"

namespace velmarine::window {

using disk::MentionsDiskImage;
using io::FolderOf;
using io::Status;
using queue::AddDiskFile;
using queue::AddOutcome;
using queue::ArchiveScanOutcome;
using queue::ArchivesInScan;
using queue::ImportOutcome;
using queue::ImportPathList;
using queue::InputKind;
using queue::InputOutcome;
using queue::KindOfInput;
using queue::ListInto;
using queue::QueueFill;
using queue::QueueInput;
using queue::QueueInputOptions;
using queue::RepeatedDisks;
using queue::ReportSkippedLines;
using queue::ScanOutcome;
using queue::SkippedLinesReport;
using queue::SkipReason;
using queue::UnlistedInputs;

namespace {

// The details of a message list at most this many lines.
constexpr std::size_t kMostListed = 1000;

// Dropped folders are scanned as "Add Selected Dir to Queue" scans them;
// dropped files the browser would not list are passed over.
constexpr QueueInputOptions kDroppedInputs{.ArchivesInFolders = ArchivesInScan::Skipped,
                                           .Unlisted = UnlistedInputs::PassedOver};

}  // namespace

void WindowController::QueueByDoubleClick() {
  // The folder is read again: after the queue was emptied the stored one is
  // blank, and a double click on the row still selected must queue a full path.
  browserDirectory_ = view_.BrowserDirectory();
  const AddOutcome outcome = AddDiskFile(app_.Queue, browserDirectory_ + browserItemName_, *this);
  if (outcome.RefusedFull) {
    view_.ShowMessage(WarningMessage(window_texts::QueueFullText()));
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
  if (outcome.RefusedFull()) view_.ShowMessage(WarningMessage(window_texts::QueueFullText()));
  std::vector<ScanOutcome::UnreadablePath> unreadable = std::move(outcome.Folder.Unreadable);
  if (!outcome.Archive.Read)
    unreadable.push_back({root, Status::Failure(SkipReason::ArchiveUnreadable, outcome.Archive.Read.Error)});
  for (const ArchiveScanOutcome::PassedOverMember& member : outcome.Archive.PassedOver)
    unreadable.push_back({member.Disk, Status::Failure(SkipReason::NotOfItsFormat, member.Why)});
  if (!unreadable.empty()) {
    std::string details;
    for (std::size_t i = 0; i < unreadable.size() && i < kMostListed; ++i)
      details += unreadable[i].Path + ": " + unreadable[i].Why.Error + "\n";
    if (unreadable.size() > kMostListed)
      details += "... and " + std::to_string(unreadable.size() - kMostListed) + " more\n";
    view_.ShowMessage(WarningMessage(window_texts::NotScannedText(unreadable.size()), details));
  }
  // Nothing was added and nothing above says why: the folder (or archive) holds no disk to add.
  if (app_.Queue.Count() == before && unreadable.empty() && !outcome.RefusedFull() && !outcome.Folder.Cancelled) {
    const std::size_t queuedAlready = outcome.Folder.AlreadyQueued + outcome.Archive.Disks;
    view_.ShowMessage(InformationMessage(queuedAlready > 0 ? window_texts::AlreadyQueuedText(queuedAlready)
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
    view_.ShowMessage(ErrorMessage(window_texts::ListUnreadableText(outcome.ListRead.Error)));
    return;
  }
  if (outcome.RefusedFull) view_.ShowMessage(WarningMessage(window_texts::QueueFullText()));
  const std::string repeats = outcome.AlreadyQueued > 0 ? window_texts::AlreadyQueuedText(outcome.AlreadyQueued) : "";
  if (outcome.Skipped == 0) {
    if (!repeats.empty()) view_.ShowMessage(InformationMessage(repeats));
    return;
  }
  // As the command-line tool names them: those naming a disk first, then the rest.
  std::string details;
  const SkippedLinesReport report = ReportSkippedLines(outcome, outcome.SkippedLines.size());
  for (const std::string& line : report.Lines) details += line + "\n";
  if (report.More > 0) details += "... and " + std::to_string(report.More) + " more\n";
  view_.ShowMessage(
      InformationMessage(window_texts::LinesNotTakenText(listFile, outcome.Skipped,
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
    view_.ShowMessage(WarningMessage(window_texts::QueueFullText()));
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

void WindowController::CountChanged(std::size_t count, QueueFill fill) {
  view_.SetText(WidgetId::QueueFrame,
                fill == QueueFill::Importing ? window_texts::ImportQueueTitle(count) : window_texts::QueueTitle(count));
}

}  // namespace velmarine::window
