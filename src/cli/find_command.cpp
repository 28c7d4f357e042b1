#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "cli/commands.h"
#include "cli/found_entries.h"
#include "cli/json_lines.h"
#include "cli/messages.h"
#include "cli/queue_inputs.h"
#include "cli/standard_output.h"
#include "disk/entry_search.h"
#include "export/listing_text.h"
#include "text/latin1_text.h"
#include "text/name_pattern.h"
#include "text/screen_code_text.h"
#include "text/terminal_text.h"

namespace velmarine::cli {

namespace {

struct FindOptions {
  std::string Pattern;
  std::string Type;  // empty for any
  std::string Charset = "upper";
  bool Json = false;
  bool Archives = false;
  std::vector<std::string> Inputs;
};

// One found entry: the disk's path, then the entry line as the text listing writes it.
void PrintEntry(const std::string& disk, const DirectoryEntry& entry, int slot, CharacterSet characterSet, bool json) {
  std::string text;
  if (json)
    AppendJsonLine(text, FoundEntryJson(disk, entry, slot, characterSet));
  else
    text = FoundEntryLine(disk, entry, characterSet) + "\n";
  std::cout << text;
}

int RunFind(const FindOptions& options) {
  ProcessQueue queue;
  bool complete = QueueInputs(options.Inputs, queue, {.OpenArchivesInFolders = options.Archives});
  Application app;
  if (options.Charset == "lower") app.View.UseLowerCaseSet();
  const NamePattern pattern(options.Pattern);
  const std::optional<FileType> type = FileTypeNamed(options.Type);
  bool found = false;
  for (const std::string& disk : queue.Paths()) {
    const LoadOutcome outcome = app.LoadDiskAt(disk);
    if (outcome != LoadOutcome::Loaded) {
      PrintMessage(disk, ": ", DescribeOutcome(outcome));
      complete = false;
      continue;
    }
    for (const int slot : FindEntries(app.Listing, pattern, type, app.View.Charset)) {
      PrintEntry(disk, app.Listing.Entries[static_cast<std::size_t>(slot)], slot, app.View.Charset, options.Json);
      found = true;
    }
    if (!app.Listing.ReadError.empty()) {
      std::cout.flush();
      PrintMessage(disk, ": read error at ", app.Listing.ReadError);
      complete = false;
    }
    if (!std::cout) break;  // standard output failed: no use going on
  }
  if (!FlushStandardOutput()) complete = false;
  return found && complete ? 0 : 1;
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
  cmd->add_option("INPUT", options->Inputs,
                  std::string(kInputHelp))
      ->required();
  cmd->callback([options, &exitStatus] { exitStatus = RunFind(*options); });
}

}  // namespace velmarine::cli
