// The window's exports: the buttons, the requesters, the run with its
// progress dialog and the message it ends with.
#include <filesystem>
#include <optional>
#include <system_error>

#include "export/export_kinds.h"
#include "export/text_export.h"
#include "io/path_parts.h"
#include "window/held_disk.h"
#include "window/window_controller.h"
#include "window/window_layout.h"
#include "window/window_texts.h"
#include "window/work_scopes.h"

namespace velmarine::window {

using exporting::ExportKind;
using exporting::ExportKindRow;
using exporting::ExportKinds;
using exporting::ExportOutput;
using exporting::ExportProgress;
using exporting::ExportReport;
using exporting::ExportRequest;
using exporting::IndexOf;
using exporting::kExportKindCount;
using exporting::RunExportRequest;
using exporting::SeparatorOfItem;
using exporting::TextFileEncoding;
using io::FolderOf;

static_assert(kExportButtons.size() == kExportKindCount, "a button for each export");

// The export a button starts, if it is an export button.
std::optional<ExportKind> WindowController::ExportOfButton(WidgetId button) {
  for (const ExportKindRow& row : ExportKinds())
    if (kExportButtons[IndexOf(row.Kind)] == button) return row.Kind;
  return std::nullopt;
}

// An export of the whole queue: asks where to, runs with the progress
// dialog, and says how it went.
void WindowController::Export(ExportKind kind) {
  if (app_.Queue.Count() == 0) return;
  // The separator is read when the export starts, before the requester.
  const char separator = SeparatorOfItem(view_.SelectedSeparator());
  const ExportKindRow& row = RowOf(kind);
  std::string& folder = exportFolders_[kind];
  std::string output;
  if (row.Writes == ExportOutput::Folder) {
    output = view_.AskDirectory(std::string(window_texts::kPngDirectoryTitle), folder);
    if (!output.empty()) {
      folder = output;
      output = WithSeparator(output);
    }
  } else {
    const std::string defaultFile(row.DefaultFileName);
    output = view_.AskSaveFile({std::string(window_texts::kSaveFileTitle),
                                folder.empty() ? defaultFile : WithSeparator(folder) + defaultFile,
                                std::string(window_texts::kAnyFilePatterns)});
    if (!output.empty()) folder = FolderOf(output);
  }
  if (output.empty()) return;  // cancelled: nothing is written, nothing is said

  std::error_code error;
  const bool outputExisted = row.Writes == ExportOutput::File && std::filesystem::exists(output, error);
  std::size_t disksHandled = 0;
  markedSlot_ = -1;  // the export shows its own disks
  MarkEntryRow();
  const ExportReport report = RunExportWithProgress(kind, output, separator, disksHandled);
  PressTogglesOfView();
  if (endRequested_) return;  // the program ends; nothing more is said
  view_.ShowMessage(ExportMessage(kind, report, output, disksHandled, outputExisted));
}

ExportReport WindowController::RunExportWithProgress(ExportKind kind, const std::string& output, char separator,
                                                     std::size_t& disksHandled) {
  const ProgressScope progress(view_, progressDelay_, window_texts::kExportProgressTitle, app_.Queue.Count());
  ExportProgress hooks;
  hooks.BeforeDisk = [&](std::size_t index, const std::string& path) {
    disksHandled = index;
    view_.SetProgress(index, path);
    RepaintDuringWork();
  };
  hooks.Cancelled = [this] { return WorkCancelled(); };
  HeldDisk held(app_, RowOf(kind).Draws);
  hooks.Listener = &held;
  hooks.Glyphs = &app_.Glyphs;
  hooks.Loader = &app_.Loader;
  hooks.Archives = &app_.Archives;
  const ExportRequest request{kind, output, separator, TextFileEncoding::Windows1252, app_.View};
  ExportReport report = RunExportRequest(request, app_.Queue.Snapshot(), hooks);
  if (!report.Cancelled) disksHandled = static_cast<std::size_t>(report.QueuedDisks);
  return report;
}

}  // namespace velmarine::window
