#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_inputs.h"
#include "cli/commands.h"
#include "cli/found_entries.h"
#include "cli/json_lines.h"
#include "cli/ordered_listing.h"
#include "cli/standard_output.h"
#include "disk/entry_search.h"
#include "disk/load_outcome.h"
#include "queue/process_queue.h"
#include "reading/disk_search.h"
#include "render/view_settings.h"
#include "text/name_pattern.h"

namespace velmarine::cli {

using disk::DirectoryEntry;
using disk::LoadOutcome;
using queue::ProcessQueue;
using reading::DiskFindings;
using reading::FindInDisks;
using reading::FoundEntryWriter;
using render::ViewSettings;
using text::CharacterSet;
using text::NamePattern;

namespace {

struct FindOptions {
  std::string Pattern;
  std::string Type;  // empty for any
  std::string Charset = "upper";
  bool Json = false;
  bool Archives = false;
  std::vector<std::string> Inputs;
};

// Room a disk's found lines take, so that a run's text seldom grows by copying.
constexpr std::size_t kTypicalFoundBytes = 256;

// A found entry's line: the disk's path, then the entry line as the text
// listing writes it (or one JSON object). Made on the worker threads;
// everything it holds is read only.
FoundEntryWriter FoundEntryLines(CharacterSet characterSet, bool json) {
  return [characterSet, json](const std::string& disk, const DirectoryEntry& entry, int slot, std::string& out) {
    if (json) {
      AppendJsonLine(out, FoundEntryJson(disk, entry, slot, characterSet));
    } else {
      out += FoundEntryLine(disk, entry, characterSet);
      out += '\n';
    }
  };
}

// Hands a disk's found lines to standard output, then names it on stderr
// when it did not load or its directory did not read to its end.
bool Print(const DiskFindings& disk, StandardOutputSink& out) {
  if (!disk.Text.empty() && !out.Text(disk.Text)) return false;
  if (disk.Disk.Outcome.Ok()) return true;
  const std::optional<LoadOutcome> declined = disk.Disk.Declined();
  return declined ? out.Failure(disk.Path, *declined) : out.ReadError(disk.Path, disk.Disk.Outcome.Error);
}

int RunFind(const FindOptions& options) {
  ProcessQueue queue;
  bool complete = QueueInputs(options.Inputs, queue, {.OpenArchivesInFolders = options.Archives});
  ViewSettings view;
  if (options.Charset == "lower") view.UseLowerCaseSet();
  const NamePattern pattern(options.Pattern);
  // The one search through disks, as the Find dialog's over the queue: on
  // every processor, in runs that read the disks of an archive in one pass
  // whatever their order, and printed in the queue's order.
  StandardOutputSink out(false);
  FindInDisks(queue.Paths(), {pattern, FileTypeNamed(options.Type), view.Charset},
              {.TypicalTextSize = kTypicalFoundBytes, .Write = FoundEntryLines(view.Charset, options.Json)},
              [&out](const DiskFindings& disk) { return Print(disk, out); });
  if (out.Failed()) complete = false;
  out.Flush();
  if (!FlushStandardOutput()) complete = false;
  return out.HadText() && complete ? 0 : 1;
}

}  // namespace

void AddFindCommand(CLI::App& app, int& exitStatus) {
  auto options = std::make_shared<FindOptions>();
  auto* cmd = app.add_subcommand("find", "Print every directory entry whose name matches, across disks");
  cmd->add_option("PATTERN", options->Pattern,
                  "File name with the 1541's wildcards: * matches the rest of the name, ? any one character; "
                  "letters match either case")
      ->required();
  cmd->add_option("--type", options->Type, "Only entries of this type: prg, seq, usr, rel or del")
      ->check(CLI::IsMember({"prg", "seq", "usr", "rel", "del"}));
  cmd->add_option("--charset", options->Charset, "Character set the names are read in: upper or lower")
      ->check(CLI::IsMember({"upper", "lower"}));
  cmd->add_flag("--json", options->Json, "One JSON object per entry (JSON Lines)");
  cmd->add_flag("--archives", options->Archives, "Directories: take the disks inside their archives too");
  cmd->add_option("INPUT", options->Inputs, InputHelp())->required();
  cmd->callback([options, &exitStatus] { exitStatus = RunFind(*options); });
}

}  // namespace velmarine::cli
