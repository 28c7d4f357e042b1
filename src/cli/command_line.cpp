#include <CLI/CLI.hpp>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/messages.h"
#include "disk/image_format.h"
#include "io/interrupt.h"
#include "text/program_texts.h"
#include "text/terminal_text.h"

namespace {

// CLI11's message, then the usage line of the command that was being read:
// the innermost one given (catalog search, not catalog).
std::string FailureWithUsage(const CLI::App* app, const CLI::Error& error) {
  const CLI::App* command = app;
  std::string name = app->get_name();
  for (std::vector<CLI::App*> given = app->get_subcommands(); !given.empty(); given = command->get_subcommands()) {
    command = given.front();
    name += " " + command->get_name();
  }
  // The error quotes the words it was given, shown as a path would be (a line break in one included).
  return velmarine::text::TerminalSafe(error.what()) + "\n" + CLI::Formatter().make_usage(command, name) +
         "Run with --help for more information.\n";
}

}  // namespace

namespace velmarine::cli {

using disk::FormatNames;

std::string InputHelp() {
  return "A disk image (" + FormatNames(" or ") +
         "), an archive (the disk images in it), a directory (its disk images, sub-folders included) or @FILE (a list "
         "of paths, one per line)";
}

int RunCommandLine(int argc, char** argv, CatalogUpdateProbe* probe) {
  velmarine::io::RemoveTemporaryFilesOnInterrupt(velmarine::io::InterruptEnd::ExitStatus);
  CLI::App app{
      "Velmarine: directory listings and exports of C64 disk images (" + velmarine::disk::FormatNames(", ") + ")",
      "velmarine-cli"};
  app.option_defaults()->always_capture_default();
  app.set_version_flag("--version",
                       std::string(velmarine::text::kProgramTitle) + std::string(velmarine::text::kProgramVersion));
  app.failure_message(FailureWithUsage);
  app.require_subcommand(1);
  int exitStatus = 0;
  velmarine::cli::AddListCommand(app, exitStatus);
  velmarine::cli::AddExportCommand(app, exitStatus);
  velmarine::cli::AddFindCommand(app, exitStatus);
  velmarine::cli::AddCatalogCommand(app, exitStatus, probe);
  velmarine::cli::AddCatCommand(app, exitStatus);
  velmarine::cli::AddExtractCommand(app, exitStatus);
  velmarine::cli::AddCheckCommand(app, exitStatus);
  try {
    try {
      app.parse(argc, argv);
    } catch (const CLI::RequiredError&) {
      // A missing part is checked before unknown words: a misspelt option
      // would be reported as what it failed to give. Name the word instead.
      if (const std::vector<std::string> unknown = app.remaining(true); !unknown.empty())
        throw CLI::ExtrasError(unknown);
      throw;
    }
  } catch (const CLI::ParseError& e) {
    // A usage message names the words it was given, which may be file names: it goes out as every message does.
    std::ostringstream usage;
    const int rc = app.exit(e, std::cout, usage);
    velmarine::cli::PrintMessageLines(usage.str());
    return rc == 0 ? 0 : 2;  // usage errors exit with 2
  }
  return exitStatus;
}

}  // namespace velmarine::cli
