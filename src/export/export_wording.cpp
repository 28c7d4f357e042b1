#include "export/export_wording.h"

#include <utility>

#include "text/program_texts.h"

namespace velmarine::exporting {

namespace {

std::string Counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + std::string(count == 1 ? one : many);
}

}  // namespace

ExportTally TallyOf(ExportKind kind, const ExportReport& report) {
  ExportTally tally;
  tally.Queued = static_cast<std::size_t>(report.QueuedDisks);
  tally.Written = RowOf(kind).Writes == ExportOutput::Folder ? report.WrittenFiles.size() : report.WrittenDisks.size();
  tally.Skipped = report.SkippedDisks.size();
  tally.Failed = report.FailedOutputs.size();
  tally.ReadErrors = report.ReadErrors.size();
  std::size_t reached = report.WrittenDisks.size() + report.SkippedDisks.size();
  for (const ExportReport::Failed& failed : report.FailedOutputs) reached += failed.DiskPaths.size();
  tally.NotReached = tally.Queued > reached ? tally.Queued - reached : 0;
  return tally;
}

std::string SkippedDiskText(const ExportReport::Skipped& disk) { return disk.DiskPath + ": " + disk.Reason; }

std::string ReadErrorText(const ExportReport::ReadError& disk) {
  return disk.DiskPath + ": read error at " + disk.Error;
}

std::string SkipReasonsText(const std::vector<ExportReport::Skipped>& skipped) {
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

std::string ToolSummaryLine(ExportKind kind, const ExportReport& report, const std::string& shownOutput) {
  const ExportKindRow& row = RowOf(kind);
  const ExportTally tally = TallyOf(kind, report);
  const std::string skipped = std::to_string(tally.Skipped) + " skipped";
  const std::string noun(row.ToolNoun);
  if (row.Writes == ExportOutput::Folder)
    return Counted(tally.Written, " " + noun + " file", " " + noun + " files") + " written to " + shownOutput + " (" +
           skipped + ", " + std::to_string(tally.Failed) + " failed)";
  std::string line = std::to_string(tally.Written) + " of " + std::to_string(tally.Queued) + " disks written to " +
                     shownOutput + " as " + noun;
  if (row.WritesSheets)
    return line + ", " + Counted(static_cast<std::size_t>(report.Pages), " page", " pages") + " (" + skipped + ", " +
           std::to_string(tally.Failed) + " sheets failed)";
  return line + " (" + skipped + ")";
}

std::string ToolFailureLine(ExportKind kind, const ExportReport& report, const std::string& shownOutput) {
  std::string line = "failed " + shownOutput + ": " + report.Error;
  // The pictures written before the failure stay: say how many disks got none.
  if (RowOf(kind).Writes == ExportOutput::Folder)
    line += " (" + std::to_string(TallyOf(kind, report).NotReached) + " disks not exported)";
  return line;
}

}  // namespace velmarine::exporting
