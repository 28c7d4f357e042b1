#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "render/picture.h"
#include "render/view_settings.h"
#include "window/entry_file.h"
#include "window/window_layout.h"
#include "window/window_view.h"

using namespace velmarine::render;
using namespace velmarine::window;

namespace velmarine::test {

// A window without a toolkit: records every widget state the controller sets
// and answers its questions from fields the test fills in.
struct FakeWindowView : WindowView {
  enum class Shown { Blank, Dropped, Listing };

  std::map<WidgetId, bool> enabled;
  std::map<WidgetId, bool> pressed;
  std::map<WidgetId, std::string> text;

  std::string directory;                // the browser's current folder, ending in '/'
  std::optional<std::string> selected;  // the browser's selected row
  std::string browsedDirectory;
  std::string browsedItem;
  int queueRow = -1;
  int queueChanges = 0;

  Shown shown = Shown::Blank;
  const Picture* listing = nullptr;
  int listingsShown = 0;

  std::vector<WindowMessage> messages;
  std::vector<WindowQuestion> questions;
  bool answer = true;     // the answer to every question
  bool linksOpen = true;  // a web browser is there
  int scrolledToTop = 0;
  int rowHeight = 0;
  std::string openFileAnswer;
  std::string saveFileAnswer;
  std::string directoryAnswer;
  std::vector<FileRequest> fileRequests;       // open and save requesters, in order
  std::vector<std::string> directoryRequests;  // their titles
  int separator = 0;
  std::vector<std::string> links;
  int pumps = 0;
  bool ended = false;

  // The progress dialog: what it was opened with, what it showed, and when
  // the user presses Cancel (once it shows cancelAfter disks done; -1 never).
  struct Progress {
    std::string title;
    std::size_t total = 0;
    std::vector<std::size_t> done;
    std::vector<std::string> items;
    std::optional<std::size_t> shownAfter;  // how many disks it had been told of when it showed
    int showings = 0;
  };
  std::vector<Progress> progress;
  bool progressOpen = false;
  int cancelAfter = -1;

  FakeWindowView() {
    for (const WidgetLayout& layout : WindowWidgets()) {
      enabled[layout.Id] = true;
      pressed[layout.Id] = false;
      text[layout.Id] = std::string(layout.Text);
    }
  }

  void SetEnabled(WidgetId widget, bool on) override { enabled[widget] = on; }
  void SetPressed(WidgetId widget, bool on) override { pressed[widget] = on; }
  void SetText(WidgetId widget, const std::string& t) override { text[widget] = t; }
  std::string BrowserDirectory() override { return directory; }
  std::optional<std::string> BrowserSelectedText() override { return selected; }
  void BrowseTo(const std::string& dir, const std::string& item) override {
    browsedDirectory = dir;
    browsedItem = item;
  }
  void QueueChanged() override {
    ++queueChanges;
    queueRow = -1;
  }
  int SelectedQueueRow() override { return queueRow; }
  void SelectQueueRow(int row) override { queueRow = row; }
  int SelectedSeparator() override { return separator; }
  void ShowBlankPicture() override {
    shown = Shown::Blank;
    listing = nullptr;
  }
  void DropListing(int, int) override {
    shown = Shown::Dropped;
    listing = nullptr;
  }
  void ShowListing(const Picture& bitmap) override {
    shown = Shown::Listing;
    listing = &bitmap;
    ++listingsShown;
  }
  void ShowMessage(const WindowMessage& message) override { messages.push_back(message); }
  bool Ask(const WindowQuestion& question) override {
    questions.push_back(question);
    return answer;
  }
  std::vector<WindowChoice> choices;
  std::size_t choiceAnswer = 1;  // the answer to every choice (an import over a queue: 1 replaces it)
  std::size_t Choose(const WindowChoice& choice) override {
    choices.push_back(choice);
    return choiceAnswer;
  }
  void ScrollListingToTop() override { ++scrolledToTop; }
  int markTop = 0;
  int markHeight = 0;
  void MarkListingRow(int top, int height) override {
    markTop = top;
    markHeight = height;
  }
  void SetListingRowHeight(int pixels) override { rowHeight = pixels; }
  // The files the viewer was opened on, and the view options it was last given.
  std::vector<EntryFile> viewed;
  std::optional<ViewSettings> viewerLook;
  void OpenViewer(const EntryFile& file, const ViewSettings& look) override {
    viewed.push_back(file);
    viewerLook = look;
    viewerOpen = true;
  }
  void ViewerLookChanged(const ViewSettings& look) override { viewerLook = look; }
  // Whether the viewer shows (opened and not closed since).
  bool viewerOpen = false;
  void CloseViewer() override { viewerOpen = false; }
  std::string AskOpenFile(const FileRequest& request) override {
    fileRequests.push_back(request);
    return openFileAnswer;
  }
  std::string AskSaveFile(const FileRequest& request) override {
    fileRequests.push_back(request);
    return saveFileAnswer;
  }
  std::vector<std::string> directoryStarts;  // the folders they opened in
  std::string AskDirectory(const std::string& title, const std::string& startFolder) override {
    directoryRequests.push_back(title);
    directoryStarts.push_back(startFolder);
    return directoryAnswer;
  }
  bool OpenLink(const std::string& address) override {
    links.push_back(address);
    return linksOpen;
  }
  std::function<void()> onPump;  // runs at each repaint during work (a user's click meanwhile)
  void PumpEvents() override {
    ++pumps;
    if (onPump) onPump();
  }
  void EndProgram() override { ended = true; }
  void BeginProgress(const std::string& title, std::size_t total) override {
    progress.push_back({title, total, {}, {}, {}, 0});
    progressOpen = true;
  }
  void ShowProgressDialog() override {
    progress.back().shownAfter = progress.back().done.size();
    ++progress.back().showings;
  }
  std::function<void(std::size_t done)> onProgress;  // runs at each report of the work's progress
  void SetProgress(std::size_t done, const std::string& item) override {
    progress.back().done.push_back(done);
    progress.back().items.push_back(item);
    if (onProgress) onProgress(done);
  }
  bool CancelRequested() override {
    return progressOpen && cancelAfter >= 0 && static_cast<int>(progress.back().done.size()) > cancelAfter;
  }
  void EndProgress() override { progressOpen = false; }
};

}  // namespace velmarine::test
