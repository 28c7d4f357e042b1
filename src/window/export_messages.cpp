#include "window/export_messages.h"

#include <string_view>
#include <utility>
#include <vector>

#include "export/export_wording.h"
#include "window/window_texts.h"

namespace velmarine::window {

using exporting::ExportKind;
using exporting::ExportKindRow;
using exporting::ExportOutput;
using exporting::ExportReport;
using exporting::ExportTally;
using exporting::ReadErrorText;
using exporting::SkippedDiskText;
using exporting::SkipReasonsText;
using exporting::TallyOf;

namespace {

namespace texts = window_texts;

// The details list at most this many disks or files of each kind; a message
// box is no place for a million lines.
constexpr std::size_t kMostListed = 1000;

// How the export loop's reason for an export without a disk ends ("no disk could be loaded, so nothing was written").
constexpr std::string_view kNothingWrittenClause = ", so nothing was written";

// The sentence for an export that went through ("3 entries were exported to
// all.txt as a single TXT (regular) file"); output is the chosen file, or for
// a folder export the chosen folder.
std::string WindowDoneText(ExportKind kind, const ExportReport& report, const std::string& output) {
  const ExportKindRow& row = RowOf(kind);
  const std::size_t written = TallyOf(kind, report).Written;
  if (row.Writes == ExportOutput::Folder) return texts::FilesExportedText(row.WindowNoun, written, output);
  return texts::FileExportedText(row.WindowNoun, written, output);
}

std::string Details(const ExportReport& report) {
  std::string details;
  const auto more = [&](std::size_t total) {
    if (total > kMostListed) details += "... and " + std::to_string(total - kMostListed) + " more\n";
  };
  if (!report.SkippedDisks.empty()) {
    details += "Skipped disks:\n";
    for (std::size_t i = 0; i < report.SkippedDisks.size() && i < kMostListed; ++i)
      details += SkippedDiskText(report.SkippedDisks[i]) + "\n";
    more(report.SkippedDisks.size());
  }
  if (!report.FailedOutputs.empty()) {
    if (!details.empty()) details += "\n";
    details += "Not written:\n";
    for (std::size_t i = 0; i < report.FailedOutputs.size() && i < kMostListed; ++i) {
      const ExportReport::Failed& failed = report.FailedOutputs[i];
      details += failed.OutputPath + ": " + failed.Reason + "\n";
      for (const std::string& disk : failed.DiskPaths) details += "  " + disk + "\n";
    }
    more(report.FailedOutputs.size());
  }
  if (!report.ReadErrors.empty()) {
    if (!details.empty()) details += "\n";
    details += "Exported as far as their directories could be read:\n";
    for (std::size_t i = 0; i < report.ReadErrors.size() && i < kMostListed; ++i)
      details += ReadErrorText(report.ReadErrors[i]) + "\n";
    more(report.ReadErrors.size());
  }
  if (!report.ReplacedLinks.empty()) {
    if (!details.empty()) details += "\n";
    details += "Symbolic links replaced (the files they named are left alone):\n";
    for (std::size_t i = 0; i < report.ReplacedLinks.size() && i < kMostListed; ++i)
      details += report.ReplacedLinks[i] + "\n";
    more(report.ReplacedLinks.size());
  }
  return details;
}

}  // namespace

WindowMessage ExportMessage(ExportKind kind, const ExportReport& report, const std::string& output,
                            std::size_t disksHandled, bool outputExisted) {
  const ExportKindRow& row = RowOf(kind);
  const bool folder = row.Writes == ExportOutput::Folder;
  const ExportTally tally = TallyOf(kind, report);
  // What is on disk now: the files of a folder written so far, or for one file nothing new.
  const std::string kept = folder ? texts::FilesWrittenText(row.WindowNoun, tally.Written, output)
                                  : texts::NothingWrittenText(output, outputExisted);

  WindowMessage message;
  std::vector<std::string> lines;
  if (report.Cancelled) {
    message.Type = WindowMessage::Kind::Information;
    message.Title = texts::kMessageTitle;
    lines.push_back(texts::ExportCancelledText(disksHandled, tally.Queued));
    lines.push_back(kept);
  } else if (!report.Error.empty() || (folder && report.WrittenFiles.empty())) {
    message.Type = WindowMessage::Kind::Error;
    message.Title = texts::kErrorTitle;
    std::string reason = report.Error;
    if (reason.empty())
      reason = report.FailedOutputs.empty() ? "no disk could be loaded"
                                            : "no ." + std::string(row.WindowNoun) + " file could be written";
    // The export's own reason may end saying nothing was written; the next line says so for the window.
    if (reason.ends_with(kNothingWrittenClause)) reason.resize(reason.size() - kNothingWrittenClause.size());
    lines.push_back(texts::ExportFailedText(reason));
    lines.push_back(kept);
  } else {
    message.Type = report.Complete() ? WindowMessage::Kind::Information : WindowMessage::Kind::Warning;
    message.Title = report.Complete() ? texts::kMessageTitle : texts::kWarningTitle;
    lines.push_back(WindowDoneText(kind, report, output));
  }
  if (tally.Skipped > 0) lines.push_back(texts::SkippedDisksText(tally.Skipped, SkipReasonsText(report.SkippedDisks)));
  if (tally.Failed > 0) lines.push_back(texts::UnwrittenFilesText(row.WindowNoun, tally.Failed, row.WritesSheets));
  if (tally.ReadErrors > 0) lines.push_back(texts::PartlyReadDisksText(tally.ReadErrors));

  for (const std::string& line : lines) {
    if (!message.Text.empty()) message.Text += "\n";
    message.Text += line;
  }
  message.Details = Details(report);
  return message;
}

}  // namespace velmarine::window
