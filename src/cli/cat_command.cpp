#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "archive/archive_disk_source.h"
#include "cli/commands.h"
#include "cli/found_entries.h"
#include "cli/messages.h"
#include "cli/standard_output.h"
#include "disk/entry_search.h"
#include "disk/file_reader.h"
#include "disk/image_format.h"
#include "render/view_settings.h"
#include "text/file_view.h"
#include "text/name_pattern.h"

namespace velmarine::cli {

using archive::ArchiveDiskSource;
using disk::DescribeOutcome;
using disk::DirectoryEntry;
using disk::DiskFileReader;
using disk::FileRead;
using disk::FileType;
using disk::FileTypeOf;
using disk::FindEntries;
using disk::FormatNames;
using disk::LoadOutcome;
using disk::ShownName;
using render::ViewSettings;
using text::AutoView;
using text::CharacterSet;
using text::FileView;
using text::FileViewText;
using text::NamePattern;
using text::ViewedFile;
using text::ViewOf;

namespace {

struct CatOptions {
  std::string Input;
  std::string Name;
  int Slot = -1;
  std::string View;  // empty: raw bytes, or auto on a terminal
  std::string Charset = "upper";
  std::string Type;
};

// The slot the options name: --slot N, else the first entry the pattern
// matches (as a 1541 loads the first match); -1 for none.
int ChosenSlot(const DiskFileReader& reader, const CatOptions& options, CharacterSet characterSet) {
  if (options.Slot >= 0) return options.Slot < reader.Count() ? options.Slot : -1;
  const std::vector<int> found =
      FindEntries(reader.Listing(), NamePattern(options.Name), FileTypeNamed(options.Type), characterSet);
  return found.empty() ? -1 : found.front();
}

// The file shown as the view the option names ("auto" picks one), as Unicode text.
std::string ViewText(const std::string& viewName, const DirectoryEntry& entry, const FileRead& file,
                     CharacterSet characterSet) {
  const std::optional<FileType> type = FileTypeOf(entry.TypeColumn);
  const ViewedFile kind = type == FileType::Prg                            ? ViewedFile::Program
                          : type == FileType::Seq || type == FileType::Usr ? ViewedFile::Text
                                                                           : ViewedFile::Other;
  const FileView view = viewName == "basic"  ? FileView::Basic
                        : viewName == "text" ? FileView::Text
                        : viewName == "hex"  ? FileView::Hex
                                             : AutoView(file.Bytes, kind);
  return FileViewText(ViewOf(view, file.Bytes, kind), characterSet);
}

int RunCat(const CatOptions& options) {
  ViewSettings view;
  if (options.Charset == "lower") view.UseLowerCaseSet();
  ArchiveDiskSource archives;
  DiskFileReader reader;
  if (const LoadOutcome outcome = reader.Open(options.Input, &archives); outcome != LoadOutcome::Loaded) {
    PrintMessage(options.Input, ": ", DescribeOutcome(outcome));
    return 1;
  }
  const int slot = ChosenSlot(reader, options, view.Charset);
  if (slot < 0) {
    if (options.Slot >= 0)
      PrintMessage(options.Input, ": no entry in slot ", options.Slot, " (the disk lists ", reader.Count(), ")");
    else
      PrintMessage(options.Input, ": no file matches \"", options.Name, "\"");
    return 1;
  }
  const DirectoryEntry& entry = reader.Listing().Entries[static_cast<std::size_t>(slot)];
  const FileRead file = reader.Read(slot);

  // Raw bytes go only where they are not shown: a terminal gets a view.
  std::string viewName = options.View;
  if (viewName.empty() && ::isatty(STDOUT_FILENO) != 0) viewName = "auto";
  if (viewName.empty()) {
    if (!file.Bytes.empty()) std::fwrite(file.Bytes.data(), 1, file.Bytes.size(), stdout);
  } else {
    const std::string text = ViewText(viewName, entry, file, view.Charset);
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  bool complete = FlushStandardOutput();
  if (!file.IsWhole()) {
    PrintMessage(options.Input, ": \"", ShownName(entry, view.Charset), "\": ", file.Reason(), " (", file.Bytes.size(),
                 " bytes read)");
    complete = false;
  }
  return complete ? 0 : 1;
}

}  // namespace

void AddCatCommand(CLI::App& app, int& exitStatus) {
  auto options = std::make_shared<CatOptions>();
  auto* cmd = app.add_subcommand("cat", "Write one file of a disk to standard output");
  cmd->add_option("INPUT", options->Input, "A disk image (" + FormatNames(" or ") + "), or a disk inside an archive")
      ->required();
  auto* name = cmd->add_option("NAME", options->Name,
                               "File name with the 1541's wildcards (* the rest, ? any one character); the first "
                               "entry it matches");
  auto* slot = cmd->add_option("--slot", options->Slot, "The entry in this slot of the listing (0 is the first)")
                   ->check(CLI::NonNegativeNumber);
  name->excludes(slot);
  slot->excludes(name);
  cmd->add_option("--type", options->Type, "Only entries of this type: prg, seq, usr, rel or del")
      ->check(CLI::IsMember({"prg", "seq", "usr", "rel", "del"}));
  cmd->add_option("--view", options->View,
                  "basic, text or hex: the file shown as text instead of its raw bytes; auto picks one (the "
                  "default on a terminal, which never gets raw bytes)")
      ->check(CLI::IsMember({"auto", "basic", "text", "hex"}));
  cmd->add_option("--charset", options->Charset, "Character set names are matched and text shown in: upper or lower")
      ->check(CLI::IsMember({"upper", "lower"}));
  cmd->callback([options, &exitStatus] {
    if (options->Name.empty() && options->Slot < 0) throw CLI::RequiredError("NAME or --slot");
    exitStatus = RunCat(*options);
  });
}

}  // namespace velmarine::cli
