#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "disk/disk_observer.h"
#include "export/export_report.h"
#include "queue/process_queue.h"
#include "queue/queue_inputs.h"
#include "render/view_observer.h"
#include "window/export_messages.h"
#include "window/progress_delay.h"
#include "window/widget_id.h"
#include "window/window_view.h"

namespace velmarine::window {

// Every rule of the main window, without the toolkit: which widgets are
// enabled and pressed, what each event does, which titles show. Owns the
// program's state and the process queue; talks to the window only through
// WindowView. The window forwards its events here and draws what it is told.
class WindowController : private disk::DiskObserver, private render::ViewObserver, private queue::QueueObserver {
 public:
  explicit WindowController(WindowView& view);
  ~WindowController() override;
  WindowController(const WindowController&) = delete;
  WindowController& operator=(const WindowController&) = delete;

  // The start states: toggles pressed as the view options say, the buttons
  // that need a disk or a queue disabled, nothing selected.
  void Start();

  // A path given at start: a folder opens the browser there; a file opens
  // its folder with the file selected (and so shown). False when there is no
  // such file or folder; the browser then stays at its top level.
  bool OpenPath(const std::string& path);
  // The argument the program was started with: an option it does not know,
  // or a path that names nothing, is said in a message and the browser stays
  // at its top level.
  void OpenStartArgument(const std::string& argument);

  // One event of a widget. Events that arrive while an earlier one is still
  // handled (the window repaints during long work) are discarded.
  void HandleWidgetEvent(WidgetId source, WidgetEventType type = WidgetEventType::Other);
  // Files and folders dropped on the window, queued as the command-line tool
  // queues the same inputs: a disk image as a double click in the browser
  // queues it, a folder as "Add Selected Dir to Queue" adds it, an archive
  // as its disks; other files are passed over.
  void HandleDrop(const std::vector<std::string>& paths);
  // The window's close button and "Quit" end the program at once; during
  // long work they cancel it first (as Cancel does), and the program ends
  // when it has stopped, without its closing message.
  void HandleCloseRequest();
  // Escape ends the program at once while the queue is empty; with disks
  // queued it asks first.
  void HandleEscape();
  // A disk chosen in the Find dialog, shown as a click on it shows it: a file
  // in the browser (its folder opened, the file selected), a disk inside an
  // archive by its queue row when it is queued, else at once. False when
  // there is no disk at path any more.
  // With slot (the entry's place in the directory, 0 for the first), that
  // entry's row is marked and scrolled into view once the disk shows.
  bool ShowFoundDisk(const std::string& path, int slot = -1);
  // Disks chosen in the Find dialog ("Queue these disks"), each queued as a
  // double click queues it; Refused when the window is busy or the queue full.
  struct QueuedDisks {
    std::size_t Added = 0;
    std::size_t AlreadyQueued = 0;
    bool Refused = false;
  };
  QueuedDisks QueueFoundDisks(const std::vector<std::string>& paths);
  // The browser could not open a folder the user asked for.
  void HandleFolderNotOpened(const std::string& folder);

  // The listing's entries are selectable: a click on an entry's row (x, y
  // in the picture's pixels) selects it, a double click opens it in the
  // viewer; a click elsewhere leaves the selection as it is.
  void HandleListingClick(int x, int y, bool doubleClick);
  // Up and Down select the entry above and below, Home and End the first
  // and the last; Enter opens the one selected in the viewer.
  enum class ListingKey { Up, Down, Home, End, Enter };
  void HandleListingKey(ListingKey key);
  // The slot of the entry selected (or chosen in Find), -1 when none.
  int SelectedEntry() const { return markedSlot_; }

  const app::Application& App() const { return app_; }
  app::Application& App() { return app_; }
  const queue::ProcessQueue& Queue() const { return app_.Queue; }
  const std::string& BrowserDirectory() const { return browserDirectory_; }
  // True from a close request or "Quit" during long work until the program ends.
  bool EndPending() const { return endRequested_; }

  // Lets the window repaint during long work, and shows the work's progress
  // dialog once the work has run its delay (ProgressDelay: half a second).
  void RepaintDuringWork();
  ProgressDelay& ProgressTiming() { return progressDelay_; }

 private:
  // The loader's, the renderer's and the queue's notifications, passed to the window.
  void HiddenTextChanged(const std::string& text) override;
  void DiskShown(const std::string& path, const std::string& readError) override;
  // A step of a folder scan or an import: its progress shown, the window repainted.
  void Advanced() override;
  bool CancelRequested() override;
  // Cancel pressed, or the program asked to end, during long work.
  bool WorkCancelled();
  void EndProgramIfAsked();
  void ViewResized(int width, int height) override;
  void BitmapReady(const render::Picture& bitmap) override;
  void CountChanged(std::size_t count, queue::QueueFill fill) override;

  void Dispatch(WidgetId source, WidgetEventType type);
  void SyncExportButtons();
  void SetViewTogglesEnabled(bool enabled);
  void SetRemoveButtonsEnabled(bool enabled);
  void PressTogglesOfView();
  std::string SelectedBrowserText();
  // Shows a disk from its top; one that cannot be shown is named in the
  // frame title with the reason, over a blank view.
  void ShowDisk(const std::string& path);
  void ShowNoDisk();
  // A file of one disk must not show beside another's listing: the viewer
  // closes when the window shows a disk other than the one its file is on.
  void CloseViewerUnlessItShows(const std::string& disk);
  // Marks the row of the entry in markedSlot_ (none when negative) at the view's scale.
  void MarkEntryRow();
  // The slots of the shown listing's entries, in order: the rows that can be selected.
  std::vector<int> SelectableEntries() const;
  void SelectEntry(int slot);
  // Reads the selected entry's file and shows it in the viewer.
  void OpenSelectedEntry();

  void OnFileBrowser(WidgetEventType type);
  void OnQueueList();
  void OnViewToggle(WidgetId toggle);
  void QueueByDoubleClick();
  void AddSelectedDirectory();
  void AddTree(const std::string& root, queue::InputKind kind);
  void QueueDropped(const std::string& path);
  void ImportList();
  void RemoveCurrent();
  void RemoveAll();
  void ResetQueueView();
  void ShowAbout();
  void OpenLink(std::string_view address);
  // The export a button starts, if it is an export button (window_exports.cpp, as the exports are).
  static std::optional<exporting::ExportKind> ExportOfButton(WidgetId button);
  void Export(exporting::ExportKind kind);
  exporting::ExportReport RunExportWithProgress(exporting::ExportKind kind, const std::string& output, char separator,
                                                std::size_t& disksHandled);

  WindowView& view_;
  app::Application app_;
  std::string browserDirectory_;
  std::string browserItemName_;
  bool handling_ = false;
  bool endRequested_ = false;  // the close button or Quit during long work
  bool declinedShown_ = false;
  // The entry Find chose: marked once its disk shows, and while it shows.
  struct EntryToMark {
    std::string Path;
    int Slot = -1;
  };
  std::optional<EntryToMark> pendingMark_;
  int markedSlot_ = -1;
  // The disk whose file the viewer was last opened on; the viewer closes when another is shown.
  std::string viewerDisk_;  // the view is blank under the reason a disk cannot be shown
  // The folder each kind of file was last chosen in since the start; the
  // requesters for that kind open there.
  std::string importListFolder_;
  std::map<exporting::ExportKind, std::string> exportFolders_;
  // While a directory scan runs: the queue's length when it began.
  std::optional<std::size_t> scanStart_;
  ProgressDelay progressDelay_;
};

}  // namespace velmarine::window
