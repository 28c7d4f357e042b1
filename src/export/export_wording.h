#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "export/export_kinds.h"
#include "export/export_report.h"

namespace velmarine::exporting {

// What an export report comes to, counted once for the command-line tool's
// lines and the window's messages.
struct ExportTally {
  std::size_t Queued = 0;
  std::size_t Written = 0;     // disks written; for PNG, the pictures
  std::size_t Skipped = 0;     // disks the loader declined
  std::size_t Failed = 0;      // PNG files or PDF sheets not written
  std::size_t ReadErrors = 0;  // disks exported as far as their directories could be read
  std::size_t NotReached = 0;  // disks an export that stopped early did not come to
};
ExportTally TallyOf(ExportKind kind, const ExportReport& report);

// The texts both programs show alike, the tool on stderr and the window in a
// message's details.
// "game.d64: not found"
std::string SkippedDiskText(const ExportReport::Skipped& disk);
// "game.g64: read error at 18/4: data block checksum error (23, READ ERROR)"
std::string ReadErrorText(const ExportReport::ReadError& disk);
// The reasons of the skipped disks: "not found" for one reason, "not found
// (2), smaller than 100000 bytes (1)" for several, in the order first met.
std::string SkipReasonsText(const std::vector<ExportReport::Skipped>& skipped);

// The tool's line on stderr for one output: its summary ("3 of 4 disks written
// to all.txt as regular text (1 skipped)"), or the failure that stopped it.
// shownOutput is the output as the tool names it ("standard output" for -).
std::string ToolSummaryLine(ExportKind kind, const ExportReport& report, const std::string& shownOutput);
std::string ToolFailureLine(ExportKind kind, const ExportReport& report, const std::string& shownOutput);

}  // namespace velmarine::exporting
