#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "export/application.h"
#include "export/png_export.h"

namespace velmarine::cli {

namespace {

// Everything the export subcommand was asked for. Each output is optional;
// at least one must be given.
struct ExportOptions {
  std::string pngDirectory;
  std::string charset = "upper";
  std::string colours = "c64";
  int scale = 1;
  std::vector<std::string> disks;
};

void ApplyViewOptions(const ExportOptions& options, ViewSettings& view) {
  if (options.charset == "lower") view.UseLowerCaseSet(); else view.UseUpperCaseSet();
  if (options.colours == "bw") view.UseBlackWhite(); else view.UseC64Colours();
  if (options.scale == 2) view.UseScale2x(); else view.UseScale1x();
}

// Writes the PNG pictures; returns false when anything was skipped or failed.
bool RunPngExport(Application& app, const ExportOptions& options) {
  std::error_code error;
  std::filesystem::create_directories(options.pngDirectory, error);
  if (error) {
    std::cerr << "cannot create " << options.pngDirectory << ": " << error.message() << "\n";
    return false;
  }
  const PngExportResult result = ExportPngImages(app, options.disks, options.pngDirectory);
  if (!result.Error.empty()) {
    std::cerr << result.Error << "\n";
    return false;
  }
  for (const auto& skipped : result.SkippedDisks)
    std::cerr << "skipped " << skipped.DiskPath << ": " << skipped.Reason << "\n";
  for (const auto& failed : result.FailedFiles) std::cerr << "failed " << failed.DiskPath << ": " << failed.Reason << "\n";
  std::cout << result.WrittenFiles.size() << " PNG file" << (result.WrittenFiles.size() == 1 ? "" : "s")
            << " written to " << options.pngDirectory << " (" << result.SkippedDisks.size() << " skipped, "
            << result.FailedFiles.size() << " failed)\n";
  return result.Complete();
}

int RunExport(const ExportOptions& options) {
  Application app;
  ApplyViewOptions(options, app.View);
  bool complete = true;
  if (!options.pngDirectory.empty()) complete = RunPngExport(app, options) && complete;
  std::cout.flush();
  return complete ? 0 : 1;
}

}  // namespace

void AddExportCommand(CLI::App& app, int& exitStatus) {
  auto options = std::make_shared<ExportOptions>();
  auto* cmd = app.add_subcommand("export", "Export disks as pictures, text, CSV or PDF");
  auto* png = cmd->add_option("--png", options->pngDirectory,
                              "Write one PNG picture per disk into this directory (created when missing)")
                 ->check([](const std::string& value) { return value.empty() ? std::string("empty directory name") : std::string(); });
  cmd->add_option("--charset", options->charset, "Character set: upper or lower")
      ->check(CLI::IsMember({"upper", "lower"}));
  cmd->add_option("--colours", options->colours, "Colours: c64 (light blue on blue) or bw (black on white)")
      ->check(CLI::IsMember({"c64", "bw"}));
  cmd->add_option("--scale", options->scale, "Scale of the pictures: 1 or 2")->check(CLI::IsMember({1, 2}));
  cmd->add_option("DISK", options->disks, "D64 disk image files")->required();
  // Each output option joins this group; at least one is needed.
  auto* outputs = cmd->add_option_group("outputs", "What to write");
  outputs->add_option(png);
  outputs->require_option(1, 0);
  cmd->callback([options, &exitStatus] { exitStatus = RunExport(*options); });
}

}  // namespace velmarine::cli
