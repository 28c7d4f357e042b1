#include "window/window_controller.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "app/about_text.h"
#include "app/web_links.h"
#include "app/window_texts.h"
#include "disk/disk_loader.h"
#include "disk/image_format.h"
#include "export/pdf_export.h"
#include "export/png_export.h"
#include "export/text_export.h"
#include "pdf/document.h"
#include "queue/directory_scan.h"
#include "queue/path_list_import.h"
#include "window/window_layout.h"

namespace velmarine {

namespace {

std::string WithSeparator(std::string directory) {
  if (directory.empty() || directory.back() != '/') directory += '/';
  return directory;
}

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
  return {WindowMessage::Kind::Warning, std::string(window_texts::kMessageTitle), std::move(text), std::move(details)};
}

WindowMessage Error(std::string text) {
  return {WindowMessage::Kind::Error, std::string(window_texts::kErrorTitle), std::move(text), {}};
}

// The progress dialog of one piece of long work.
class ProgressScope {
 public:
  ProgressScope(WindowView& view, std::string_view title, std::size_t total) : view_(view) {
    view_.BeginProgress(std::string(title), total);
  }
  ~ProgressScope() { view_.EndProgress(); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

 private:
  WindowView& view_;
};

// Each sheet of the PDF rests this long as a picture file before it is
// embedded; the window keeps painting and takes Cancel meanwhile.
constexpr int kSheetPauseMilliseconds = 500;

// The files the browser lists: names ending in ".d64", ".d71", ".d81", ".g64"
// or ".t64", letter case ignored.
bool MatchesBrowserPattern(std::string_view name) {
  return name.size() >= 4 && MentionsDiskImage(name.substr(name.size() - 4));
}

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
  view_.SetEnabled(WidgetId::addDirButton, false);
  view_.ShowBlankPicture();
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

void WindowController::HandleWidgetEvent(WidgetId source, WidgetEventType type) {
  if (handling_) return;
  const HandlingScope scope(handling_);
  Dispatch(source, type);
  // The export buttons follow the queue after every event, not only at the next one.
  SyncExportButtons();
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
    if (fs::is_directory(path, error))
      AddTree(WithSeparator(path.string()));
    else if (fs::is_regular_file(path, error) && MatchesBrowserPattern(path.filename().string()))
      QueueDroppedFile(path.string());
  }
  SyncExportButtons();
}

void WindowController::HandleCloseRequest() { view_.EndProgram(); }

void WindowController::HandleEscape() {
  if (!handling_) view_.EndProgram();
}

void WindowController::Dispatch(WidgetId source, WidgetEventType type) {
  SyncExportButtons();
  const std::string selected = SelectedBrowserText();
  if (selected == window_texts::kBrowserHeader || selected == "..") view_.SetEnabled(WidgetId::addDirButton, false);

  switch (source) {
    case WidgetId::fileBrowser: OnFileBrowser(type); break;
    case WidgetId::addDirButton: AddSelectedDirectory(); break;
    case WidgetId::importListButton: ImportList(); break;
    case WidgetId::queueList: OnQueueList(); break;
    case WidgetId::removeCurrentButton: RemoveCurrent(); break;
    case WidgetId::removeAllButton: RemoveAll(); break;
    case WidgetId::upperSetButton:
    case WidgetId::lowerSetButton:
    case WidgetId::c64ColoursButton:
    case WidgetId::blackWhiteButton:
    case WidgetId::scale1xButton:
    case WidgetId::scale2xButton: OnViewToggle(source); break;
    case WidgetId::quitButton: view_.EndProgram(); break;
    case WidgetId::visitMakerButton: view_.OpenLink(std::string(WebLinks::MakerHomePage)); break;
    case WidgetId::visitArchiveButton: view_.OpenLink(std::string(WebLinks::ArchiveHomePage)); break;
    case WidgetId::donationButton: view_.OpenLink(std::string(WebLinks::DonationPage)); break;
    case WidgetId::aboutButton: ShowAbout(); break;
    case WidgetId::exportPngButton: Export(ExportKind::Png); break;
    case WidgetId::exportTxtButton: Export(ExportKind::Txt); break;
    case WidgetId::exportCsvButton: Export(ExportKind::Csv); break;
    case WidgetId::exportPdfButton: Export(ExportKind::Pdf); break;
    default: break;  // labels, frames, the separator list and the view have no handler
  }
}

void WindowController::SyncExportButtons() {
  const bool queued = app_.Queue.Count() > 0;
  for (const WidgetId button : kExportButtons) view_.SetEnabled(button, queued);
}

void WindowController::SetViewTogglesEnabled(bool enabled) {
  for (const WidgetId toggle : kViewToggles) view_.SetEnabled(toggle, enabled);
}

void WindowController::SetRemoveButtonsEnabled(bool enabled) {
  view_.SetEnabled(WidgetId::removeCurrentButton, enabled);
  view_.SetEnabled(WidgetId::removeAllButton, enabled);
}

void WindowController::PressTogglesOfView() {
  const ViewSettings& v = app_.View;
  view_.SetPressed(WidgetId::upperSetButton, v.CharsetOffset == 0);
  view_.SetPressed(WidgetId::lowerSetButton, v.CharsetOffset != 0);
  view_.SetPressed(WidgetId::c64ColoursButton, v.ColourScheme == 1);
  view_.SetPressed(WidgetId::blackWhiteButton, v.ColourScheme != 1);
  view_.SetPressed(WidgetId::scale1xButton, v.CellSize == 8);
  view_.SetPressed(WidgetId::scale2xButton, v.CellSize != 8);
}

std::string WindowController::SelectedBrowserText() {
  return view_.BrowserSelectedText().value_or(std::string(window_texts::kBrowserHeader));
}

// The disk title and the hidden text come from the loader, so they change
// only when a disk is accepted: a declined path leaves the shown disk, its
// title and its hidden text together.
void WindowController::ShowDisk(const std::string& path) {
  if (app_.LoadDiskAt(path) == LoadOutcome::Loaded) app_.RenderListing();
}

void WindowController::OnFileBrowser(WidgetEventType type) {
  SetRemoveButtonsEnabled(false);
  view_.SelectQueueRow(-1);
  const std::optional<std::string> selected = view_.BrowserSelectedText();
  const std::string text = selected.value_or(std::string(window_texts::kBrowserHeader));
  SetViewTogglesEnabled(MentionsDiskImage(text));

  switch (type) {
    case WidgetEventType::DoubleClick:
      view_.SetEnabled(WidgetId::addDirButton, false);
      if (!selected) return;
      browserItemName_ = text;
      QueueByDoubleClick();
      break;
    case WidgetEventType::Change:
      browserDirectory_ = view_.BrowserDirectory();
      browserItemName_ = text;
      if (selected && MentionsDiskImage(text)) {
        view_.SetEnabled(WidgetId::addDirButton, false);
        ShowDisk(browserDirectory_ + browserItemName_);
      } else {
        view_.SetEnabled(WidgetId::addDirButton, true);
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
  if (d64) ShowDisk(path);
  SetViewTogglesEnabled(d64);
}

void WindowController::OnViewToggle(WidgetId toggle) {
  switch (toggle) {
    case WidgetId::upperSetButton: app_.View.UseUpperCaseSet(); break;
    case WidgetId::lowerSetButton: app_.View.UseLowerCaseSet(); break;
    case WidgetId::c64ColoursButton: app_.View.UseC64Colours(); break;
    case WidgetId::blackWhiteButton: app_.View.UseBlackWhite(); break;
    case WidgetId::scale1xButton: app_.View.UseScale1x(); break;
    case WidgetId::scale2xButton: app_.View.UseScale2x(); break;
    default: return;
  }
  app_.RenderListing();
  // A click releases a pressed toggle by itself; both partners are set again.
  PressTogglesOfView();
}

void WindowController::QueueByDoubleClick() {
  // The folder is read again: after the queue was emptied the stored one is
  // blank, and a double click on the row still selected must queue a full path.
  browserDirectory_ = view_.BrowserDirectory();
  const AddOutcome outcome = velmarine::QueueByDoubleClick(app_.Queue, browserDirectory_, browserItemName_, *this);
  if (outcome.refusedFull) {
    view_.ShowMessage(Warning(QueueFullText()));
    return;
  }
  if (!outcome.added) return;
  view_.QueueChanged();
  // Normally the click before the double click has shown this disk already.
  const std::string candidate = browserDirectory_ + browserItemName_;
  if (app_.CurrentDiskPath != candidate) ShowDisk(candidate);
}

void WindowController::AddSelectedDirectory() {
  const std::optional<std::string> selected = view_.BrowserSelectedText();
  view_.SetEnabled(WidgetId::addDirButton, false);
  if (!selected) return;  // no folder is selected: there is nothing to scan
  AddTree(view_.BrowserDirectory() + *selected + "/");
}

// Queues the disks of a folder tree, then selects the first row and shows its disk.
void WindowController::AddTree(const std::string& root) {
  ScanOutcome outcome;
  {
    const ProgressScope progress(view_, window_texts::kScanProgressTitle, 0);
    scanStart_ = app_.Queue.Count();
    outcome = AddDirectory(app_.Queue, root, *this);
    scanStart_.reset();
  }
  view_.QueueChanged();
  view_.SetText(WidgetId::queueFrame, QueueTitle(app_.Queue.Count()));
  if (app_.Queue.Count() > 0) {
    view_.SelectQueueRow(0);
    SetRemoveButtonsEnabled(true);
    const std::string& first = app_.Queue.Path(0);
    if (MentionsDiskImage(first)) ShowDisk(first);
  }
  if (outcome.refusedFull) view_.ShowMessage(Warning(QueueFullText()));
}

void WindowController::ImportList() {
  const std::string listFile = view_.AskOpenFile(
      {std::string(window_texts::kImportListTitle), "", std::string(window_texts::kImportListPatterns)});
  if (listFile.empty()) return;
  const ImportOutcome outcome = ImportPathList(app_.Queue, listFile, *this);
  view_.QueueChanged();
  if (!outcome.opened) {
    view_.ShowMessage(Error(window_texts::ListUnreadableText(outcome.error)));
  } else if (outcome.refusedFull) {
    view_.ShowMessage(Warning(QueueFullText()));
  }
}

// As a double click queues a browser file: the disk is queued once and shown.
void WindowController::QueueDroppedFile(const std::string& path) {
  const std::string name(FileNamePart(path));
  const std::string directory = path.substr(0, path.size() - name.size());
  const AddOutcome outcome = velmarine::QueueByDoubleClick(app_.Queue, directory, name, *this);
  if (outcome.refusedFull) {
    view_.ShowMessage(Warning(QueueFullText()));
    return;
  }
  if (!outcome.added) return;
  view_.QueueChanged();  // no queue row is selected now
  SetRemoveButtonsEnabled(false);
  ShowDisk(path);
  SetViewTogglesEnabled(true);
}

void WindowController::ResetQueueView() {
  app_.CurrentDiskPath.clear();
  browserItemName_.clear();
  browserDirectory_.clear();
  view_.ShowBlankPicture();
  SetRemoveButtonsEnabled(false);
  SetViewTogglesEnabled(false);
}

void WindowController::RemoveCurrent() {
  const int row = view_.SelectedQueueRow();
  if (row < 0 || static_cast<std::size_t>(row) >= app_.Queue.Count()) return;
  ResetQueueView();
  app_.Queue.RemoveAt(row);
  view_.QueueChanged();
  view_.SetText(WidgetId::queueFrame, QueueTitle(app_.Queue.Count()));
}

void WindowController::RemoveAll() {
  ResetQueueView();
  app_.Queue.RemoveAll();
  view_.QueueChanged();
  view_.SetText(WidgetId::queueFrame, QueueTitleWithoutCount());
}

void WindowController::ShowAbout() {
  view_.ShowMessage({WindowMessage::Kind::Information, AboutTitle(), AboutText(), {}});
}

// An export of the whole queue: asks where to, runs with the progress
// dialog, and says how it went.
void WindowController::Export(ExportKind kind) {
  if (app_.Queue.Count() == 0) return;
  // The separator is read when the export starts, before the requester.
  const char separator = SeparatorOfItem(view_.SelectedSeparator());
  std::string output;
  switch (kind) {
    case ExportKind::Png:
      output = view_.AskDirectory(std::string(window_texts::kPngDirectoryTitle));
      if (!output.empty()) output = WithSeparator(output);
      break;
    case ExportKind::Txt:
    case ExportKind::Csv:
    case ExportKind::Pdf: {
      const std::string_view defaultFile = kind == ExportKind::Txt   ? window_texts::kTxtDefaultFile
                                           : kind == ExportKind::Csv ? window_texts::kCsvDefaultFile
                                                                     : window_texts::kPdfDefaultFile;
      output = view_.AskSaveFile({std::string(window_texts::kSaveFileTitle), std::string(defaultFile),
                                  std::string(window_texts::kAnyFilePatterns)});
      break;
    }
  }
  if (output.empty()) return;  // cancelled: nothing is written, nothing is said

  std::error_code error;
  const bool outputExisted = kind != ExportKind::Png && std::filesystem::exists(output, error);
  std::size_t disksHandled = 0;
  const ExportReport report = RunExportWithProgress(kind, output, separator, disksHandled);
  // The PDF leaves the view at 1X.
  if (kind == ExportKind::Pdf) PressTogglesOfView();
  view_.ShowMessage(ExportMessage(kind, report, output, disksHandled, outputExisted));
}

ExportReport WindowController::RunExportWithProgress(ExportKind kind, const std::string& output, char separator,
                                                     std::size_t& disksHandled) {
  const ProgressScope progress(view_, window_texts::kExportProgressTitle, app_.Queue.Count());
  ExportProgress hooks;
  hooks.BeforeDisk = [&](std::size_t index, const std::string& path) {
    disksHandled = index;
    view_.SetProgress(index, path);
    view_.PumpEvents();
  };
  hooks.Cancelled = [this] { return view_.CancelRequested(); };
  ExportReport report;
  switch (kind) {
    case ExportKind::Png: report = ExportPngImages(app_, app_.Queue.Snapshot(), output, hooks); break;
    case ExportKind::Txt: report = ExportTxt(app_, app_.Queue.Snapshot(), output, hooks); break;
    case ExportKind::Csv: report = ExportCsv(app_, app_.Queue.Snapshot(), output, separator, hooks); break;
    case ExportKind::Pdf: {
      hooks.SheetSaved = [this](int, const std::string&) { view_.Wait(kSheetPauseMilliseconds); };
      PdfDocument pdf;
      report = ExportPdf(app_, pdf, app_.Queue.Snapshot(), output, 0, hooks);
      break;
    }
  }
  if (!report.Cancelled) disksHandled = static_cast<std::size_t>(report.QueuedDisks);
  return report;
}

void WindowController::HiddenTextChanged(const std::string& text) { view_.SetText(WidgetId::hiddenTextLabel, text); }

void WindowController::DiskTitleChanged(const std::string& title) { view_.SetText(WidgetId::contentsFrame, title); }

void WindowController::PumpEvents() {
  if (scanStart_) {
    const std::size_t count = app_.Queue.Count();
    view_.SetProgress(count - *scanStart_, count > *scanStart_ ? app_.Queue.Path(count - 1) : std::string());
  }
  view_.PumpEvents();
}

bool WindowController::CancelRequested() { return scanStart_ && view_.CancelRequested(); }

void WindowController::ViewResized(int width, int height) { view_.DropListing(width, height); }

void WindowController::BitmapReady(const Picture& bitmap) { view_.ShowListing(bitmap); }

void WindowController::TitleChanged(const std::string& title) { view_.SetText(WidgetId::queueFrame, title); }

}  // namespace velmarine
