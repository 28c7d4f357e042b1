#pragma once

#include <string>

#include "text/file_view.h"
#include "window/window_view.h"

namespace velmarine::window {

// What the viewer shows of a file besides the file itself, worded.
struct ViewerFacts {
  std::string Name;         // "\"LOADER\""
  std::string Type;         // "PRG"
  std::string Size;         // "1,234 bytes, 5 blocks"
  std::string LoadAddress;  // "$0801", or "none"
  std::string ReadError;    // empty when the file read whole
};

// What the viewer's controller needs from its window. The desktop window
// implements it with a window beside the main window; the tests with a record.
class ViewerView {
 public:
  virtual ~ViewerView() = default;

  // Shows the viewer, or raises it when it shows already.
  virtual void OpenViewer(const std::string& title) = 0;
  // Closes only the viewer.
  virtual void CloseViewer() = 0;
  virtual void ShowFacts(const ViewerFacts& facts) = 0;
  // Presses the button of the view shown, releasing the other two.
  virtual void PressViewButton(text::FileView view) = 0;
  // The view's picture is rows rows of rowHeight pixels, width pixels wide,
  // drawn by the controller's Rows as the window shows them; it replaces
  // what showed and starts at its top.
  virtual void ShowViewPicture(int width, int rows, int rowHeight) = 0;
  // Puts UTF-8 text on the clipboard.
  virtual void CopyText(const std::string& text) = 0;
  // A save requester over the viewer; empty when the user cancelled.
  virtual std::string AskSaveFile(const FileRequest& request) = 0;
  virtual void ShowViewerMessage(const WindowMessage& message) = 0;
};

}  // namespace velmarine::window
