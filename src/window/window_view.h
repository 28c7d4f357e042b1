#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "window/widget_id.h"

namespace velmarine::render {
class Picture;
struct ViewSettings;
}  // namespace velmarine::render

namespace velmarine::window {
struct EntryFile;

// A message box: a title, the text, and optional details the user can unfold
// (for instance the disks an export skipped, with the reasons).
struct WindowMessage {
  enum class Kind { Information, Warning, Error };
  Kind Type = Kind::Information;
  std::string Title;
  std::string Text;
  std::string Details;
};

// A question with two answers. The default answer is taken by Enter, the
// escape answer by Escape (or closing the box).
struct WindowQuestion {
  std::string Title;
  std::string Text;
  std::string YesText;  // the answer that goes on (quit, replace)
  std::string NoText;   // the answer that keeps things as they are
  bool YesIsDefault = false;
  bool EscapeSaysYes = false;
};

// A question with more than two answers, in the order they show. Enter takes
// the default answer, Escape (or closing the box) the escape answer.
struct WindowChoice {
  std::string Title;
  std::string Text;
  std::vector<std::string> Answers;
  std::size_t DefaultAnswer = 0;
  std::size_t EscapeAnswer = 0;
};

// A file requester. Patterns are written "Text (*.txt)|*.txt", pairs of a
// description and a pattern joined by '|'; the first pair is selected.
struct FileRequest {
  std::string Title;
  std::string DefaultFile;  // a name or a full path; empty for none
  std::string Patterns;
};

// What the window controller needs from the window. The desktop window
// implements it over its toolkit; the controller's tests implement it with a
// record of the widget states.
class WindowView {
 public:
  virtual ~WindowView() = default;

  virtual void SetEnabled(WidgetId widget, bool enabled) = 0;
  // Presses or releases a toggle button.
  virtual void SetPressed(WidgetId widget, bool pressed) = 0;
  // The text of a label or the title of a frame.
  virtual void SetText(WidgetId widget, const std::string& text) = 0;

  // The file browser: its current directory, ending in '/' (empty at the top
  // level, where rows name whole paths), and the text of its selected row
  // (none when no row is selected).
  virtual std::string BrowserDirectory() = 0;
  virtual std::optional<std::string> BrowserSelectedText() = 0;
  // Opens a folder in the browser and, when itemName is given, selects that
  // row once it is listed, exactly as a click on it would.
  virtual void BrowseTo(const std::string& directory, const std::string& itemName) = 0;

  // The queue list: its rows mirror the controller's process queue. After a
  // change the rows are read again and no row is selected.
  virtual void QueueChanged() = 0;
  virtual int SelectedQueueRow() = 0;        // -1 when none
  virtual void SelectQueueRow(int row) = 0;  // -1 clears the selection

  // The index of separatorCombo's selected item (0 semicolon, 1 comma, 2 tab).
  virtual int SelectedSeparator() = 0;

  // The listing view. ShowListing shows the bitmap in place: it stays valid
  // until DropListing, which comes before its pixels go away.
  virtual void ShowBlankPicture() = 0;
  virtual void DropListing(int newWidth, int newHeight) = 0;
  virtual void ShowListing(const render::Picture& bitmap) = 0;
  // Scrolls the listing to its top (a new disk is shown from its first line).
  virtual void ScrollListingToTop() = 0;
  // Marks a band of the listing (an entry found by Find), top and height in
  // pixels, and scrolls it into view; height 0 takes the mark away.
  virtual void MarkListingRow(int top, int height) = 0;
  // The height of one text row of the listing in pixels: a wheel step scrolls three.
  virtual void SetListingRowHeight(int pixels) = 0;

  // The file viewer beside the window: shows an entry's file in the view
  // options given, and follows them when they change while it shows.
  virtual void OpenViewer(const EntryFile& file, const render::ViewSettings& look) = 0;
  virtual void ViewerLookChanged(const render::ViewSettings& look) = 0;
  // Closes the viewer and lets its file go (nothing happens when it is not open).
  virtual void CloseViewer() = 0;

  // Modal requesters; an empty result means the user cancelled.
  virtual void ShowMessage(const WindowMessage& message) = 0;
  // True for the yes answer.
  virtual bool Ask(const WindowQuestion& question) = 0;
  // The index of the answer chosen.
  virtual std::size_t Choose(const WindowChoice& choice) = 0;
  virtual std::string AskOpenFile(const FileRequest& request) = 0;
  virtual std::string AskSaveFile(const FileRequest& request) = 0;
  // startFolder: where the requester opens; empty for the toolkit's choice.
  virtual std::string AskDirectory(const std::string& title, const std::string& startFolder) = 0;

  // Hands a web address to the desktop without waiting; false when no
  // program could be started to open it.
  virtual bool OpenLink(const std::string& address) = 0;

  // Lets the window repaint during long work; input that arrives meanwhile is discarded.
  virtual void PumpEvents() = 0;

  // Long work (an export, a directory scan) between BeginProgress and
  // EndProgress, with a progress dialog that ShowProgressDialog shows (the
  // controller does once the work has run about half a second): a Cancel
  // button, done of total disks (total 0: not known beforehand) and the disk
  // in hand, refreshed when the window repaints. The shown dialog takes input
  // while all other input stays discarded.
  virtual void BeginProgress(const std::string& title, std::size_t total) = 0;
  virtual void ShowProgressDialog() = 0;
  virtual void SetProgress(std::size_t done, const std::string& item) = 0;
  // True once the user pressed Cancel (or closed the dialog) since BeginProgress.
  virtual bool CancelRequested() = 0;
  virtual void EndProgress() = 0;

  // Ends the program at once; nothing is saved.
  virtual void EndProgram() = 0;
};

}  // namespace velmarine::window
