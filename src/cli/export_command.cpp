#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/application.h"
#include "cli/commands.h"
#include "disk/disk_loader.h"
#include "export/pdf_export.h"
#include "export/png_export.h"
#include "export/text_export.h"
#include "queue/directory_scan.h"
#include "queue/path_list_import.h"
#include "queue/process_queue.h"

namespace velmarine::cli {

namespace {

// Everything the export subcommand was asked for. Each output is optional;
// at least one must be given.
struct ExportOptions {
  std::string pngDirectory;
  std::string txtFile;
  std::string csvFile;
  std::string pdfFile;
  std::string separator = "semicolon";
  std::string charset = "upper";
  std::string colours = "c64";
  int scale = 1;
  std::vector<std::string> inputs;
};

void ApplyViewOptions(const ExportOptions& options, ViewSettings& view) {
  if (options.charset == "lower") view.UseLowerCaseSet(); else view.UseUpperCaseSet();
  if (options.colours == "bw") view.UseBlackWhite(); else view.UseC64Colours();
  if (options.scale == 2) view.UseScale2x(); else view.UseScale1x();
}

char SeparatorOf(const std::string& name) {
  if (name == "comma") return SeparatorOfItem(1);
  if (name == "tab") return SeparatorOfItem(2);
  return SeparatorOfItem(0);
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
    if (enabled_ && done_ > 0) std::cerr << "\r\033[K" << std::flush;
  }

 private:
  void Show(std::size_t done) {
    done_ = done;
    if (done_ % 16 == 0 || done_ == total_) std::cerr << "\r" << what_ << ": " << done_ << "/" << total_ << std::flush;
  }

  bool enabled_;
  std::string what_;
  std::size_t total_ = 0;
  std::size_t done_ = 0;
};

// Builds the queue the window would build from the same inputs: a disk file as a
// double click queues it, a directory as "Add Selected Dir to Queue" scans it,
// @FILE as "Import paths/filenames (txt)" reads it (appended here, not replacing).
bool BuildQueue(const std::vector<std::string>& inputs, ProcessQueue& queue) {
  bool ok = true;
  for (const std::string& input : inputs) {
    bool full = false;
    if (input.size() > 1 && input[0] == '@') {
      ProcessQueue imported;
      const ImportOutcome r = ImportPathList(imported, input.substr(1));
      if (!r.opened) {
        std::cerr << "cannot read the path list " << r.error << "\n";
        ok = false;
        continue;
      }
      for (std::size_t i = 0; i < imported.Count() && !full; ++i) full = !queue.Add(imported.Path(i), imported.Row(i));
    } else if (std::error_code ec; std::filesystem::is_directory(input, ec)) {
      full = AddDirectory(queue, input).refusedFull;
    } else {
      const std::string name(FileNamePart(input));
      full = QueueByDoubleClick(queue, input.substr(0, input.size() - name.size()), name).refusedFull;
    }
    if (full) {
      std::cerr << "the queue is full (" << ProcessQueue::kCapacity << " disks)\n";
      return false;
    }
  }
  return ok;
}

enum class ExportKind { Png, Txt, Csv, Pdf };

// Prints what an export did: skipped disks and failed outputs on stderr, the
// summary on stdout. True when the export is complete.
bool PrintReport(const ExportReport& report, ExportKind kind, const std::string& output) {
  if (kind == ExportKind::Png && !report.Error.empty()) {
    std::cerr << report.Error << "\n";  // the export did not begin
    return false;
  }
  for (const auto& s : report.SkippedDisks) std::cerr << "skipped " << s.DiskPath << ": " << s.Reason << "\n";
  for (const auto& failed : report.FailedOutputs) {
    if (kind == ExportKind::Pdf)
      std::cerr << "failed sheet " << failed.SheetNumber + 1 << " (" << failed.DiskPaths.size()
                << " disks): " << failed.Reason << "\n";
    else
      std::cerr << "failed " << failed.DiskPaths.front() << ": " << failed.Reason << "\n";
  }
  const std::size_t skipped = report.SkippedDisks.size();
  if (!report.Error.empty()) {
    std::cerr << "failed " << output << ": " << report.Error << "\n";
  } else if (kind == ExportKind::Png) {
    const std::size_t files = report.WrittenFiles.size();
    std::cout << files << " PNG file" << (files == 1 ? "" : "s") << " written to " << output << " (" << skipped
              << " skipped, " << report.FailedOutputs.size() << " failed)\n";
  } else if (kind == ExportKind::Pdf) {
    std::cout << report.WrittenDisks.size() << " of " << report.QueuedDisks << " disks written to " << output
              << " as PDF, " << report.Pages << " page" << (report.Pages == 1 ? "" : "s") << " (" << skipped
              << " skipped, " << report.FailedOutputs.size() << " sheets failed)\n";
  } else {
    std::cout << report.WrittenDisks.size() << " of " << report.QueuedDisks << " disks written to " << output
              << " as " << (kind == ExportKind::Csv ? "CSV" : "regular text") << " (" << skipped << " skipped)\n";
  }
  return report.Complete();
}

int RunExport(const ExportOptions& options) {
  ProcessQueue queue;
  bool complete = BuildQueue(options.inputs, queue);
  const std::vector<std::string>& disks = queue.Paths();

  Application app;
  ProgressReporter progress(::isatty(STDERR_FILENO) == 1);
  // Runs one export from the requested view options (the PDF export leaves 1X behind).
  const auto run = [&](ExportKind kind, const std::string& output, const char* what, const auto& exportTo) {
    if (output.empty()) return;
    ApplyViewOptions(options, app.View);
    const ExportReport report = exportTo(progress.Start(what, disks.size()));
    progress.Finish();
    complete = PrintReport(report, kind, output) && complete;
  };

  if (!options.pngDirectory.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.pngDirectory, error);
    if (error) {
      std::cerr << "cannot create " << options.pngDirectory << ": " << error.message() << "\n";
      complete = false;
    } else {
      run(ExportKind::Png, options.pngDirectory, "png",
          [&](const ExportProgress& p) { return ExportPngImages(app, disks, options.pngDirectory, p); });
    }
  }
  run(ExportKind::Txt, options.txtFile, "txt",
      [&](const ExportProgress& p) { return ExportTxt(app, disks, options.txtFile, p); });
  run(ExportKind::Csv, options.csvFile, "csv", [&](const ExportProgress& p) {
    return ExportCsv(app, disks, options.csvFile, SeparatorOf(options.separator), p);
  });
  run(ExportKind::Pdf, options.pdfFile, "pdf", [&](const ExportProgress& p) {
    PdfDocument pdf;
    return ExportPdf(app, pdf, disks, options.pdfFile, 0, p);
  });
  std::cout.flush();
  return complete ? 0 : 1;
}

CLI::Option* NonEmpty(CLI::Option* option) {
  return option->check([](const std::string& value) { return value.empty() ? std::string("empty name") : std::string(); });
}

}  // namespace

void AddExportCommand(CLI::App& app, int& exitStatus) {
  auto options = std::make_shared<ExportOptions>();
  auto* cmd = app.add_subcommand("export", "Export disks as pictures, text, CSV or PDF");
  auto* txt = NonEmpty(cmd->add_option("--txt", options->txtFile, "Write one regular text file of all listings"));
  auto* csv = NonEmpty(cmd->add_option("--csv", options->csvFile, "Write one CSV file of all listings"));
  cmd->add_option("--separator", options->separator, "CSV separator: semicolon, comma or tab")
      ->check(CLI::IsMember({"semicolon", "comma", "tab"}));
  auto* pdf = NonEmpty(cmd->add_option("--pdf", options->pdfFile, "Write one A4 PDF of listings to cut out as disk sleeves"));
  auto* png = NonEmpty(cmd->add_option("--png", options->pngDirectory,
                                       "Write one PNG picture per disk into this directory (created when missing)"));
  cmd->add_option("--charset", options->charset, "Character set: upper or lower")
      ->check(CLI::IsMember({"upper", "lower"}));
  cmd->add_option("--colours", options->colours, "Colours: c64 (light blue on blue) or bw (black on white)")
      ->check(CLI::IsMember({"c64", "bw"}));
  cmd->add_option("--scale", options->scale, "Scale of the pictures: 1 or 2 (the PDF is always 1)")
      ->check(CLI::IsMember({1, 2}));
  cmd->add_option("INPUT", options->inputs,
                  "A disk file, a directory (its *.d64 files, sub-folders included) or @FILE (a list of paths, "
                  "one per line)")
      ->required();
  // Each output option joins this group; at least one is needed.
  auto* outputs = cmd->add_option_group("outputs", "What to write");
  outputs->add_option(png);
  outputs->add_option(txt);
  outputs->add_option(csv);
  outputs->add_option(pdf);
  outputs->require_option(1, 0);
  cmd->callback([options, &exitStatus] { exitStatus = RunExport(*options); });
}

}  // namespace velmarine::cli
