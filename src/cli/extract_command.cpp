#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "cli/command_inputs.h"
#include "cli/commands.h"
#include "cli/found_entries.h"
#include "cli/messages.h"
#include "disk/entry_search.h"
#include "disk/file_reader.h"
#include "export/file_extract.h"
#include "io/path_parts.h"
#include "queue/process_queue.h"
#include "reading/disk_runs.h"
#include "render/view_settings.h"
#include "text/name_pattern.h"

namespace velmarine::cli {

using disk::DirectoryEntry;
using disk::DirectoryListing;
using disk::DiskFileReader;
using disk::FileRead;
using disk::FileStop;
using disk::FindEntries;
using disk::MatchedName;
using exporting::ExtractForm;
using exporting::HostExtension;
using exporting::HostFileName;
using exporting::SaveExtractedFile;
using io::FileNamePart;
using io::SaveTarget;
using io::Status;
using queue::ProcessQueue;
using reading::DiskPreparer;
using reading::LoadInOrder;
using reading::PreparedDisk;
using reading::PreparedRun;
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

constexpr std::size_t kDisksPerRun = 16;

// What the threads share: the disks' folders, named in the disks' order, and
// the counts for the summary.
struct ExtractRun {
  explicit ExtractRun(const ExtractOptions& options) : Options(options) {}
  const ExtractOptions& Options;
  CharacterSet Charset = CharacterSet::UpperCase;
  std::string To;                           // ends in '/'
  std::unordered_set<std::string> Folders;  // touched by InOrder alone, one run at a time
  std::atomic<std::size_t> Written{0};
  std::atomic<std::size_t> Skipped{0};
  // A disk or a file that could not be read whole, or a save that failed.
  std::atomic<bool> Incomplete{false};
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

// Messages of a disk are kept in its run's text, each ended by a 0 byte (a
// path may hold any other), and printed in the disks' order.
template <typename... Parts>
void AddMessage(std::string& text, const Parts&... parts) {
  (text.append(parts), ...);
  text.push_back('\0');
}

// Reads the files of each disk on a worker thread, and writes them there once
// the disk's folder is named: in the disks' order, one run at a time.
class ExtractPreparer : public DiskPreparer {
 public:
  explicit ExtractPreparer(ExtractRun& run) : run_(run) {}

  void Prepare(const std::string&, const DirectoryListing&, PreparedRun&, PreparedDisk&) override {}

  void PrepareFiles(const std::string&, DiskFileReader& reader, PreparedRun& run, PreparedDisk& disk) override {
    const std::size_t index = static_cast<std::size_t>(&disk - run.Disks.data());
    if (disks_.size() < run.Disks.size()) disks_.resize(run.Disks.size());
    DiskFiles& files = disks_[index];
    files = DiskFiles();
    const ExtractOptions& options = run_.Options;
    for (const int slot :
         FindEntries(reader.Listing(), NamePattern(options.Name), FileTypeNamed(options.Type), run_.Charset)) {
      const DirectoryEntry& entry = reader.Listing().Entries[static_cast<std::size_t>(slot)];
      FileToWrite file;
      file.Shown = MatchedName(entry, run_.Charset);
      file.Entry = entry;
      file.Read = reader.Read(slot);
      if (file.Read.Stop == FileStop::Empty) {
        file.Skip = "no data (an entry of 0 blocks)";
      } else if (!file.Read.IsWhole()) {
        // A scratched file whose blocks went to others is no damage: the disk was used.
        file.Damaged = entry.Record.TypeByte != 0;
        file.Skip = file.Read.Reason() + " (" + std::to_string(file.Read.Bytes.size()) + " bytes read)";
        file.Read.Bytes.clear();
      }
      files.Files.push_back(std::move(file));
    }
  }

  // A folder named after the disk file; a name something else has there already is numbered past.
  void InOrder(PreparedRun& run) override {
    for (std::size_t i = 0; i < run.Disks.size(); ++i) {
      if (run.Disks[i].Declined()) continue;
      disks_[i].Folder =
          run_.To + FreeName(run_.To, std::string(FileNamePart(DiskPath(run, i))), "", run_.Folders, true);
    }
  }

  void Complete(PreparedRun& run) override {
    run.Text.clear();
    for (std::size_t i = 0; i < run.Disks.size(); ++i) {
      if (!run.Disks[i].Declined()) Write(DiskPath(run, i), disks_[i], run.Text);
      disks_[i] = DiskFiles();
      run.Disks[i].TextEnd = run.Text.size();
    }
  }

  // The path of the run's disk i: the preparer sees it first, and keeps it.
  void Remember(const std::vector<std::string>& disks) { list_ = &disks; }

 private:
  struct FileToWrite {
    std::string Shown;  // its name as matched, Latin-1
    DirectoryEntry Entry;
    FileRead Read;
    std::string Skip;  // why it is not written; empty when it is
    bool Damaged = false;
  };
  struct DiskFiles {
    std::string Folder;
    std::vector<FileToWrite> Files;
  };

  const std::string& DiskPath(const PreparedRun& run, std::size_t i) const { return (*list_)[run.First + i]; }

  void Write(const std::string& disk, DiskFiles& files, std::string& text) {
    const ExtractForm form = run_.Options.Pc64 ? ExtractForm::Pc64 : ExtractForm::Raw;
    std::unordered_set<std::string> used;
    bool folderMade = false;
    for (FileToWrite& file : files.Files) {
      if (!file.Skip.empty()) {
        if (file.Damaged) run_.Incomplete = true;
        Skip(text, disk, file.Shown, file.Skip);
        continue;
      }
      if (!folderMade) {
        if (::mkdir(files.Folder.c_str(), 0777) != 0 && errno != EEXIST) {
          AddMessage(text, disk, ": cannot create ", files.Folder, ": ", std::strerror(errno));
          run_.Incomplete = true;
          return;
        }
        folderMade = true;
      }
      const std::string name = FreeName(files.Folder + "/", HostFileName(file.Entry, run_.Charset),
                                        HostExtension(file.Entry.Record.TypeByte, form), used, false);
      const std::string target = files.Folder + "/" + name;
      // Only what the user named is ever replaced: the file system makes the name only where nothing has it.
      if (const Status saved = SaveExtractedFile(target, file.Entry.Record, file.Read, form, SaveTarget::NewEntry);
          !saved) {
        if (saved.SystemError == EEXIST) {
          Skip(text, disk, file.Shown, target + " exists already; not replaced");
          continue;
        }
        AddMessage(text, saved.Error);
        run_.Incomplete = true;
        ++run_.Skipped;
        continue;
      }
      ++run_.Written;
    }
  }

  void Skip(std::string& text, const std::string& disk, const std::string& file, const std::string& why) {
    ++run_.Skipped;
    AddMessage(text, disk, ": \"", file, "\": skipped: ", why);
  }

  ExtractRun& run_;
  const std::vector<std::string>* list_ = nullptr;
  std::vector<DiskFiles> disks_;  // the run's, by their place in it
};

int RunExtract(const ExtractOptions& options) {
  ProcessQueue queue;
  ExtractRun run(options);
  run.Incomplete = !QueueInputs(options.Inputs, queue, {.OpenArchivesInFolders = options.Archives});
  ViewSettings view;
  if (options.Charset == "lower") view.UseLowerCaseSet();
  run.Charset = view.Charset;
  if (::mkdir(options.To.c_str(), 0777) != 0 && errno != EEXIST) {
    PrintMessage("cannot create ", options.To, ": ", std::strerror(errno));
    return 1;
  }
  if (!IsDirectory(options.To)) {
    PrintMessage(options.To, ": not a directory");
    return 1;
  }
  run.To = options.To.back() == '/' ? options.To : options.To + "/";
  const std::vector<std::string>& disks = queue.Paths();
  std::size_t loaded = 0;
  // A few disks a run: their files are held from their reading to their writing.
  LoadInOrder(
      disks, {.DisksPerRun = kDisksPerRun, .WholeImages = true},
      [&] {
        auto preparer = std::make_unique<ExtractPreparer>(run);
        preparer->Remember(disks);
        return preparer;
      },
      [&](PreparedRun& prepared) {
        for (std::size_t i = 0; i < prepared.Disks.size(); ++i) {
          const PreparedDisk& disk = prepared.Disks[i];
          if (disk.Declined()) {
            PrintMessage(disks[prepared.First + i], ": ", disk.Outcome.Error);
            run.Incomplete = true;
            continue;
          }
          ++loaded;
          std::string_view messages = prepared.TextOf(i);
          while (!messages.empty()) {
            const std::size_t end = messages.find('\0');
            PrintMessage(messages.substr(0, end));
            messages.remove_prefix(end + 1);
          }
        }
        return true;
      });
  const std::size_t written = run.Written;
  PrintMessage("extract: ", written, written == 1 ? " file" : " files", " written from ", loaded,
               loaded == 1 ? " disk" : " disks", " to ", options.To, "; ", run.Skipped.load(), " skipped");
  return run.Incomplete ? 1 : 0;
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
