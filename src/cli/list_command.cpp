#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "archive/path_claims.h"
#include "cli/command_inputs.h"
#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/ordered_listing.h"
#include "cli/standard_output.h"
#include "export/listing_json.h"
#include "export/listing_text.h"
#include "queue/process_queue.h"
#include "reading/disk_runs.h"
#include "render/terminal_listing.h"
#include "render/view_settings.h"
#include "text/terminal_text.h"

namespace velmarine::cli {

using archive::PathClaims;
using disk::DirectoryListing;
using exporting::AppendListingJsonLine;
using exporting::AppendRegularTextBlock;
using exporting::TextForm;
using queue::ClassifyInputs;
using queue::NamesOnlyDiskFiles;
using queue::ProcessQueue;
using reading::WorkerThreads;
using render::AnnouncesTrueColour;
using render::TerminalColours;
using render::TerminalListing;
using render::ViewSettings;
using text::AppendTerminalSafe;
using text::CharacterSet;
using text::TerminalSafe;

namespace {

struct ListOptions {
  std::string Charset = "upper";
  bool Json = false;
  std::string Style = "text";
  bool Archives = false;
  std::vector<std::string> Inputs;
};

// The listing drawn for a terminal, in C64 colours when the terminal announces 24-bit colour.
void AppendTerminalListing(std::string& out, const std::string& disk, const DirectoryListing& listing,
                           CharacterSet characterSet, bool colour) {
  AppendTerminalSafe(out, disk);
  out += ":\n";
  out += TerminalListing(listing, characterSet, colour ? TerminalColours::TrueColour : TerminalColours::None);
  out += '\n';
}

ListingFormatter FormatterFor(const ListOptions& options, CharacterSet characterSet) {
  if (options.Json)
    return [characterSet](const std::string& disk, const DirectoryListing& listing, std::string& out) {
      AppendListingJsonLine(out, disk, listing, characterSet);
    };
  if (options.Style == "c64") {
    const char* noColour = std::getenv("NO_COLOR");
    const bool colour = AnnouncesTrueColour(std::getenv("COLORTERM")) && (noColour == nullptr || *noColour == '\0');
    return [characterSet, colour](const std::string& disk, const DirectoryListing& listing, std::string& out) {
      AppendTerminalListing(out, disk, listing, characterSet, colour);
    };
  }
  return [characterSet](const std::string& disk, const DirectoryListing& listing, std::string& out) {
    // The export's block, its path shown as every path on the terminal is.
    AppendRegularTextBlock(out, TextForm::Utf8Lf, TerminalSafe(disk), listing, characterSet);
  };
}

// Queues the inputs from the one that named `folder` on, after the disks
// listed already, as the lookups would have queued them all. Returns the
// disks still to list.
std::vector<std::string> QueueFromFolder(const std::vector<std::string>& inputs, const std::vector<PathClaims>& claims,
                                         const ProcessQueue& listed, const std::string& folder,
                                         const ListOptions& options, bool& complete) {
  ProcessQueue queue;
  std::size_t done = 0;
  while (done < listed.Count() && listed.Path(done) != folder) {
    queue.Add(listed.Path(done), listed.Row(done));
    ++done;
  }
  // The queue holds each input once, at its first mention.
  const auto at = std::find(inputs.begin(), inputs.end(), folder);
  const std::vector<std::string> rest(at, inputs.end());
  const std::vector<PathClaims> restClaims(claims.begin() + (at - inputs.begin()), claims.end());
  if (!QueueInputs(rest, restClaims, queue, {.OpenArchivesInFolders = options.Archives})) complete = false;
  return {queue.Paths().begin() + static_cast<std::ptrdiff_t>(done), queue.Paths().end()};
}

int RunList(const ListOptions& options) {
  // Thousands of disk files are listed without a lookup of each name first:
  // opening each tells a file from a folder, and the rare folder named as a
  // disk stops the listing there to be scanned.
  const std::vector<PathClaims> claims = ClassifyInputs(options.Inputs);
  const bool lookUp = !NamesOnlyDiskFiles(claims);
  ProcessQueue queue;
  bool complete = QueueInputs(options.Inputs, claims, queue,
                              {.OpenArchivesInFolders = options.Archives, .LookUpDiskFileNames = lookUp});
  ViewSettings view;
  if (options.Charset == "lower") view.UseLowerCaseSet();
  const ListingFormatter format = FormatterFor(options, view.Charset);
  StandardOutputSink out(!lookUp);
  // Reading and formatting share the machine's processors; the output keeps the queue's order.
  ListInOrder(queue.Paths(), format, out, WorkerThreads());
  if (const std::optional<std::string> folder = out.Folder()) {
    out.Flush();  // what came before the folder comes first
    StandardOutputSink rest(false);
    ListInOrder(QueueFromFolder(options.Inputs, claims, queue, *folder, options, complete), format, rest,
                WorkerThreads());
    if (rest.Failed()) complete = false;
    rest.Flush();
  }
  if (out.Failed()) complete = false;
  out.Flush();
  if (!FlushStandardOutput()) complete = false;
  return complete ? 0 : 1;
}

}  // namespace

void AddListCommand(CLI::App& app, int& exitStatus) {
  auto options = std::make_shared<ListOptions>();
  auto* cmd = app.add_subcommand("list", "Print the directory listing of each disk");
  cmd->add_option("--charset", options->Charset, "Character set: upper or lower")
      ->check(CLI::IsMember({"upper", "lower"}));
  auto* json = cmd->add_flag("--json", options->Json, "One JSON object per disk (JSON Lines)");
  cmd->add_option("--style", options->Style,
                  "text: the regular text block; c64: the listing drawn in the C64 character set, reverse video "
                  "and (when COLORTERM is truecolor or 24bit) the C64 colours")
      ->check(CLI::IsMember({"text", "c64"}))
      ->excludes(json);
  cmd->add_flag("--archives", options->Archives, "Directories: take the disks inside their archives too");
  cmd->add_option("INPUT", options->Inputs, InputHelp())->required();
  cmd->callback([options, &exitStatus] { exitStatus = RunList(*options); });
}

}  // namespace velmarine::cli
