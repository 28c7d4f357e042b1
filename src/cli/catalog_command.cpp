/*
 * Registers the `catalog` command and its four subcommands (update, search, dupes, stats). Each
 * subcommand parses into its own CatalogOptions, and its callback runs against those options.
 * Every subcommand opens the catalogue through OpenCatalog, with read access except for update.
 * Update makes the inputs absolute and feeds them through QueueInputs into UpdateSink, which hands
 * each disk to the CatalogUpdate as it is found; UpdateConsole shows progress, skipped disks and
 * interrupts, and the final report decides the exit status. Search streams its hits in batches,
 * while dupes and stats print the results of catalogue queries as text or JSON Lines.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_name.h"
#include "catalog/catalog.h"
#include "catalog/catalog_query.h"
#include "catalog/catalog_update.h"
#include "cli/command_inputs.h"
#include "cli/commands.h"
#include "cli/found_entries.h"
#include "cli/json_lines.h"
#include "cli/messages.h"
#include "cli/standard_output.h"
#include "disk/directory_decoder.h"
#include "disk/disk_health.h"
#include "disk/entry_search.h"
#include "export/listing_text.h"
#include "io/interrupt.h"
#include "text/latin1_text.h"
#include "text/screen_code_text.h"
#include "text/terminal_text.h"

namespace velmarine::cli {

using archive::IsArchiveName;
using disk::DecodeEntryRecord;
using disk::DirectoryEntry;
using disk::HealthKind;
using disk::HealthKindName;
using disk::kHealthKinds;
using io::NotedInterrupt;
using io::NoteInterrupts;
using io::Result;
using io::Status;
using queue::DiskSink;
using queue::ProcessQueue;
using queue::QueueObserver;
using text::CharacterSet;
using text::TerminalSafe;

namespace {

namespace fs = std::filesystem;
using catalog::Catalog;

// One options struct serves all four subcommands; each one reads only the fields its own options
// fill in.
struct CatalogOptions {
  std::string Db;  // empty for the default
  bool Archives = false;
  std::vector<std::string> Inputs;
  std::string Pattern;
  std::string Contains;
  std::string Type;
  std::string Charset = "upper";
  bool Json = false;
  bool Damaged = false;
  // RunDupes groups by directory for any value other than "content"; the parser lets only
  // "content" or "directory" through.
  std::string By = "content";
};

// Without --db the default location is used, and any error finding it is passed on in the Result.
Result<std::string> DatabasePath(const CatalogOptions& options) {
  return options.Db.empty() ? catalog::DefaultCatalogPath() : Result<std::string>(options.Db);
}

// An update waits for another one on the same catalogue, saying so once.
catalog::UpdateWait WaitForOtherUpdates(const std::string& path, CatalogUpdateProbe* probe) {
  // The wait keeps its own default length unless the probe gives one.
  catalog::UpdateWait wait;
  if (probe != nullptr)
    if (const std::optional<std::chrono::milliseconds> longest = probe->LongestWait()) wait.Longest = *longest;
  // The lambda copies the path because the catalogue may call it after this function has returned.
  wait.Waiting = [path] { PrintMessage("waiting for another update of ", path, " to end"); };
  return wait;
}

// Prints any failure itself and returns nullopt, so callers only have to return 1.
std::optional<Catalog> OpenCatalog(const CatalogOptions& options, Catalog::Access access,
                                   CatalogUpdateProbe* probe = nullptr) {
  const Result<std::string> path = DatabasePath(options);
  if (!path) {
    PrintMessage(path.Error);
    return std::nullopt;
  }
  Result<Catalog> opened = Catalog::Open(
      *path, access, access == Catalog::Access::Update ? WaitForOtherUpdates(*path, probe) : catalog::UpdateWait{});
  if (!opened) {
    PrintMessage(opened.Error);
    return std::nullopt;
  }
  return std::move(*opened);
}

// ---- update

// An input as the catalogue keys it: absolute, without "." and ".." parts.
std::string AbsoluteInput(const std::string& input) {
  // A path list ("@FILE") is kept as given, since it is not a path itself; a lone "@" has size 1
  // and is treated as a path.
  if (input.size() > 1 && input[0] == '@') return input;
  std::string path = fs::absolute(fs::path(input)).lexically_normal().string();
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  return path;
}

bool IsFolderOrArchive(const std::string& input) {
  struct stat info {};
  // Path lists and anything stat cannot reach are never treated as scanned roots; stat follows
  // symlinks.
  if (input.starts_with('@') || ::stat(input.c_str(), &info) != 0) return false;
  // Folders and archive files become the roots handed to Finish; a plain disk file does not.
  return S_ISDIR(info.st_mode) || (S_ISREG(info.st_mode) && IsArchiveName(input));
}

// Progress on a terminal, the disks skipped and interrupts; a test build's
// probe hears of each disk written.
class UpdateConsole : public catalog::UpdateObserver {
 public:
  // Progress is drawn only when stderr is a terminal, so redirected output gets just the messages.
  explicit UpdateConsole(CatalogUpdateProbe* probe) : terminal_(::isatty(STDERR_FILENO) == 1), probe_(probe) {}
  // Clears a progress line that is still showing, so that text written afterwards starts on a
  // clean line.
  ~UpdateConsole() override {
    if (shown_) ClearProgress();
  }
  UpdateConsole(const UpdateConsole&) = delete;
  UpdateConsole& operator=(const UpdateConsole&) = delete;

  // Polled by the update; an interrupt counts only once NoteInterrupts has been called in
  // RunUpdate.
  bool StopRequested() override { return NotedInterrupt() != 0; }

  void Progress(std::size_t done, std::size_t total) override {
    // Only every 256th disk and the last one are considered: for example, 512 passes and 513 does
    // not.
    if (!terminal_ || (done % 256 != 0 && done != total)) return;
    const auto now = std::chrono::steady_clock::now();
    // Draws at most once every 100 ms, except for the final count, which is always shown.
    if (now - last_ < std::chrono::milliseconds(100) && done != total) return;
    last_ = now;
    shown_ = true;
    // A total of zero gives "catalogue: N disks", without an "of".
    ShowProgress("catalogue: " + std::to_string(done) + (total == 0 ? "" : " of " + std::to_string(total)) + " disks");
  }

  void Skipped(const std::string& path, std::string_view reason) override {
    // The progress line is removed first so that the message does not overwrite it.
    if (shown_) ClearProgress();
    PrintMessage("skipped ", path, ": ", reason);
  }

  void DiskWritten(std::size_t written, std::size_t committed) override {
    if (probe_ != nullptr) probe_->DiskWritten(written, committed);
  }

 private:
  bool terminal_;
  bool shown_ = false;
  CatalogUpdateProbe* probe_;
  std::chrono::steady_clock::time_point last_{};
};

// The disks the inputs name, handed to the update as they are found, none
// held: a disk met again (a folder given twice, a disk file inside a folder
// given) is known by the update and passed over, as the queue passes it over.
class UpdateSink : public DiskSink, public QueueObserver {
 public:
  explicit UpdateSink(catalog::CatalogUpdate& update) : update_(update) {}

  // A disk counts as held once the update has taken its absolute path, so a repeat is passed over.
  bool Holds(std::string_view path) override { return update_.Taken(Absolute(path)); }
  // The update's count is checked against the queue's capacity, which keeps the update to the same
  // bound as the window's queue.
  bool Full() const override { return update_.Count() >= ProcessQueue::kCapacity; }
  std::size_t Count() const override { return update_.Count(); }
  // The row text is not used; the update's answer from Take tells the queue whether the disk was
  // added.
  bool Add(std::string path, std::string_view /*rowText*/) override { return update_.Take(Absolute(path)); }
  // A stopped update (interrupt or error) also stops the queuing of further inputs.
  bool CancelRequested() override { return update_.Stopped(); }

 private:
  // Lines of a path list may be relative; the catalogue keys disks by absolute paths.
  static std::string Absolute(std::string_view path) {
    // A path that is already absolute is returned as it stands, without normalising.
    if (path.starts_with('/')) return std::string(path);
    return fs::absolute(fs::path(path)).lexically_normal().string();
  }

  catalog::CatalogUpdate& update_;
};

int RunUpdate(const CatalogOptions& options, CatalogUpdateProbe* probe) {
  // Inputs are normalised before the catalogue is opened, so the relative paths resolve against
  // the current directory.
  std::vector<std::string> inputs;
  std::vector<std::string> scannedRoots;
  for (const std::string& input : options.Inputs) {
    inputs.push_back(AbsoluteInput(input));
    if (IsFolderOrArchive(inputs.back())) scannedRoots.push_back(inputs.back());
  }
  std::optional<Catalog> opened = OpenCatalog(options, Catalog::Access::Update, probe);
  if (!opened) return 1;
  if (probe != nullptr) {
    // The probe may refuse to go on before any disk is read; its message ends the update.
    if (Status ready = probe->CatalogueOpened(*opened); !ready) {
      PrintMessage(ready.Error);
      return 1;
    }
  }
  // From here on interrupts are noted rather than acted on at once, and StopRequested sees them.
  NoteInterrupts();
  catalog::UpdateReport report;
  bool complete = true;
  {
    // The console, update and sink are destroyed at the end of this block, clearing any progress
    // line before the summary is printed.
    UpdateConsole console(probe);
    catalog::CatalogUpdate update(*opened, console);
    UpdateSink sink(update);
    // The sink acts both as the destination and as the observer, so a stopped update cancels the
    // remaining inputs.
    complete = QueueInputs(inputs, sink, {.OpenArchivesInFolders = options.Archives}, sink);
    report = update.Finish(scannedRoots, options.Archives);
  }
  PrintMessage("catalogue ", opened->Path(), ": ", report.Read, " read, ", report.Unchanged, " unchanged, ",
               report.Removed, " removed, ", report.Skipped, " skipped; ", report.DisksInCatalogue,
               " disks catalogued");
  if (report.Rechecked > 0)
    PrintMessage("of the disks read, ", report.Rechecked,
                 " were unchanged but catalogued by an older Velmarine, which kept no health of them");
  // An interrupt or an error both mean that only the changes committed so far are kept.
  const bool cutShort = report.Interrupted || !report.Error.empty();
  if (!report.Error.empty()) PrintMessage(report.Error);
  if (cutShort)
    PrintMessage(report.Interrupted ? "interrupted: " : "the update stopped: ", "the catalogue keeps the ",
                 report.Committed, " changes committed before; the rest was not recorded");
  // The usual shell convention applies: for example, signal 2 gives exit status 130.
  if (report.Interrupted) return 128 + NotedInterrupt();
  // Exit 0 needs every input queued, no stop and no skipped disk.
  return complete && !cutShort && report.Skipped == 0 ? 0 : 1;
}

// ---- search

const char* StateName(catalog::DiskState state) {
  // Each enumerator has its own name; the "current" after the switch covers only values outside
  // the enum.
  switch (state) {
    case catalog::DiskState::Current: return "current";
    case catalog::DiskState::Changed: return "changed";
    case catalog::DiskState::Gone: return "gone";
  }
  return "current";
}

// A disk's health as the catalogue keeps it: "health" (damaged, clean or
// unknown) and, when known, "findings" (how many) and "findingKinds" (their
// names, as `check --json` gives them).
void AddHealthFields(nlohmann::json& line, const std::optional<catalog::DiskHealth>& health) {
  // A disk with no recorded health is "unknown" and gets no other fields.
  line["health"] = !health ? "unknown" : health->Damaged() ? "damaged" : "clean";
  if (!health) return;
  line["findings"] = health->Findings;
  nlohmann::json kinds = nlohmann::json::array();
  // Each set bit of Kinds names one kind: for example, Kinds 0b101 lists kinds 0 and 2.
  for (int kind = 0; kind < kHealthKinds; ++kind)
    if ((health->Kinds >> kind & 1) != 0) kinds.push_back(HealthKindName(static_cast<HealthKind>(kind)));
  line["findingKinds"] = std::move(kinds);
}

// As `find` prints an entry; a disk that changed or went since it was
// catalogued is marked so at the end of its line. A search of damaged disks
// gives each disk's health in JSON too.
void AppendHit(std::string& text, const catalog::SearchHit& hit, CharacterSet characterSet, bool json) {
  // The catalogue stores the raw directory record, which is decoded here so the line matches
  // `find`'s own output.
  const DirectoryEntry entry = DecodeEntryRecord(hit.Record);
  if (json) {
    nlohmann::json line = FoundEntryJson(hit.Path, entry, hit.Slot, characterSet);
    line["state"] = StateName(hit.State);
    // Health is added only when the hit carries it, as it does for a search of damaged disks.
    if (hit.Health) AddHealthFields(line, hit.Health);
    AppendJsonLine(text, line);
    return;
  }
  text += FoundEntryLine(hit.Path, entry, characterSet);
  if (hit.State != catalog::DiskState::Current) text += std::string("  [") + StateName(hit.State) + "]";
  text += "\n";
}

int RunSearch(const CatalogOptions& options) {
  // Exactly one is required: both or neither throws a CLI11 validation error.
  if (options.Pattern.empty() == options.Contains.empty())
    throw CLI::ValidationError("catalog search", "give either PATTERN or --contains TEXT");
  std::optional<Catalog> opened = OpenCatalog(options, Catalog::Access::Read);
  if (!opened) return 1;
  catalog::SearchQuery query;
  query.Contains = !options.Contains.empty();
  query.Text = query.Contains ? options.Contains : options.Pattern;
  query.Type = FileTypeNamed(options.Type);
  query.Charset = options.Charset == "lower" ? CharacterSet::LowerCase : CharacterSet::UpperCase;
  query.Damaged = options.Damaged;
  // Lines go out as they are found, in batches of up to 64 KB, and at least
  // every 20 ms: the first line comes at once, and a reader that stops early
  // (a closed pipe) leaves the disks of the lines it never took unchecked.
  std::string text;
  bool found = false;
  // The epoch start makes the first hit flush at once, because more than 20 ms have passed since
  // then.
  auto sent = std::chrono::steady_clock::time_point{};
  const Status searched = catalog::VisitSearch(*opened, query, [&](const catalog::SearchHit& hit) {
    found = true;
    AppendHit(text, hit, query.Charset, options.Json);
    const auto now = std::chrono::steady_clock::now();
    // Buffering continues while the text is under 64 KB and less than 20 ms have passed since the
    // last write.
    if (text.size() < 64 * 1024 && now - sent < std::chrono::milliseconds(20)) return true;
    sent = now;
    std::cout << text << std::flush;
    text.clear();
    // A failed stream returns false, which ends the visit early.
    return static_cast<bool>(std::cout);
  });
  if (!searched) {
    PrintMessage(searched.Error);
    return 1;
  }
  std::cout << text;
  const bool flushed = FlushStandardOutput();
  // Like `find`, the exit status is 1 when nothing matched or when writing failed.
  return found && flushed ? 0 : 1;
}

// ---- dupes and stats

int RunDupes(const CatalogOptions& options) {
  std::optional<Catalog> opened = OpenCatalog(options, Catalog::Access::Read);
  if (!opened) return 1;
  // The same value picks both the query key and the wording of the text output.
  const bool byContent = options.By == "content";
  const auto groups =
      catalog::FindDuplicates(*opened, byContent ? catalog::DuplicateKey::Content : catalog::DuplicateKey::Directory);
  if (!groups) {
    PrintMessage(groups.Error);
    return 1;
  }
  for (const catalog::DuplicateGroup& group : *groups) {
    if (options.Json) {
      // Paths as every JSON output writes them: controls escaped, the exact
      // bytes in pathBytes when they are not UTF-8.
      nlohmann::json disks = nlohmann::json::array();
      for (const catalog::DuplicateDisk& disk : group.Disks) {
        nlohmann::json entry = nlohmann::json::object();
        AddPathFields(entry, disk.Path);
        // A disk whose content hash is not known gets an empty string.
        entry["content"] = disk.Content ? catalog::HexOf(*disk.Content) : "";
        AddHealthFields(entry, disk.Health);
        disks.push_back(std::move(entry));
      }
      std::string line;
      AppendJsonLine(line, {{"by", options.By}, {"hash", catalog::HexOf(group.Key)}, {"disks", disks}});
      std::cout << line;
      continue;
    }
    std::cout << group.Disks.size()
              << (byContent ? " disks with the same bytes (content " : " disks with the same directory (directory ")
              << catalog::HexOf(group.Key) << "):\n";
    for (const catalog::DuplicateDisk& disk : group.Disks) {
      std::cout << "  " << TerminalSafe(disk.Path);
      // In directory mode the disks differ in their bytes, so each disk's own content hash is
      // shown.
      if (!byContent) std::cout << "  (content " << (disk.Content ? catalog::HexOf(*disk.Content) : "unknown") << ")";
      std::cout << "\n";
    }
    std::cout << "\n";
  }
  return FlushStandardOutput() ? 0 : 1;
}

int RunStats(const CatalogOptions& options) {
  std::optional<Catalog> opened = OpenCatalog(options, Catalog::Access::Read);
  if (!opened) return 1;
  const Result<catalog::CatalogStats> stats = catalog::StatsOf(*opened);
  if (!stats) {
    PrintMessage(stats.Error);
    return 1;
  }
  std::cout << "catalogue: " << TerminalSafe(opened->Path()) << "\n"
            << "disks: " << stats->Disks << "\n"
            << "entries: " << stats->Entries << " (" << stats->Names << " different names)\n"
            << "formats:";
  for (const auto& [format, disks] : stats->Formats) std::cout << " " << format << " " << disks;
  std::cout << "\nduplicate groups: " << stats->ContentGroups << " of the same bytes, " << stats->DirectoryGroups
            << " of the same directory with different bytes\n"
            << "size: " << stats->FileBytes << " bytes";
  // Integer division, skipped when there are no disks: for example, 1000 bytes on 3 disks prints
  // 333.
  if (stats->Disks > 0) std::cout << " (" << stats->FileBytes / stats->Disks << " a disk)";
  std::cout << "\nhealth: " << stats->Damaged << " damaged";
  if (!stats->DamagedBy.empty()) {
    std::cout << " (";
    const char* separator = "";
    for (const auto& [kind, disks] : stats->DamagedBy) {
      std::cout << separator << disks << " " << HealthKindName(kind);
      separator = ", ";
    }
    std::cout << ")";
  }
  // Clean disks are what remains: for example, 10 disks with 2 damaged and 3 unknown gives 5
  // clean.
  std::cout << ", " << stats->Disks - stats->Damaged - stats->HealthUnknown << " clean";
  if (stats->HealthUnknown > 0)
    std::cout << ", " << stats->HealthUnknown << " not known until an update reads them again";
  std::cout << "\n";
  return FlushStandardOutput() ? 0 : 1;
}

CLI::Option* AddDatabaseOption(CLI::App* cmd, CatalogOptions& options) {
  return cmd->add_option("--db", options.Db,
                         "The catalogue file (default $XDG_DATA_HOME/velmarine/catalog.sqlite, "
                         "~/.local/share/velmarine/catalog.sqlite without it)");
}

}  // namespace

// exitStatus is captured by reference, so the caller's int has to outlive the parse that runs the
// callbacks.
void AddCatalogCommand(CLI::App& app, int& exitStatus, CatalogUpdateProbe* probe) {
  auto* catalog =
      app.add_subcommand("catalog", "A catalogue of a collection: which disk holds a file, which are the same");
  // A bare `catalog` with no subcommand is a usage error.
  catalog->require_subcommand(1);

  // Each subcommand's options are held by a shared_ptr in its callback, which keeps them alive
  // after this function returns.
  auto update = std::make_shared<CatalogOptions>();
  auto* cmd =
      catalog->add_subcommand("update", "Catalogue the disks of the inputs; unchanged disks are not read again");
  AddDatabaseOption(cmd, *update);
  cmd->add_flag("--archives", update->Archives, "Directories: take the disks inside their archives too");
  // The inputs go through QueueInputs, so the same input forms are accepted as by the other
  // commands.
  cmd->add_option("INPUT", update->Inputs, InputHelp())->required();
  cmd->callback([update, &exitStatus, probe] { exitStatus = RunUpdate(*update, probe); });

  auto search = std::make_shared<CatalogOptions>();
  cmd = catalog->add_subcommand("search", "Print the catalogued entries whose name matches, as find prints them");
  AddDatabaseOption(cmd, *search);
  cmd->add_option("--type", search->Type, "Only entries of this type: prg, seq, usr, rel or del")
      ->check(CLI::IsMember({"prg", "seq", "usr", "rel", "del"}));
  cmd->add_option("--charset", search->Charset, "Character set the names are read in: upper or lower")
      ->check(CLI::IsMember({"upper", "lower"}));
  cmd->add_flag("--json", search->Json, "One JSON object per entry (JSON Lines)");
  cmd->add_option("--contains", search->Contains, "Entries whose name holds this text anywhere (either case)");
  cmd->add_flag("--damaged", search->Damaged,
                "Only entries of disks the last update found damaged, as check finds them (JSON: with their "
                "findings)");
  cmd->add_option("PATTERN", search->Pattern,
                  "File name with the 1541's wildcards: * matches the rest of the name, ? any one character; "
                  "letters match either case");
  cmd->callback([search, &exitStatus] { exitStatus = RunSearch(*search); });

  auto dupes = std::make_shared<CatalogOptions>();
  cmd = catalog->add_subcommand("dupes", "Print groups of disks with the same bytes or the same directory");
  AddDatabaseOption(cmd, *dupes);
  cmd->add_option("--by", dupes->By, "content: identical bytes; directory: identical directories, different bytes")
      ->check(CLI::IsMember({"content", "directory"}));
  cmd->add_flag("--json", dupes->Json, "One JSON object per group (JSON Lines)");
  cmd->callback([dupes, &exitStatus] { exitStatus = RunDupes(*dupes); });

  auto stats = std::make_shared<CatalogOptions>();
  cmd =
      catalog->add_subcommand("stats", "Print how many disks, entries and duplicates the catalogue holds, and how many "
                                       "disks are damaged");
  AddDatabaseOption(cmd, *stats);
  cmd->callback([stats, &exitStatus] { exitStatus = RunStats(*stats); });
}

}  // namespace velmarine::cli
