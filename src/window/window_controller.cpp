#include "window/window_controller.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "disk/image_format.h"
#include "export/export_kinds.h"
#include "export/text_export.h"
#include "io/path_parts.h"
#include "window/about_text.h"
#include "window/browser_places.h"
#include "window/web_links.h"
#include "window/window_layout.h"
#include "window/window_messages.h"
#include "window/window_texts.h"
#include "window/work_scopes.h"

namespace velmarine::window {

using disk::IsDiskImageName;
using disk::MentionsDiskImage;
using disk::NullDiskObserver;
using exporting::ExportKind;
using queue::AddDiskFile;
using queue::AddOutcome;
using queue::NullQueueObserver;
using render::NullViewObserver;
using render::ViewSettings;

namespace {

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
    view_.ShowMessage(ErrorMessage(window_texts::UnknownOptionText(argument)));
    return;
  }
  if (!OpenPath(argument)) view_.ShowMessage(ErrorMessage(window_texts::NoSuchPathText(argument)));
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
      view_.ShowMessage(WarningMessage(window_texts::QueueFullText()));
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
  view_.ShowMessage(WarningMessage(window_texts::FolderNotOpenedText(folder, reason)));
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

// Remove All follows the queue (SyncExportButtons); Remove Current needs a selected row.
void WindowController::SetRemoveButtonsEnabled(bool enabled) {
  view_.SetEnabled(WidgetId::RemoveCurrentButton, enabled);
  view_.SetEnabled(WidgetId::RemoveAllButton, app_.Queue.Count() > 0);
}

std::string WindowController::SelectedBrowserText() {
  return view_.BrowserSelectedText().value_or(std::string(window_texts::kBrowserHeader));
}

void WindowController::OpenLink(std::string_view address) {
  if (!view_.OpenLink(std::string(address)))
    view_.ShowMessage(WarningMessage(window_texts::LinkNotOpenedText(std::string(address))));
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

void WindowController::ShowAbout() {
  view_.ShowMessage({WindowMessage::Kind::Information, AboutTitle(), AboutText(), {}});
}

}  // namespace velmarine::window
