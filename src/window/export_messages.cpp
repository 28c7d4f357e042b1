#include "window/export_messages.h"

#include <utility>
#include <vector>

#include "window/window_texts.h"

namespace velmarine {

namespace {

namespace texts = window_texts;

// The details list at most this many disks or files of each kind; a message
// box is no place for a million lines.
constexpr std::size_t kMostListed = 1000;

// Counts what was written, not what was queued: skipped disks and unwritten files are said apart.
std::string DoneText(ExportKind kind, const ExportReport& report, const std::string& output) {
  switch (kind) {
    case ExportKind::Png: return texts::PngExportedText(report.WrittenFiles.size(), output);
    case ExportKind::Txt: return texts::TxtExportedText(report.WrittenDisks.size(), output);
    case ExportKind::Csv: return texts::CsvExportedText(report.WrittenDisks.size(), output);
    case ExportKind::Pdf: return PdfCompletionText(report.WrittenDisks.size(), output);
  }
  return {};
}

// "not found" for one reason, "not found (2), smaller than 100000 bytes (1)" for several.
std::string SkipReasons(const std::vector<ExportReport::Skipped>& skipped) {
  std::vector<std::pair<std::string, std::size_t>> reasons;
  for (const ExportReport::Skipped& disk : skipped) {
    auto it = reasons.begin();
    while (it != reasons.end() && it->first != disk.Reason) ++it;
    if (it == reasons.end())
      reasons.emplace_back(disk.Reason, 1);
    else
      ++it->second;
  }
  if (reasons.size() == 1) return reasons.front().first;
  std::string text;
  for (const auto& [reason, count] : reasons) {
    if (!text.empty()) text += ", ";
    text += reason + " (" + std::to_string(count) + ")";
  }
  return text;
}

std::string Details(const ExportReport& report) {
  std::string details;
  const auto more = [&](std::size_t total) {
    if (total > kMostListed) details += "... and " + std::to_string(total - kMostListed) + " more\n";
  };
  if (!report.SkippedDisks.empty()) {
    details += "Skipped disks:\n";
    for (std::size_t i = 0; i < report.SkippedDisks.size() && i < kMostListed; ++i)
      details += report.SkippedDisks[i].DiskPath + ": " + report.SkippedDisks[i].Reason + "\n";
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
      details += report.ReadErrors[i].DiskPath + ": read error at " + report.ReadErrors[i].Error + "\n";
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
  const bool png = kind == ExportKind::Png;
  // What is on disk now: the PNG pictures written so far, or for one file nothing new.
  const std::string kept = png ? texts::PngFilesWrittenText(report.WrittenFiles.size(), output)
                               : texts::NothingWrittenText(output, outputExisted);

  WindowMessage message;
  std::vector<std::string> lines;
  if (report.Cancelled) {
    message.Type = WindowMessage::Kind::Information;
    message.Title = texts::kMessageTitle;
    lines.push_back(texts::ExportCancelledText(disksHandled, static_cast<std::size_t>(report.QueuedDisks)));
    lines.push_back(kept);
  } else if (!report.Error.empty() || (png && report.WrittenFiles.empty())) {
    message.Type = WindowMessage::Kind::Error;
    message.Title = texts::kErrorTitle;
    std::string reason = report.Error;
    if (reason.empty())
      reason = report.FailedOutputs.empty() ? "no disk could be loaded" : "no .PNG file could be written";
    lines.push_back(texts::ExportFailedText(reason));
    lines.push_back(kept);
  } else {
    message.Type = report.Complete() ? WindowMessage::Kind::Information : WindowMessage::Kind::Warning;
    message.Title = report.Complete() ? texts::kMessageTitle : texts::kWarningTitle;
    lines.push_back(DoneText(kind, report, output));
  }
  if (!report.SkippedDisks.empty())
    lines.push_back(texts::SkippedDisksText(report.SkippedDisks.size(), SkipReasons(report.SkippedDisks)));
  if (!report.FailedOutputs.empty())
    lines.push_back(texts::UnwrittenFilesText(report.FailedOutputs.size(), kind == ExportKind::Pdf));
  if (!report.ReadErrors.empty()) lines.push_back(texts::PartlyReadDisksText(report.ReadErrors.size()));

  for (const std::string& line : lines) {
    if (!message.Text.empty()) message.Text += "\n";
    message.Text += line;
  }
  message.Details = Details(report);
  return message;
}

}  // namespace velmarine
