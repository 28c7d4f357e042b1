#pragma once

#include <QWidget>
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ui/event_pump.h"
#include "ui/window_fonts.h"
#include "window/window_controller.h"
#include "window/window_layout.h"
#include "window/window_view.h"

class QListView;
class QScrollArea;

namespace velmarine::ui {

class FileBrowser;
class FindDialog;
class ListingImageView;
class ProgressDialog;
class QueueListModel;
class ViewerWindow;

// The main window: the widgets of the window table, drawn as the controller
// says. Every user event goes to the controller; nothing here decides.
class MainWindow : public QWidget, public window::WindowView {
 public:
  explicit MainWindow(QWidget* parent = nullptr, WindowFonts::Source fonts = WindowFonts::Source::Tahoma);
  ~MainWindow() override;

  window::WindowController& Controller() { return *controller_; }
  QWidget* Widget(window::WidgetId id) const { return widgets_[static_cast<std::size_t>(id)]; }
  FileBrowser* Browser() const;
  ListingImageView* ImageView() const;
  const EventPump& Pump() const { return pump_; }
  const WindowFonts& Fonts() const { return fonts_; }

  // What ending the program does besides closing the window (the program
  // leaves its event loop; tests only watch).
  void SetEndAction(std::function<void()> action) { endAction_ = std::move(action); }
  bool EndRequested() const { return ended_; }

  // WindowView
  void SetEnabled(window::WidgetId widget, bool enabled) override;
  void SetPressed(window::WidgetId widget, bool pressed) override;
  void SetText(window::WidgetId widget, const std::string& text) override;
  std::string BrowserDirectory() override;
  std::optional<std::string> BrowserSelectedText() override;
  void BrowseTo(const std::string& directory, const std::string& itemName) override;
  void QueueChanged() override;
  int SelectedQueueRow() override;
  void SelectQueueRow(int row) override;
  void ShowBlankPicture() override;
  void DropListing(int newWidth, int newHeight) override;
  void ShowListing(const render::Picture& bitmap) override;
  void ScrollListingToTop() override;
  void MarkListingRow(int top, int height) override;
  void SetListingRowHeight(int pixels) override;
  void OpenViewer(const window::EntryFile& file, const render::ViewSettings& look) override;
  void ViewerLookChanged(const render::ViewSettings& look) override;
  void CloseViewer() override;
  void ShowMessage(const window::WindowMessage& message) override;
  bool Ask(const window::WindowQuestion& question) override;
  std::size_t Choose(const window::WindowChoice& choice) override;
  std::string AskOpenFile(const window::FileRequest& request) override;
  std::string AskSaveFile(const window::FileRequest& request) override;
  std::string AskDirectory(const std::string& title, const std::string& startFolder) override;
  int SelectedSeparator() override;
  bool OpenLink(const std::string& address) override;
  void PumpEvents() override;
  void EndProgram() override;
  void BeginProgress(const std::string& title, std::size_t total) override;
  void ShowProgressDialog() override;
  void SetProgress(std::size_t done, const std::string& item) override;
  bool CancelRequested() override;
  void EndProgress() override;

  // What a button's frame and a frame's corner take from a caption's width,
  // and the smallest size a caption is made for the stand-in font.
  static constexpr int kButtonRoom = 6;
  static constexpr int kFrameTitleRoom = 16;
  static constexpr int kDropDownRoom = 24;
  static constexpr int kSmallestCaptionPixels = 7;

  // Ctrl+F: the Find dialog over the catalogue (or the queue), made on first use.
  FindDialog* OpenFindDialog();
  FindDialog* Find() const { return find_; }
  // The file viewer, made when an entry is first opened.
  ViewerWindow* Viewer() const { return viewer_; }

  // The progress dialog of the work that runs now, if any.
  ProgressDialog* Progress() const { return progress_; }
  // Runs each time the work reports its progress (disks done); tests hold
  // the work there, at a known point, whatever the machine's speed.
  void SetProgressHook(std::function<void(std::size_t done)> hook) { progressHook_ = std::move(hook); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildWidgets();
  void Connect();
  void Forward(window::WidgetId source, window::WidgetEventType type = window::WidgetEventType::Other);
  void ApplyText(window::WidgetId widget, const std::string& text);
  // With the stand-in font, makes the widget's font smaller until the caption
  // fits its fixed width less `room` (a button's frame, a frame's corner).
  void FitCaption(window::WidgetId widget, const QString& caption, int room);

  void ShowPending();

  WindowFonts fonts_;
  EventPump pump_;
  std::array<QWidget*, window::kWidgetCount> widgets_{};
  std::unique_ptr<window::WindowController> controller_;
  QueueListModel* queueModel_ = nullptr;
  std::function<void()> endAction_;
  bool ended_ = false;

  // While work runs, the texts and the listing to show wait here until the
  // window repaints (at most about 30 times a second) or the work ends.
  std::map<window::WidgetId, std::string> pendingTexts_;
  const render::Picture* pendingListing_ = nullptr;
  std::optional<QSize> pendingViewSize_;

  FindDialog* find_ = nullptr;
  ViewerWindow* viewer_ = nullptr;
  ProgressDialog* progress_ = nullptr;
  std::size_t progressDone_ = 0;
  std::string progressItem_;
  std::function<void(std::size_t)> progressHook_;
};

}  // namespace velmarine::ui
