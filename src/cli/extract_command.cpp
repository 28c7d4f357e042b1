#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "archive/archive_disk_source.h"
#include "cli/command_inputs.h"
#include "cli/commands.h"
#include "cli/found_entries.h"
#include "cli/messages.h"
#include "disk/entry_search.h"
#include "disk/file_reader.h"
#include "export/file_extract.h"
#include "io/path_parts.h"
#include "queue/process_queue.h"
#include "render/view_settings.h"
#include "text/name_pattern.h"

namespace velmarine::cli {

using archive::ArchiveDiskSource;
using disk::DescribeOutcome;
using disk::DirectoryEntry;
using disk::DiskFileReader;
using disk::FileRead;
using disk::FileStop;
using disk::FindEntries;
using disk::LoadOutcome;
using disk::MatchedName;
using exporting::ExtractForm;
using exporting::HostExtension;
using exporting::HostFileName;
using exporting::SaveExtractedFile;
using io::FileNamePart;
using io::SaveTarget;
using io::Status;
using queue::ProcessQueue;
using render::ViewSettings;
using text::CharacterSet;
using text::NamePattern;

namespace {

struct ExtractOptions {
  std::vector<std::string> Inputs;
  std::string To;
  std::string Name = "*";
  std::string Type;
  std::string Charset = "upper";
  bool Pc64 = false;
  bool Archives = false;
};

// What the run did, for its summary.
struct ExtractTally {
  std::size_t Disks = 0;
  std::size_t Written = 0;
  std::size_t Skipped = 0;
  bool Incomplete = false;  // a disk or a file that could not be read whole, or a save that failed
};

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// `name` + `extension`, or, when `used` has it or (for a disk's folder) the
// folder holds something of that name that is no folder, "name (2)" +
// extension and so on, as the PNG export numbers its pictures.
std::string FreeName(const std::string& folder, const std::string& name, std::string_view extension,
                     std::unordered_set<std::string>& used, bool numberPastFiles) {
  std::string candidate = name + std::string(extension);
  for (int number = 2;
       used.contains(candidate) || (numberPastFiles && Exists(folder + candidate) && !IsDirectory(folder + candidate));
       ++number)
    candidate = name + " (" + std::to_string(number) + ")" + std::string(extension);
  used.insert(candidate);
  return candidate;
}

void Skip(ExtractTally& tally, const std::string& disk, const std::string& file, std::string_view why) {
  ++tally.Skipped;
  PrintMessage(disk, ": \"", file, "\": skipped: ", why);
}

void ExtractDisk(const std::string& disk, DiskFileReader& reader, const ExtractOptions& options,
                 CharacterSet characterSet, const std::string& folder, ExtractTally& tally) {
  const ExtractForm form = options.Pc64 ? ExtractForm::Pc64 : ExtractForm::Raw;
  std::unordered_set<std::string> used;
  bool folderMade = false;
  for (const int slot :
       FindEntries(reader.Listing(), NamePattern(options.Name), FileTypeNamed(options.Type), characterSet)) {
    const DirectoryEntry& entry = reader.Listing().Entries[static_cast<std::size_t>(slot)];
    const std::string shown = MatchedName(entry, characterSet);
    const FileRead file = reader.Read(slot);
    if (file.Stop == FileStop::Empty) {
      Skip(tally, disk, shown, "no data (an entry of 0 blocks)");
      continue;
    }
    if (!file.IsWhole()) {
      // A scratched file whose blocks went to others is no damage: the disk was used.
      if (entry.Record.TypeByte != 0) tally.Incomplete = true;
      Skip(tally, disk, shown, file.Reason() + " (" + std::to_string(file.Bytes.size()) + " bytes read)");
      continue;
    }
    if (!folderMade) {
      if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        PrintMessage(disk, ": cannot create ", folder, ": ", std::strerror(errno));
        tally.Incomplete = true;
        return;
      }
      folderMade = true;
    }
    const std::string name = FreeName(folder + "/", HostFileName(entry, characterSet),
                                      HostExtension(entry.Record.TypeByte, form), used, false);
    const std::string target = folder + "/" + name;
    // Only what the user named is ever replaced: a file there already stays.
    if (Exists(target)) {
      Skip(tally, disk, shown, target + " exists already; not replaced");
      continue;
    }
    if (const Status saved = SaveExtractedFile(target, entry.Record, file, form, SaveTarget::FolderEntry); !saved) {
      PrintMessage(saved.Error);
      tally.Incomplete = true;
      ++tally.Skipped;
      continue;
    }
    ++tally.Written;
  }
}

int RunExtract(const ExtractOptions& options) {
  ProcessQueue queue;
  ExtractTally tally;
  tally.Incomplete = !QueueInputs(options.Inputs, queue, {.OpenArchivesInFolders = options.Archives});
  ViewSettings view;
  if (options.Charset == "lower") view.UseLowerCaseSet();
  if (::mkdir(options.To.c_str(), 0777) != 0 && errno != EEXIST) {
    PrintMessage("cannot create ", options.To, ": ", std::strerror(errno));
    return 1;
  }
  if (!IsDirectory(options.To)) {
    PrintMessage(options.To, ": not a directory");
    return 1;
  }
  const std::string to = options.To.back() == '/' ? options.To : options.To + "/";
  ArchiveDiskSource archives;
  DiskFileReader reader;
  std::unordered_set<std::string> folders;
  for (const std::string& disk : queue.Paths()) {
    if (const LoadOutcome outcome = reader.Open(disk, &archives); outcome != LoadOutcome::Loaded) {
      PrintMessage(disk, ": ", DescribeOutcome(outcome));
      tally.Incomplete = true;
      continue;
    }
    ++tally.Disks;
    // A folder named after the disk file; a name something else has there already is numbered past.
    const std::string folder = to + FreeName(to, std::string(FileNamePart(disk)), "", folders, true);
    ExtractDisk(disk, reader, options, view.Charset, folder, tally);
  }
  PrintMessage("extract: ", tally.Written, tally.Written == 1 ? " file" : " files", " written from ", tally.Disks,
               tally.Disks == 1 ? " disk" : " disks", " to ", options.To, "; ", tally.Skipped, " skipped");
  return tally.Incomplete ? 1 : 0;
}

}  // namespace

void AddExtractCommand(CLI::App& app, int& exitStatus) {
  auto options = std::make_shared<ExtractOptions>();
  auto* cmd = app.add_subcommand("extract", "Write the files of each disk into a folder of its own");
  cmd->add_option("--to", options->To, "The folder the disks' folders go into (created when missing)")->required();
  cmd->add_option("--name", options->Name,
                  "Only files whose name matches, with the 1541's wildcards (* the rest, ? any one character)");
  cmd->add_option("--type", options->Type, "Only files of this type: prg, seq, usr, rel or del")
      ->check(CLI::IsMember({"prg", "seq", "usr", "rel", "del"}));
  cmd->add_flag("--p00", options->Pc64,
                "Write PC64 containers (.p00, .s00, .u00, .r00) that keep the exact C64 name and a REL file's "
                "record length");
  cmd->add_option("--charset", options->Charset, "Character set names are matched and written in: upper or lower")
      ->check(CLI::IsMember({"upper", "lower"}));
  cmd->add_flag("--archives", options->Archives, "Directories: take the disks inside their archives too");
  cmd->add_option("INPUT", options->Inputs, InputHelp())->required();
  cmd->callback([options, &exitStatus] { exitStatus = RunExtract(*options); });
}

}  // namespace velmarine::cli
