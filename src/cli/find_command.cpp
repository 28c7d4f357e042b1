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
#include "queue/process_queue.h"
#include "reading/disk_runs.h"
#include "render/view_settings.h"
#include "text/name_pattern.h"

namespace velmarine::cli {

using disk::DirectoryEntry;
using disk::DirectoryListing;
using disk::FileType;
using disk::FindEntries;
using queue::ProcessQueue;
using reading::WorkerThreads;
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

// The lines of a loaded disk's found entries: each the disk's path, then the
// entry line as the text listing writes it (or one JSON object). Called on
// the worker threads; everything it holds is read only.
ListingFormatter FoundEntriesFormatter(const NamePattern& pattern, std::optional<FileType> type,
                                       CharacterSet characterSet, bool json) {
  return
      [&pattern, type, characterSet, json](const std::string& disk, const DirectoryListing& listing, std::string& out) {
        for (const int slot : FindEntries(listing, pattern, type, characterSet)) {
          const DirectoryEntry& entry = listing.Entries[static_cast<std::size_t>(slot)];
          if (json) {
            AppendJsonLine(out, FoundEntryJson(disk, entry, slot, characterSet));
          } else {
            out += FoundEntryLine(disk, entry, characterSet);
            out += '\n';
          }
        }
      };
}

int RunFind(const FindOptions& options) {
  ProcessQueue queue;
  bool complete = QueueInputs(options.Inputs, queue, {.OpenArchivesInFolders = options.Archives});
  ViewSettings view;
  if (options.Charset == "lower") view.UseLowerCaseSet();
  const NamePattern pattern(options.Pattern);
  // The disks are read as `list` reads them: on every processor, in runs that
  // read the disks of an archive in one pass whatever their order, and printed
  // in the queue's order.
  StandardOutputSink out(false);
  ListInOrder(queue.Paths(), FoundEntriesFormatter(pattern, FileTypeNamed(options.Type), view.Charset, options.Json),
              out, WorkerThreads());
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
