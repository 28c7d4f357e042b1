#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/application.h"
#include "cli/command_inputs.h"
#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/standard_output.h"
#include "export/export_wording.h"
#include "export/pdf_export.h"
#include "export/png_export.h"
#include "export/text_export.h"
#include "io/safe_file_writer.h"
#include "pdf/document.h"
#include "queue/process_queue.h"

namespace velmarine::cli {

namespace {

// Everything the export subcommand was asked for. Each output is optional;
// at least one must be given.
struct ExportOptions {
  std::string PngDirectory;
  std::string TxtFile;
  std::string CsvFile;
  std::string PdfFile;
  std::string Separator = "semicolon";
  std::string Charset = "upper";
  std::string Colours = "c64";
  std::string Encoding = "windows-1252";
  int Scale = 1;
  bool Archives = false;
  std::vector<std::string> Inputs;
};

// "-" for --txt and --csv: the text goes to standard output.
constexpr std::string_view kStandardOutputName = "-";

void ApplyViewOptions(const ExportOptions& options, ViewSettings& view) {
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
}

char SeparatorOf(const std::string& name) {
  if (name == "comma") return SeparatorOfItem(1);
  if (name == "tab") return SeparatorOfItem(2);
  return SeparatorOfItem(0);
}

// How the text of a TXT or CSV output is written, and where: "-" is standard output.
TextExportOptions TextOptionsFor(const ExportOptions& options, const std::string& file) {
  TextExportOptions text;
  text.Encoding = options.Encoding == "utf-8" ? TextFileEncoding::Utf8 : TextFileEncoding::Windows1252;
  if (file == kStandardOutputName) text.Stream = stdout;
  return text;
}

// The name an output goes by in the exports' reports and the messages.
std::string OutputName(const std::string& file) { return file == kStandardOutputName ? "standard output" : file; }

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
    for (const auto& failed : report.FailedOutputs) {
      if (kind == ExportKind::Pdf)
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

    const std::string shown = OutputName(output);
    if (!report.Error.empty()) {
      PrintMessage(ToolFailureLine(kind, report, shown));
      if (kind != ExportKind::Png) return false;  // nothing was written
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
  for (const auto& [option, file] : {std::pair<const char*, const std::string&>{"--txt", options.TxtFile},
                                     {"--csv", options.CsvFile},
                                     {"--pdf", options.PdfFile}}) {
    if (!file.empty() && file != kStandardOutputName) files.emplace_back(option, file);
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
  const auto add = [&targets](const char* option, const std::string& name, bool textOutput) {
    if (name.empty()) return;
    OutputTarget target;
    target.Option = option;
    target.Name = name;
    struct stat st {};
    if (textOutput && name == kStandardOutputName) {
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
  };
  add("--png", options.PngDirectory, false);
  add("--txt", options.TxtFile, true);
  add("--csv", options.CsvFile, true);
  add("--pdf", options.PdfFile, false);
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

// An output where one of the run's own pictures goes (the export names them:
// PngPathsFor) would replace it, or be replaced: a usage error, before any work.
void RefuseOutputsOverPictures(const std::vector<OutputTarget>& targets, const ExportOptions& options,
                               const std::vector<std::string>& disks) {
  if (options.PngDirectory.empty()) return;
  std::vector<const OutputTarget*> files;
  for (const OutputTarget& target : targets)
    if (target.Option != "--png" && !target.Replaced.empty()) files.push_back(&target);
  if (files.empty()) return;
  const std::vector<std::string> pictures = PngPathsFor(ReplacedFile(options.PngDirectory), disks);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    for (const OutputTarget* file : files) {
      if (pictures[i] != file->Replaced) continue;
      throw CLI::ValidationError(file->Option + " " + file->Name + " is the picture --png " + options.PngDirectory +
                                 " makes of " + disks[i] + ": only one output would remain");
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
  ProcessQueue queue;
  bool complete = QueueInputs(options.Inputs, queue, {.OpenArchivesInFolders = options.Archives});
  // Every export reads the queue's own paths: nothing changes them meanwhile.
  const std::shared_ptr<const std::vector<std::string>> disks = queue.Snapshot();
  RefuseOutputsOverPictures(targets, options, *disks);

  Application app;
  ProgressReporter progress(::isatty(STDERR_FILENO) == 1);
  ReportPrinter printer;
  // Runs one export from the requested view options (the PDF export leaves 1X behind).
  const auto run = [&](ExportKind kind, const std::string& output, const char* what, const auto& exportTo) {
    if (output.empty()) return;
    ApplyViewOptions(options, app.View);
    const ExportReport report = exportTo(progress.Start(what, disks->size()));
    progress.Finish();
    complete = printer.PrintReport(report, kind, output) && complete;
  };

  if (!options.PngDirectory.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.PngDirectory, error);
    if (error) {
      PrintMessage("cannot create ", options.PngDirectory, ": ", error.message());
      complete = false;
    } else {
      run(ExportKind::Png, options.PngDirectory, "png",
          [&](const ExportProgress& p) { return ExportPngImages(app, disks, options.PngDirectory, p); });
    }
  }
  // A failure on standard output is named once, by the export that met it.
  bool standardOutputFailed = false;
  const auto noteStandardOutput = [&](const std::string& file, const ExportReport& report) {
    if (file == kStandardOutputName && !report.Error.empty()) standardOutputFailed = true;
    return report;
  };
  run(ExportKind::Txt, options.TxtFile, "txt", [&](const ExportProgress& p) {
    return noteStandardOutput(options.TxtFile, ExportTxt(app, disks, OutputName(options.TxtFile), p,
                                                         TextOptionsFor(options, options.TxtFile)));
  });
  run(ExportKind::Csv, options.CsvFile, "csv", [&](const ExportProgress& p) {
    return noteStandardOutput(options.CsvFile,
                              ExportCsv(app, disks, OutputName(options.CsvFile), SeparatorOf(options.Separator), p,
                                        TextOptionsFor(options, options.CsvFile)));
  });
  run(ExportKind::Pdf, options.PdfFile, "pdf", [&](const ExportProgress& p) {
    PdfDocument pdf;
    return ExportPdf(app, pdf, disks, options.PdfFile, 0, p);
  });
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
  auto* txt = NonEmpty(cmd->add_option("--txt", options->TxtFile,
                                       "Write one regular text file of all listings (- for standard output)"));
  auto* csv = NonEmpty(
      cmd->add_option("--csv", options->CsvFile, "Write one CSV file of all listings (- for standard output)"));
  cmd->add_option("--separator", options->Separator, "CSV separator: semicolon, comma or tab")
      ->check(CLI::IsMember({"semicolon", "comma", "tab"}));
  cmd->add_option("--encoding", options->Encoding, "Encoding of the TXT and CSV files: windows-1252 or utf-8")
      ->check(CLI::IsMember({"windows-1252", "utf-8"}));
  auto* pdf =
      NonEmpty(cmd->add_option("--pdf", options->PdfFile, "Write one A4 PDF of listings to cut out as disk sleeves"));
  auto* png = NonEmpty(cmd->add_option("--png", options->PngDirectory,
                                       "Write one PNG picture per disk into this directory (created when missing)"));
  cmd->add_option("--charset", options->Charset, "Character set: upper or lower")
      ->check(CLI::IsMember({"upper", "lower"}));
  cmd->add_option("--colours", options->Colours, "Colours: c64 (light blue on blue) or bw (black on white)")
      ->check(CLI::IsMember({"c64", "bw"}));
  cmd->add_option("--scale", options->Scale, "Scale of the pictures: 1 or 2 (the PDF is always 1)")
      ->check(CLI::IsMember({1, 2}));
  cmd->add_flag("--archives", options->Archives, "Directories: take the disks inside their archives too");
  cmd->add_option("INPUT", options->Inputs, InputHelp())->required();
  // Each output option joins this group; at least one is needed.
  auto* outputs = cmd->add_option_group("outputs", "What to write");
  outputs->add_option(png);
  outputs->add_option(txt);
  outputs->add_option(csv);
  outputs->add_option(pdf);
  outputs->require_option(1, 0);
  cmd->callback([options, &exitStatus] {
    const std::vector<OutputTarget> targets = OutputTargets(*options);
    RefuseOutputsNamingOneFile(targets);
    exitStatus = RunExportCommand(*options, targets);
  });
}

}  // namespace velmarine::cli
