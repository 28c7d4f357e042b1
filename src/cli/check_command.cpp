/*
 * Implements `check`: the inputs are queued, each disk is opened in turn with one reader and one
 * archive source, and CheckDiskHealth's findings are written as text or JSON Lines. Output
 * collects in a buffer that is written to stdout whenever it reaches 64 KB after a disk, and once
 * more at the end. The exit status is 1 when there is any finding, when a disk fails to load, when
 * an input is left out or when output fails.
 */
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "archive/archive_disk_source.h"
#include "cli/command_inputs.h"
#include "cli/commands.h"
#include "cli/json_lines.h"
#include "cli/messages.h"
#include "cli/standard_output.h"
#include "disk/disk_health.h"
#include "disk/entry_search.h"
#include "disk/file_reader.h"
#include "queue/process_queue.h"
#include "render/view_settings.h"
#include "text/latin1_text.h"
#include "text/terminal_text.h"

namespace velmarine::cli {

using archive::ArchiveDiskSource;
using disk::BlockAddress;
using disk::CheckDiskHealth;
using disk::DescribeOutcome;
using disk::DiskFileReader;
using disk::HealthFinding;
using disk::HealthKindName;
using disk::LoadOutcome;
using disk::MatchedName;
using queue::ProcessQueue;
using render::ViewSettings;
using text::CharacterSet;
using text::Latin1ToUtf8;
using text::TerminalSafe;

namespace {

struct CheckOptions {
  std::vector<std::string> Inputs;
  std::string Charset = "upper";
  bool Json = false;
  bool Archives = false;
};

// Formatted as track/sector: for example, track 18, sector 1 gives "18/1".
std::string BlockText(BlockAddress b) { return std::to_string(b.Track) + "/" + std::to_string(b.Sector); }

// One finding: the disk, the entry's slot and name when it concerns one, what was found.
void AppendFinding(std::string& out, const std::string& disk, const DiskFileReader& reader, const HealthFinding& f,
                   CharacterSet characterSet, bool json) {
  std::string name;
  // A negative slot means the finding concerns no entry; otherwise the slot indexes the listing of
  // the disk the reader currently holds, so the reader must not move on before this call.
  if (f.Slot >= 0)
    name = Latin1ToUtf8(MatchedName(reader.Listing().Entries[static_cast<std::size_t>(f.Slot)], characterSet));
  if (json) {
    nlohmann::json line = {{"finding", HealthKindName(f.Kind)}, {"message", f.Text}};
    if (f.Slot >= 0) {
      line["slot"] = f.Slot;
      line["name"] = name;
    }
    nlohmann::json blocks = nlohmann::json::array();
    for (const BlockAddress b : f.Blocks) blocks.push_back(BlockText(b));
    line["blocks"] = blocks;
    AddPathFields(line, disk);
    AppendJsonLine(out, line);
    return;
  }
  out += TerminalSafe(disk);
  out += ": ";
  if (f.Slot >= 0) out += "slot " + std::to_string(f.Slot) + " \"" + TerminalSafe(name) + "\": ";
  out += HealthKindName(f.Kind);
  out += ": ";
  out += TerminalSafe(f.Text);
  out += '\n';
}

int RunCheck(const CheckOptions& options) {
  ProcessQueue queue;
  bool complete = QueueInputs(options.Inputs, queue, {.OpenArchivesInFolders = options.Archives});
  ViewSettings view;
  if (options.Charset == "lower") view.UseLowerCaseSet();
  ArchiveDiskSource archives;
  DiskFileReader reader;
  bool found = false;
  std::string out;
  for (const std::string& disk : queue.Paths()) {
    // A disk that does not load is named and skipped, and makes the run incomplete.
    if (const LoadOutcome outcome = reader.Open(disk, &archives); outcome != LoadOutcome::Loaded) {
      PrintMessage(disk, ": ", DescribeOutcome(outcome));
      complete = false;
      continue;
    }
    for (const HealthFinding& finding : CheckDiskHealth(reader)) {
      AppendFinding(out, disk, reader, finding, view.Charset, options.Json);
      found = true;
    }
    // The buffer is checked only after each disk, so one disk's findings may push it past 64 KB.
    if (out.size() >= 64 * 1024) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (!FlushStandardOutput()) complete = false;
  // Findings and failures share exit status 1; 0 means every disk loaded and none had a finding.
  return found || !complete ? 1 : 0;
}

}  // namespace

void AddCheckCommand(CLI::App& app, int& exitStatus) {
  // The options are held by the callback's shared_ptr, so they outlive this function.
  auto options = std::make_shared<CheckOptions>();
  auto* cmd = app.add_subcommand(
      "check", "Check each disk as the drive's VALIDATE would: one line per finding, exit 1 when any");
  cmd->add_flag("--json", options->Json, "One JSON object per finding (JSON Lines)");
  cmd->add_option("--charset", options->Charset, "Character set the names are shown in: upper or lower")
      ->check(CLI::IsMember({"upper", "lower"}));
  cmd->add_flag("--archives", options->Archives, "Directories: take the disks inside their archives too");
  cmd->add_option("INPUT", options->Inputs, InputHelp())->required();
  cmd->callback([options, &exitStatus] { exitStatus = RunCheck(*options); });
}

}  // namespace velmarine::cli
