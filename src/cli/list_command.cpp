#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/application.h"
#include "cli/commands.h"
#include "cli/queue_inputs.h"
#include "cli/standard_output.h"
#include "export/listing_text.h"
#include "queue/process_queue.h"
#include "render/terminal_listing.h"
#include "text/latin1_text.h"
#include "text/screen_code_text.h"

namespace velmarine::cli {

namespace {

nlohmann::json LineJson(const ListingLine& line, LineRule rule, int charsetOffset) {
  return {{"text", Latin1ToUtf8(ConvertListingLine(line, rule, charsetOffset))},
          {"codes", std::vector<std::uint16_t>(line.begin(), line.end())}};
}

nlohmann::json ListingJson(const std::string& path, const DirectoryListing& listing, int charsetOffset) {
  nlohmann::json entries = nlohmann::json::array();
  for (int k = 0; k <= listing.LastEntry; ++k) {
    const DirectoryEntry& e = listing.Entries[static_cast<std::size_t>(k)];
    entries.push_back({{"blocks", LineJson(e.BlocksColumn, LineRule::Body, charsetOffset)},
                       {"name", LineJson(e.NameColumn, LineRule::Body, charsetOffset)},
                       {"type", LineJson(e.TypeColumn, LineRule::Body, charsetOffset)}});
  }
  return {{"path", path},
          {"header", LineJson(listing.HeaderLine, LineRule::Header, charsetOffset)},
          {"entries", std::move(entries)},
          {"footer", LineJson(listing.FooterLine, LineRule::Body, charsetOffset)},
          {"lastEntry", listing.LastEntry},
          {"noEntryRows", listing.NoEntryRows},
          {"hiddenText", listing.HiddenText}};
}

struct ListOptions {
  std::string charset = "upper";
  bool json = false;
  std::string style = "text";
  bool archives = false;
  std::vector<std::string> inputs;
};

// The listing drawn for a terminal, in C64 colours when it announces 24-bit colour.
void AppendTerminalListing(std::string& out, const std::string& disk, const DirectoryListing& listing,
                           int charsetOffset) {
  const char* noColour = std::getenv("NO_COLOR");
  const bool colour = AnnouncesTrueColour(std::getenv("COLORTERM")) && (noColour == nullptr || *noColour == '\0');
  out += disk;
  out += ":\n";
  out += TerminalListing(listing, charsetOffset, colour ? TerminalColours::TrueColour : TerminalColours::None);
  out += '\n';
}

// Listings gather here and go to standard output in large writes.
class BufferedOutput {
 public:
  std::string& Text() { return text_; }
  // Writes what gathered once it is a block; false when standard output failed.
  bool FlushWhenFull() { return text_.size() < kBlock || Flush(); }
  bool Flush() {
    std::cout.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
    return static_cast<bool>(std::cout);
  }

 private:
  static constexpr std::size_t kBlock = 64 * 1024;
  std::string text_;
};

int RunList(const ListOptions& options) {
  ProcessQueue queue;
  bool complete = QueueInputs(options.inputs, queue, {.openArchivesInFolders = options.archives});
  Application app;
  if (options.charset == "lower") app.View.UseLowerCaseSet();
  BufferedOutput out;
  for (const std::string& disk : queue.Paths()) {
    const LoadOutcome outcome = app.LoadDiskAt(disk);
    if (outcome != LoadOutcome::Loaded) {
      // The message follows the listings before it.
      if (!out.Flush() || !std::cout.flush()) break;
      std::cerr << disk << ": " << DescribeOutcome(outcome) << "\n";
      complete = false;
      continue;
    }
    if (options.json) {
      // Paths need not be valid UTF-8 on Linux; replace what is not.
      out.Text() += ListingJson(disk, app.Listing, app.View.CharsetOffset)
                        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      out.Text() += '\n';
    } else if (options.style == "c64") {
      AppendTerminalListing(out.Text(), disk, app.Listing, app.View.CharsetOffset);
    } else {
      AppendRegularTextBlock(out.Text(), TextForm::Utf8Lf, disk, app.Listing, app.View.CharsetOffset);
    }
    if (!out.FlushWhenFull()) break;  // standard output failed: no use going on
  }
  out.Flush();
  if (!FlushStandardOutput()) complete = false;
  return complete ? 0 : 1;
}

}  // namespace

void AddListCommand(CLI::App& app, int& exitStatus) {
  auto options = std::make_shared<ListOptions>();
  auto* cmd = app.add_subcommand("list", "Print the directory listing of each disk");
  cmd->add_option("--charset", options->charset, "Character set: upper or lower")
      ->check(CLI::IsMember({"upper", "lower"}));
  auto* json = cmd->add_flag("--json", options->json, "One JSON object per disk (JSON Lines)");
  cmd->add_option("--style", options->style,
                  "text: the regular text block; c64: the listing drawn in the C64 character set, reverse video "
                  "and (when COLORTERM is truecolor or 24bit) the C64 colours")
      ->check(CLI::IsMember({"text", "c64"}))
      ->excludes(json);
  cmd->add_flag("--archives", options->archives, "Directories: take the disks inside their archives too");
  cmd->add_option("INPUT", options->inputs,
                  "A disk file, an archive (its *.d64 files), a directory (its *.d64 files, sub-folders included) or "
                  "@FILE (a list of paths, one per line)")
      ->required();
  cmd->callback([options, &exitStatus] { exitStatus = RunList(*options); });
}

}  // namespace velmarine::cli
