#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "archive/path_claims.h"
#include "cli/command_inputs.h"
#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/standard_output.h"
#include "export/export_kinds.h"
#include "export/export_wording.h"
#include "io/safe_file_writer.h"
#include "queue/process_queue.h"

namespace velmarine::cli {

using archive::PathClaims;
using exporting::CsvSeparator;
using exporting::ExportKind;
using exporting::ExportKindRow;
using exporting::ExportKinds;
using exporting::ExportOutput;
using exporting::ExportProgress;
using exporting::ExportReport;
using exporting::ExportRequest;
using exporting::IndexOf;
using exporting::kCsvSeparators;
using exporting::kExportKindCount;
using exporting::kStandardOutputName;
using exporting::ReadErrorText;
using exporting::RunExportRequest;
using exporting::ShownOutputName;
using exporting::SkippedDiskText;
using exporting::TextFileEncoding;
using exporting::ToolFailureLine;
using exporting::ToolSummaryLine;
using io::CheckNameLength;
using io::SaveDestination;
using io::Status;
using queue::ClassifyInputs;
using queue::NamesOnlyDiskFiles;
using queue::ProcessQueue;
using render::ViewSettings;

namespace {

// Everything the export subcommand was asked for. Each output is optional;
// at least one must be given.
struct ExportOptions {
  std::array<std::string, kExportKindCount> Outputs;  // by IndexOf(kind); empty when not asked for
  std::string Separator = "semicolon";
  std::string Charset = "upper";
  std::string Colours = "c64";
  std::string Encoding = "windows-1252";
  int Scale = 1;
  bool Archives = false;
  std::vector<std::string> Inputs;
};

ViewSettings ViewOf(const ExportOptions& options) {
  ViewSettings view;
  if (options.Charset == "lower")
    view.UseLowerCaseSet();
  else
    view.UseUpperCaseSet();
  if (options.Colours == "bw")
    view.UseBlackWhite();
  else
    view.UseC64Colours();
  if (options.Scale == 2)
    view.UseScale2x();
  else
    view.UseScale1x();
  return view;
}

char SeparatorOf(const std::string& name) {
  for (const CsvSeparator& separator : kCsvSeparators)
    if (separator.Name == name) return separator.Separator;
  return kCsvSeparators[0].Separator;
}

// The request for one output of the command.
ExportRequest RequestOf(const ExportOptions& options, ExportKind kind) {
  return {kind, options.Outputs[IndexOf(kind)], SeparatorOf(options.Separator),
          options.Encoding == "utf-8" ? TextFileEncoding::Utf8 : TextFileEncoding::Windows1252, ViewOf(options)};
}

// Shows which disk an export is at, on a terminal only.
class ProgressReporter {
 public:
  explicit ProgressReporter(bool enabled) : enabled_(enabled) {}
  // The progress of one export of total disks, named what.
  ExportProgress Start(std::string what, std::size_t total) {
    what_ = std::move(what);
    total_ = total;
    done_ = 0;
    ExportProgress progress;
    if (enabled_) progress.BeforeDisk = [this](std::size_t index, const std::string&) { Show(index + 1); };
    return progress;
  }
  void Finish() {
    if (enabled_ && done_ > 0) ClearProgress();
  }

 private:
  void Show(std::size_t done) {
    done_ = done;
    if (done_ % 16 == 0 || done_ == total_)
      ShowProgress(what_ + ": " + std::to_string(done_) + "/" + std::to_string(total_));
  }

  bool enabled_;
  std::string what_;
  std::size_t total_ = 0;
  std::size_t done_ = 0;
};

// Prints what the exports of one run did, all on stderr (standard output may
// carry an export): skipped disks once, however many outputs skipped them,
// failed outputs, renamed pictures and one summary line per output.
class ReportPrinter {
 public:
  // True when the export is complete.
  bool PrintReport(const ExportReport& report, ExportKind kind, const std::string& output) {
    for (const auto& s : report.SkippedDisks) {
      if (reportedSkips_.insert(s.DiskPath).second) PrintMessage("skipped ", SkippedDiskText(s));
    }
    const ExportKindRow& row = RowOf(kind);
    for (const auto& failed : report.FailedOutputs) {
      if (row.WritesSheets)
        PrintMessage("failed sheet ", failed.SheetNumber + 1, " (", failed.DiskPaths.size(),
                     " disks): ", failed.Reason);
      else
        PrintMessage("failed ", failed.DiskPaths.front(), ": ", failed.Reason);
    }
    for (const auto& read : report.ReadErrors) {
      if (reportedReadErrors_.insert(read.DiskPath).second)
        PrintMessage(ReadErrorText(read), "; exported as far as it was read");
    }
    for (const auto& renamed : report.RenamedOutputs)
      PrintMessage(renamed.DiskPath, ": written as ", renamed.OutputPath, " (an earlier disk has the same file name)");
    for (const std::string& link : report.ReplacedLinks)
      PrintMessage("replaced the symbolic link ", link, " (the file it named is left alone)");

    const std::string shown = ShownOutputName(kind, output);
    if (!report.Error.empty()) {
      PrintMessage(ToolFailureLine(kind, report, shown));
      if (row.Writes == ExportOutput::File) return false;  // nothing was written
    }
    PrintMessage(ToolSummaryLine(kind, report, shown));
    return report.Complete();
  }

 private:
  std::unordered_set<std::string> reportedSkips_;
  std::unordered_set<std::string> reportedReadErrors_;
};

// The files the outputs write, each with the option that names it; standard
// output is none.
std::vector<std::pair<std::string, std::string>> OutputFiles(const ExportOptions& options) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const ExportKindRow& row : ExportKinds()) {
    const std::string& file = options.Outputs[IndexOf(row.Kind)];
    if (row.Writes == ExportOutput::File && !file.empty() && !(row.TakesStandardOutput && file == kStandardOutputName))
      files.emplace_back(row.Option, file);
  }
  return files;
}

// What an output ends up replacing, so that "x", "./x" and a link to x compare equal.
std::string ReplacedFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(SaveDestination(path), error);
  if (error) return path;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal().string() : canonical.lexically_normal().string();
}

// Where one output goes, as far as the file system tells before any work.
struct OutputTarget {
  const ExportKindRow* Row = nullptr;
  std::string Option;  // "--txt", ...
  std::string Name;    // as given: a path, or "-"
  // Written into the file as it is, one output after another: standard
  // output, a device, a pipe. Only outputs saved by renaming a new file over
  // the old one lose what another wrote there.
  bool InPlace = false;
  std::optional<std::pair<dev_t, ino_t>> Id;  // the file it reaches, when there is one
  std::string Replaced;                       // the file it replaces or makes (ReplacedFile); empty for none
};

// The outputs of a run, the PNG folder included. Standard output ("-" for
// --txt and --csv) is the file it was opened on: through /dev/stdout,
// /dev/fd/1 or /proc/self/fd/1, or by its own name, another output reaches it too.
std::vector<OutputTarget> OutputTargets(const ExportOptions& options) {
  std::vector<OutputTarget> targets;
  for (const ExportKindRow& row : ExportKinds()) {
    const std::string& name = options.Outputs[IndexOf(row.Kind)];
    if (name.empty()) continue;
    OutputTarget target;
    target.Row = &row;
    target.Option = row.Option;
    target.Name = name;
    struct stat st {};
    if (row.TakesStandardOutput && name == kStandardOutputName) {
      target.InPlace = true;
      if (::fstat(STDOUT_FILENO, &st) == 0) {
        target.Id.emplace(st.st_dev, st.st_ino);
        // A picture saved under its name would replace it.
        if (S_ISREG(st.st_mode)) target.Replaced = ReplacedFile("/proc/self/fd/" + std::to_string(STDOUT_FILENO));
      }
    } else {
      if (::stat(name.c_str(), &st) == 0) {
        target.Id.emplace(st.st_dev, st.st_ino);
        target.InPlace = !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
      }
      if (!target.InPlace) target.Replaced = ReplacedFile(name);
    }
    targets.push_back(std::move(target));
  }
  return targets;
}

// Two outputs reaching one file (by any names, standard output's among them)
// would both be reported as written while only the last remained: a usage
// error, before any work. Outputs that both write into a device, a pipe or
// standard output in place keep both.
void RefuseOutputsNamingOneFile(const std::vector<OutputTarget>& targets) {
  for (std::size_t i = 0; i < targets.size(); ++i) {
    for (std::size_t j = i + 1; j < targets.size(); ++j) {
      const OutputTarget& a = targets[i];
      const OutputTarget& b = targets[j];
      if (a.InPlace && b.InPlace) continue;
      const bool sameFile = (a.Id && a.Id == b.Id) || (!a.Replaced.empty() && a.Replaced == b.Replaced);
      if (!sameFile) continue;
      throw CLI::ValidationError(a.Option + " " + a.Name + " and " + b.Option + " " + b.Name +
                                 " name the same file: only one output would remain");
    }
  }
}

// An output where one of the run's own pictures goes (a folder export names
// them: FilesIn) would replace it, or be replaced: a usage error, before any work.
void RefuseOutputsOverPictures(const std::vector<OutputTarget>& targets, const std::vector<std::string>& disks) {
  std::vector<const OutputTarget*> files;
  for (const OutputTarget& target : targets)
    if (target.Row->Writes == ExportOutput::File && !target.Replaced.empty()) files.push_back(&target);
  if (files.empty()) return;
  for (const OutputTarget& folder : targets) {
    if (folder.Row->Writes != ExportOutput::Folder) continue;
    const std::vector<std::string> pictures = folder.Row->FilesIn(ReplacedFile(folder.Name), disks);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      for (const OutputTarget* file : files) {
        if (pictures[i] != file->Replaced) continue;
        throw CLI::ValidationError(file->Option + " " + file->Name + " is the picture " + folder.Option + " " +
                                   folder.Name + " makes of " + disks[i] + ": only one output would remain");
      }
    }
  }
}

// Names that cannot be created are found before any work, not at the end of it.
bool OutputNamesFit(const ExportOptions& options) {
  bool fit = true;
  for (const auto& [option, path] : OutputFiles(options)) {
    if (const Status length = CheckNameLength(SaveDestination(path)); !length) {
      PrintMessage("failed ", path, ": ", length.Error);
      fit = false;
    }
  }
  return fit;
}

int RunExportCommand(const ExportOptions& options, const std::vector<OutputTarget>& targets) {
  if (!OutputNamesFit(options)) return 1;
  // Thousands of disk files are queued without a lookup of each name first,
  // as `list` queues them: opening each tells a file from a folder, and a
  // folder named as a disk stops the export, which then runs again over the
  // inputs queued with their lookups. An export to standard output writes as
  // it goes, so it has them looked up first.
  const std::vector<PathClaims> claims = ClassifyInputs(options.Inputs);
  bool lookUp = !NamesOnlyDiskFiles(claims);
  for (const OutputTarget& target : targets)
    if (target.Row->TakesStandardOutput && target.Name == kStandardOutputName) lookUp = true;
  ProcessQueue queue;
  bool complete = QueueInputs(options.Inputs, claims, queue,
                              {.OpenArchivesInFolders = options.Archives, .LookUpDiskFileNames = lookUp});
  // Every export reads the queue's own paths: nothing changes them meanwhile.
  std::shared_ptr<const std::vector<std::string>> disks = queue.Snapshot();
  RefuseOutputsOverPictures(targets, *disks);
  const auto queueWithLookups = [&] {
    ProcessQueue scanned;
    complete = QueueInputs(options.Inputs, claims, scanned, {.OpenArchivesInFolders = options.Archives}) && complete;
    disks = scanned.Snapshot();
    lookUp = true;
    RefuseOutputsOverPictures(targets, *disks);
  };

  ProgressReporter progress(::isatty(STDERR_FILENO) == 1);
  ReportPrinter printer;
  // A failure on standard output is named once, by the export that met it.
  bool standardOutputFailed = false;
  for (const ExportKindRow& row : ExportKinds()) {
    const ExportRequest request = RequestOf(options, row.Kind);
    if (request.Output.empty()) continue;
    if (row.Writes == ExportOutput::Folder) {
      std::error_code error;
      std::filesystem::create_directories(request.Output, error);
      if (error) {
        PrintMessage("cannot create ", request.Output, ": ", error.message());
        complete = false;
        continue;
      }
    }
    const auto run = [&] {
      ExportProgress shown = progress.Start(std::string(row.Name), disks->size());
      shown.StopAtFolders = !lookUp;
      ExportReport report = RunExportRequest(request, disks, shown);
      progress.Finish();
      return report;
    };
    ExportReport report = run();
    if (report.FolderAt) {
      queueWithLookups();
      report = run();
    }
    if (row.TakesStandardOutput && request.Output == kStandardOutputName && !report.Error.empty())
      standardOutputFailed = true;
    complete = printer.PrintReport(report, row.Kind, request.Output) && complete;
  }
  if (standardOutputFailed)
    std::fflush(stdout);  // named already
  else if (!FlushStandardOutput())
    complete = false;
  return complete ? 0 : 1;
}

CLI::Option* NonEmpty(CLI::Option* option) {
  return option->check(
      [](const std::string& value) { return value.empty() ? std::string("empty name") : std::string(); });
}

}  // namespace

void AddExportCommand(CLI::App& app, int& exitStatus) {
  auto options = std::make_shared<ExportOptions>();
  auto* cmd = app.add_subcommand("export", "Export disks as pictures, text, CSV or PDF");
  // Each output option joins this group; at least one is needed.
  auto* outputs = cmd->add_option_group("outputs", "What to write");
  for (const ExportKindRow& row : ExportKinds())
    outputs->add_option(NonEmpty(
        cmd->add_option(std::string(row.Option), options->Outputs[IndexOf(row.Kind)], std::string(row.OptionHelp))));
  outputs->require_option(1, 0);
  std::vector<std::string> separators;
  for (const CsvSeparator& separator : kCsvSeparators) separators.emplace_back(separator.Name);
  cmd->add_option("--separator", options->Separator, "CSV separator: semicolon, comma or tab")
      ->check(CLI::IsMember(separators));
  cmd->add_option("--encoding", options->Encoding, "Encoding of the TXT and CSV files: windows-1252 or utf-8")
      ->check(CLI::IsMember({"windows-1252", "utf-8"}));
  cmd->add_option("--charset", options->Charset, "Character set: upper or lower")
      ->check(CLI::IsMember({"upper", "lower"}));
  cmd->add_option("--colours", options->Colours, "Colours: c64 (light blue on blue) or bw (black on white)")
      ->check(CLI::IsMember({"c64", "bw"}));
  cmd->add_option("--scale", options->Scale, "Scale of the pictures: 1 or 2 (the PDF is always 1)")
      ->check(CLI::IsMember({1, 2}));
  cmd->add_flag("--archives", options->Archives, "Directories: take the disks inside their archives too");
  cmd->add_option("INPUT", options->Inputs, InputHelp())->required();
  cmd->callback([options, &exitStatus] {
    const std::vector<OutputTarget> targets = OutputTargets(*options);
    RefuseOutputsNamingOneFile(targets);
    exitStatus = RunExportCommand(*options, targets);
  });
}

}  // namespace velmarine::cli
